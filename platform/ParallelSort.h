#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <system_error>
#include <thread>
#include <utility>

namespace tolmi {

// Sorts [first, last) where it lies on up to `threads` threads: a quicksort whose first
// partitions are split among threads, each part then sorted by std::sort. No memory beyond
// one pivot is taken, so a million entries are never copied; `less` must be a strict weak
// ordering, and the order of equal elements is unspecified, as with std::sort.
template <typename It, typename Less>
void ParallelSort(It first, It last, Less less, unsigned threads) {
    constexpr std::ptrdiff_t kSmall = 1 << 13;  // not worth a thread of its own
    const std::ptrdiff_t n = last - first;
    if (threads <= 1 || n < kSmall) {
        std::sort(first, last, less);
        return;
    }
    // The median of three as the pivot, copied out so that the partition may move it.
    It mid = first + n / 2;
    It lastOne = last - 1;
    if (less(*mid, *first)) std::iter_swap(mid, first);
    if (less(*lastOne, *mid)) {
        std::iter_swap(lastOne, mid);
        if (less(*mid, *first)) std::iter_swap(mid, first);
    }
    const typename std::iterator_traits<It>::value_type pivot = *mid;
    // Below the pivot, equal to it, above it: the equal middle needs no more sorting, and
    // each side is smaller than the whole, so the split always makes progress.
    It lowEnd = std::partition(first, last, [&](const auto& x) { return less(x, pivot); });
    It highBegin = std::partition(lowEnd, last, [&](const auto& x) { return !less(pivot, x); });
    const unsigned lowThreads = threads / 2;
    std::jthread low;
    try {
        low = std::jthread([=] { ParallelSort(first, lowEnd, less, lowThreads); });
    } catch (const std::system_error&) {
        ParallelSort(first, lowEnd, less, 1);
    }
    ParallelSort(highBegin, last, less, threads - lowThreads);
}

}  // namespace tolmi
