// Times ReportComparison::Of of two reports of N rows each (default 100,000), as the
// history compares two runs: a tenth of the names in one run only, a tenth at another
// time, a tenth of another kind. Compare with snapshot_bench for the same N.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "monitor/ReportComparison.h"
#include "monitor/RunReport.h"

namespace {

tolmi::ReportRow Row(std::size_t i, tolmi::RowKind kind, std::int64_t seconds) {
    char name[32];
    std::snprintf(name, sizeof name, "data%08zu.txt", i);
    tolmi::ReportRow row;
    row.kind = kind;
    row.name = name;
    row.hostPath = std::string("/d/") + name;
    row.mtimeNs = seconds * 1'000'000'000;
    row.time = "20/09/13 12:26:40";
    row.text = row.name;
    return row;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000;
    const int reps = argc > 2 ? std::atoi(argv[2]) : 5;
    tolmi::RunReport a, b;
    a.dirPart = b.dirPart = "c:\\d\\";
    // i counts down so that both reports are in descending order of name.
    for (std::size_t i = n; i-- > 0;) {
        const std::size_t c = i % 10;
        if (c != 1) a.rows.push_back(Row(i, tolmi::RowKind::Added, 1'600'000'000));
        if (c != 2) {
            b.rows.push_back(Row(i, c == 3 ? tolmi::RowKind::Updated : tolmi::RowKind::Added,
                                 c == 4 ? 1'600'000'001 : 1'600'000'000));
        }
    }
    double best = 1e30;
    std::size_t lines = 0;
    for (int r = 0; r < reps; ++r) {
        auto begin = std::chrono::steady_clock::now();
        const tolmi::ReportComparison cmp = tolmi::ReportComparison::Of(a, b);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
        if (took.count() < best) best = took.count();
        lines = cmp.lines.size();
    }
    std::printf("report_compare_seconds=%.6f rows=%zu lines=%zu\n", best, n, lines);
    return lines == 0 ? 1 : 0;
}
