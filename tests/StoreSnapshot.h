#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "monitor/Snapshot.h"
#include "platform/FileSystem.h"
#include "tests/TempDir.h"

namespace tolmi::testing {

// The start snapshot of files a test lays out: each name (lower case) written with its bytes
// in the directory `dir` of `t`, the entries in snapshot order whatever the order given.
inline Snapshot FilesSnapshot(const TempDir& t, const std::string& dir,
                              const std::vector<std::pair<std::string, std::string>>& contents) {
    Snapshot start;
    start.hostDir = t.Dir(dir);
    std::vector<std::pair<std::string, std::string>> sorted = contents;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a > b; });
    for (const auto& [name, bytes] : sorted) {
        const std::string host = t.File(dir + "/" + name, bytes);
        start.entries.emplace_back(name, name, *FileSystem::HostFileTime(host));
    }
    return start;
}

// Damages the first copy of the run store in `storeDir` and no other: a byte of its frame's
// magic number, at the very start of the pack, changed.
inline void DamageFirstCopy(const std::string& storeDir) {
    std::string pack = TempDir::Read(storeDir + "/copies");
    if (pack.empty()) return;
    pack[0] = static_cast<char>(pack[0] ^ 0x10);
    TempDir::Write(storeDir + "/copies", pack);
}

}  // namespace tolmi::testing
