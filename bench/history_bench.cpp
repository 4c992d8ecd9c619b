// The history of runs as its readers meet it.
//   history_bench make DIR RUNS ROWS     writes RUNS runs of ROWS rows each into DIR's history
//                                        (rows as in report_compare_bench: a tenth of the
//                                        names in one run only, a tenth at another time, a
//                                        tenth of another kind; no copies)
//   history_bench compare DIR A B        reads runs A and B and compares them, once, as
//                                        `tolmi-cli compare` does:
//                                        median_seconds=S (all of it) open_seconds=S
//                                        (the two runs read) rows=R lines=L
//   history_bench index DIR [REPS]       reads the index: index_seconds=S (the best of REPS)
//                                        runs=N
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "monitor/ReportComparison.h"
#include "platform/HostCompressedFiles.h"
#include "store/RunHistory.h"

namespace {

using Clock = std::chrono::steady_clock;

tolmi::ReportRow Row(std::size_t i, tolmi::RowKind kind, std::int64_t seconds) {
    char name[32];
    std::snprintf(name, sizeof name, "data%08zu.txt", i);
    tolmi::ReportRow row;
    row.kind = kind;
    row.name = name;
    row.hostPath = std::string("/d/") + name;
    row.mtimeNs = seconds * 1'000'000'000 + 123456789;
    row.time = "20/09/13 12:26:40";
    row.text =
        std::string(kind == tolmi::RowKind::Added ? "\x92\xC7\x89\xC1" : "\x8D\x58\x90\x56") +
        "\t" + row.name + "\t" + row.time;
    return row;
}

int Make(const std::string& dir, int runs, std::size_t rows) {
    tolmi::HostCompressedFiles files;
    tolmi::RunHistory history(files, dir, {static_cast<std::uint64_t>(runs) + 1, ~0ull});
    for (int r = 0; r < runs; ++r) {
        tolmi::RunToKeep keep;
        keep.report.field = "c:\\d\\*.*";
        keep.report.dirPart = "c:\\d\\";
        keep.report.hostDir = "/d";
        keep.report.startTime = "09/13(Sun) 12:00";
        keep.report.stopTime = "09/13(Sun) 12:30";
        keep.limits.enabled = false;
        // i counts down so that the report is in descending order of name.
        for (std::size_t i = rows; i-- > 0;) {
            const std::size_t c = i % 10;
            if (r % 2 == 0) {
                if (c != 1)
                    keep.report.rows.push_back(Row(i, tolmi::RowKind::Added, 1'600'000'000));
            } else if (c != 2) {
                keep.report.rows.push_back(
                    Row(i, c == 3 ? tolmi::RowKind::Updated : tolmi::RowKind::Added,
                        c == 4 ? 1'600'000'001 : 1'600'000'000));
            }
        }
        const tolmi::HistoryAdded added = history.Add(keep);
        if (!added.outcome.ok()) {
            std::fprintf(stderr, "could not add run %d\n", r + 1);
            return 1;
        }
    }
    return 0;
}

int Compare(const std::string& dir, std::uint32_t a, std::uint32_t b) {
    tolmi::HostCompressedFiles files;
    const tolmi::RunHistory history(files, dir);
    const auto begin = Clock::now();
    const auto [runA, runB] = history.OpenRowsTwo(a, b);
    const auto opened = Clock::now();
    if (!runA.ok() || !runB.ok()) {
        std::fprintf(stderr, "run %u or %u does not open\n", a, b);
        return 1;
    }
    const tolmi::ReportComparison c =
        tolmi::ReportComparison::Of(runA.head, runA.Rows(), runB.head, runB.Rows());
    const std::chrono::duration<double> took = Clock::now() - begin;
    const std::chrono::duration<double> openBoth = opened - begin;
    // median_seconds as snapshot_bench names its own figure, for a ratio of the two.
    std::printf("median_seconds=%.6f open_seconds=%.6f rows=%zu lines=%zu\n", took.count(),
                openBoth.count(), runA.Rows().size(), c.lines.size());
    return c.lines.empty() ? 1 : 0;
}

int Index(const std::string& dir, int reps) {
    tolmi::HostCompressedFiles files;
    const tolmi::RunHistory history(files, dir);
    double best = 1e30;
    std::size_t runs = 0;
    for (int r = 0; r < reps; ++r) {
        const auto begin = Clock::now();
        const tolmi::HistoryIndex index = history.List();
        const std::chrono::duration<double> took = Clock::now() - begin;
        if (took.count() < best) best = took.count();
        runs = index.runs.size();
    }
    std::printf("index_seconds=%.6f runs=%zu\n", best, runs);
    return runs == 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "make" && argc == 5)
        return Make(argv[2], std::atoi(argv[3]), std::strtoull(argv[4], nullptr, 10));
    if (mode == "compare" && argc == 5)
        return Compare(argv[2], static_cast<std::uint32_t>(std::atoi(argv[3])),
                       static_cast<std::uint32_t>(std::atoi(argv[4])));
    if (mode == "index" && (argc == 3 || argc == 4))
        return Index(argv[2], argc == 4 ? std::atoi(argv[3]) : 5);
    std::fprintf(stderr, "usage: %s make DIR RUNS ROWS | compare DIR A B | index DIR [REPS]\n",
                 argv[0]);
    return 2;
}
