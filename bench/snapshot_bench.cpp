// Times TakeSnapshot of one pattern through the drive table ($TOLMI_DRIVES), each run until
// the snapshot has been freed again, and prints the best and the median wall time of the
// runs, and the process's peak memory.
//   snapshot_bench PATTERN [REPS] [--split]
// --split also times the directory search alone and what the snapshot adds to its result.
// bench/snapshot.sh runs it with one run per process, to time it as a whole process.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "monitor/Snapshot.h"
#include "platform/DriveTable.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace {

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATTERN [REPS] [--split]\n", argv[0]);
        return 2;
    }
    std::string problem;
    tolmi::FileSystem fs(tolmi::DriveTable::FromEnvironment(&problem));
    if (!problem.empty()) std::fprintf(stderr, "drive table: %s\n", problem.c_str());
    const std::string pattern = tolmi::text::Lower(argv[1]);
    const std::string dirPart(tolmi::FileSystem::DirectoryPartOf(pattern));
    const int reps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const bool split = argc > 3 && std::strcmp(argv[3], "--split") == 0;

    std::vector<double> took;
    std::size_t count = 0, skipped = 0;
    for (int r = 0; r < reps; ++r) {
        auto start = std::chrono::steady_clock::now();
        {
            tolmi::Snapshot s = tolmi::TakeSnapshot(fs, pattern, dirPart);
            count = s.count();
            skipped = s.skipped.size();
        }
        took.push_back(Since(start));
    }
    std::sort(took.begin(), took.end());
    if (split) {
        double bestSearch = 1e30, bestRest = 1e30;
        for (int r = 0; r < reps; ++r) {
            auto start = std::chrono::steady_clock::now();
            tolmi::SearchResult found = fs.FindFiles(pattern);
            bestSearch = std::min(bestSearch, Since(start));
            auto searched = std::chrono::steady_clock::now();
            { tolmi::Snapshot s = tolmi::SnapshotOf(std::move(found)); }
            bestRest = std::min(bestRest, Since(searched));
        }
        std::printf("search_seconds=%.6f rest_seconds=%.6f\n", bestSearch, bestRest);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("best_seconds=%.6f median_seconds=%.6f count=%zu skipped=%zu peak_kb=%ld\n",
                took.front(), took[took.size() / 2], count, skipped, usage.ru_maxrss);
    return count == 0 ? 1 : 0;
}
