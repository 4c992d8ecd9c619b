// Times TakeSnapshot of one pattern through the drive table ($TOLMI_DRIVES) and prints the
// best wall time of the repetitions.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "monitor/Snapshot.h"
#include "platform/DriveTable.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATTERN [REPS]\n", argv[0]);
        return 2;
    }
    std::string problem;
    tolmi::FileSystem fs(tolmi::DriveTable::FromEnvironment(&problem));
    if (!problem.empty()) std::fprintf(stderr, "drive table: %s\n", problem.c_str());
    const std::string pattern = tolmi::text::Lower(argv[1]);
    const std::string dirPart(tolmi::FileSystem::DirectoryPartOf(pattern));
    const int reps = argc > 2 ? std::atoi(argv[2]) : 5;

    double best = 1e30;
    std::size_t count = 0, skipped = 0;
    for (int r = 0; r < reps; ++r) {
        auto start = std::chrono::steady_clock::now();
        tolmi::Snapshot s = tolmi::TakeSnapshot(fs, pattern, dirPart);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (took.count() < best) best = took.count();
        count = s.count();
        skipped = s.skipped.size();
    }
    // Where the time goes: the search alone, and what the snapshot adds to its result.
    double bestSearch = 1e30, bestRest = 1e30;
    for (int r = 0; r < reps; ++r) {
        auto start = std::chrono::steady_clock::now();
        tolmi::SearchResult found = fs.FindFiles(pattern);
        auto searched = std::chrono::steady_clock::now();
        tolmi::Snapshot s = tolmi::SnapshotOf(std::move(found));
        auto done = std::chrono::steady_clock::now();
        bestSearch = std::min(bestSearch, std::chrono::duration<double>(searched - start).count());
        bestRest = std::min(bestRest, std::chrono::duration<double>(done - searched).count());
    }
    std::printf("search_seconds=%.6f rest_seconds=%.6f\n", bestSearch, bestRest);
    std::printf("best_seconds=%.6f count=%zu skipped=%zu\n", best, count, skipped);
    return count == 0 ? 1 : 0;
}
