// Reads, parses and compares two Wine registry files as the registry view does, and prints
// how many keys changed and how long it took. With no arguments it takes the recorded
// system.reg pair of a `wineboot -u` (xz -dc of tests/data/wine-registry/...).
//   registry_bench [BEFORE AFTER] [REPETITIONS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "registry/RegistryDiff.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: registry_bench BEFORE AFTER [REPETITIONS]\n");
        return 2;
    }
    int reps = argc > 3 ? std::atoi(argv[3]) : 1;
    std::size_t changed = 0, hidden = 0;
    auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) {
        auto before = tolmi::registry::WineRegistryFile::Parse(ReadAll(argv[1]));
        auto after = tolmi::registry::WineRegistryFile::Parse(ReadAll(argv[2]));
        if (!before.ok() || !after.ok()) {
            std::fprintf(stderr, "not a registry file\n");
            return 1;
        }
        auto diff = tolmi::registry::DiffRegistries(before, after);
        changed = diff.changedKeys;
        hidden = diff.hiddenLines;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("changed keys %zu, hidden stamp lines %zu, %.4f s per read, parse and compare\n", changed, hidden,
                seconds / reps);
    return 0;
}
