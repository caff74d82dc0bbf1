#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <sched.h>
#include <thread>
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

// Destroys the elements on several threads and leaves the vector empty. Freeing 10,000 notes
// that other threads read costs a single thread tens of milliseconds, most of it in the
// allocator's locks and cache misses.
template<class T> void release(std::vector<T>& items) {
    forEachIndex(items.size(),
                 [&](std::size_t i) { [[maybe_unused]] const T gone = std::move(items[i]); });
    items.clear();
}

} // namespace Parallel
