#pragma once

#include <cstdint>
#include <string>

namespace tolmi {

struct Texts;

// What a row of the list stands for: a file of the listing at the start, or a change the
// stop found.
enum class RowKind : std::uint8_t { Listing, Deleted, Added, Updated };

// The word a report row of the kind begins with in `texts`: "削除", "追加" or "更新" (CP932)
// in the Japanese ones, which the log and the reports use whatever the window's language.
const std::string& KindWord(RowKind kind, const Texts& texts);
const std::string& KindWord(RowKind kind);

}  // namespace tolmi
