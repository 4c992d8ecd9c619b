// One whole-tree walk as a process, for timing against other programs that walk a tree:
//   tree_bench PATTERN [THREADS]
// PATTERN is a pattern field (a host path such as /tmp/t/**, or a drive path through
// TOLMI_DRIVES). Prints files=N excluded=N seconds=S.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "tree/TreeWalk.h"

int main(int argc, char** argv) {
    using namespace tolmi;
    if (argc < 2) {
        std::fprintf(stderr, "usage: tree_bench PATTERN [THREADS]\n");
        return 2;
    }
    const unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 0;
    FileSystem fs(DriveTable::FromEnvironment());
    const auto start = std::chrono::steady_clock::now();
    auto parsed = PatternField::Parse(text::FromUtf8(argv[1]));
    if (auto* error = std::get_if<PatternError>(&parsed)) {
        std::fprintf(stderr, "%s\n", text::ToUtf8(error->Text()).c_str());
        return 1;
    }
    const PatternField& field = std::get<PatternField>(parsed);
    ExcludeRules rules;
    rules.AddField(field);
    TreeListing listing = TreeWalk(fs, threads).Walk(field, rules);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("files=%zu excluded=%zu seconds=%.4f\n", listing.found.files.size(),
                listing.excluded.size(), seconds);
    return 0;
}
