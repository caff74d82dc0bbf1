#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace Parallel {

// Calls `work(i)` for every i below `count` on a few threads and returns when all are done.
// Each call must touch only its own slot of any shared result.
template<class Work> void forEachIndex(std::size_t count, const Work& work) {
    constexpr std::size_t chunk = 16;
    const std::size_t wanted = (count + chunk - 1) / chunk;
    const std::size_t threads =
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), wanted);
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
        pool.emplace_back(drain);
    drain();
}

} // namespace Parallel
