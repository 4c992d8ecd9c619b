// Times CompareSnapshots of two snapshots of N entries (default 1,000,000) that differ in
// 1% of the files: a third deleted, a third added, a third updated.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "monitor/Report.h"
#include "monitor/Snapshot.h"

namespace {

std::string Name(std::size_t i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "data%08zu.txt", i);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const int reps = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::int64_t oldTime = 1'600'000'000;
    const std::int64_t newTime = 1'600'060'000;

    // Every 100th file changes; i counts down so that both lists are in descending order.
    tolmi::Snapshot start, stop;
    start.hostDir = stop.hostDir = "/d";
    start.entries.reserve(n);
    stop.entries.reserve(n);
    for (std::size_t k = n; k-- > 0;) {
        std::string name = Name(k);
        int change = k % 100 == 0 ? static_cast<int>(k / 100 % 3) + 1 : 0;
        if (change != 2) start.entries.emplace_back(name, name, oldTime);  // 2: added
        if (change != 1) stop.entries.emplace_back(name, name, change == 3 ? newTime : oldTime);
    }

    double best = 1e30;
    std::size_t rows = 0;
    for (int r = 0; r < reps; ++r) {
        tolmi::StatusRows out;
        auto begin = std::chrono::steady_clock::now();
        tolmi::CompareSnapshots(stop, start, out);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
        if (took.count() < best) best = took.count();
        rows = out.size();
    }
    std::printf("compare_seconds=%.6f entries=%zu rows=%zu\n", best, n, rows);
    return rows == 0 ? 1 : 0;
}
