#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <optional>
#include <sched.h>
#include <thread>
#include <type_traits>
#include <vector>

namespace Parallel {

// How the helper threads hold the process's open files.
enum class FileTable {
    shared,
    // Each helper thread works on a copy of the table: threads that open and close thousands of
    // files otherwise queue on the one table's lock in the kernel. Only for work that closes
    // every file it opens, on the thread that opened it.
    perThread,
};

// Calls `work(i)` for every i below `count` on a few threads (the calling one among them, at
// most `maxThreads` in all) and returns when all are done. Each call must touch only its own
// slot of any shared result.
template<class Work>
void forEachIndex(std::size_t count, const Work& work, FileTable files = FileTable::shared,
                  std::size_t maxThreads = 0) {
    constexpr std::size_t chunk = 16;
    const std::size_t wanted = (count + chunk - 1) / chunk;
    std::size_t threads =
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), wanted);
    if (maxThreads > 0)
        threads = std::min(threads, maxThreads);
    std::atomic<std::size_t> next{0};
    auto drain = [&] {
        for (;;) {
            const std::size_t begin = next.fetch_add(chunk);
            if (begin >= count)
                return;
            const std::size_t end = std::min(count, begin + chunk);
            for (std::size_t i = begin; i < end; ++i)
                work(i);
        }
    };
    if (threads <= 1) {
        drain();
        return;
    }
    std::vector<std::jthread> pool;
    pool.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back([&] {
            // A thread that keeps the shared table still works, only slower.
            if (files == FileTable::perThread)
                ::unshare(CLONE_FILES);
            drain();
        });
    drain();
}

// Where `inOrder` keeps an item made before its turn.
template<class Item> struct OrderedSlot {
    static constexpr std::size_t empty = std::size_t(-1);
    std::atomic<std::size_t> held{empty};
    std::optional<Item> item;
};

// Makes `count` items on helper threads, `make(i)`, and hands each to `take(i, item)` on the
// calling thread in index order, as soon as it and every one before it are made. At most
// `ahead` items are made before their turn (sixteen per thread when 0), so however many there
// are, only a few exist at once.
template<class Make, class Take>
void inOrder(std::size_t count, const Make& make, const Take& take,
             FileTable files = FileTable::shared, std::size_t ahead = 0) {
    using Item = std::invoke_result_t<const Make&, std::size_t>;
    const std::size_t threads =
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), count);
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            take(i, make(i));
        return;
    }
    if (ahead == 0)
        ahead = threads * 16;
    using Slot = OrderedSlot<Item>;
    constexpr std::size_t empty = Slot::empty;
    // Item i waits in slot i % ahead; the slot's `held` tells whose it is. Threads block on the
    // atomics themselves, so a thread is woken only when what it waits for has happened.
    std::vector<Slot> waiting(ahead);
    std::atomic<std::size_t> taken{0};
    std::atomic<std::size_t> next{0};
    std::vector<std::jthread> pool;
    pool.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            if (files == FileTable::perThread)
                ::unshare(CLONE_FILES);
            for (std::size_t i; (i = next.fetch_add(1)) < count;) {
                for (std::size_t done = taken.load(); i >= done + ahead; done = taken.load())
                    taken.wait(done);
                Slot& slot = waiting[i % ahead];
                slot.item.emplace(make(i));
                slot.held.store(i);
                slot.held.notify_one();
            }
        });
    for (std::size_t i = 0; i < count; ++i) {
        Slot& slot = waiting[i % ahead];
        for (std::size_t seen = slot.held.load(); seen != i; seen = slot.held.load())
            slot.held.wait(seen);
        Item item = std::move(*slot.item);
        slot.item.reset();
        slot.held.store(empty);
        taken.store(i + 1);
        taken.notify_all();
        take(i, std::move(item));
    }
}

// Destroys the elements on several threads and leaves the vector empty. Freeing 10,000 notes
// that other threads read costs a single thread tens of milliseconds, most of it in the
// allocator's locks and cache misses.
template<class T> void release(std::vector<T>& items) {
    forEachIndex(items.size(),
                 [&](std::size_t i) { [[maybe_unused]] const T gone = std::move(items[i]); });
    items.clear();
}

} // namespace Parallel
