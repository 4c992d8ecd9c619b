#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tolmi {

// One step of the edit that turns one sequence of lines into another: a line of both
// (both indices), a removed line (newIndex -1) or an added one (oldIndex -1). Indices from 0.
struct LineStep {
    std::ptrdiff_t oldIndex;
    std::ptrdiff_t newIndex;
};

// The line diff every view of a change uses (the diff window, the exported page, the
// unified diff): the whole edit in order, the lines of both in place, and within every run of
// changes the removed lines before the added ones, as a reader of a diff expects them.
// Lines are compared as the caller cut them. nullopt when the work would pass
// `maxComparisons` comparisons of two lines.
std::optional<std::vector<LineStep>> DiffLines(const std::vector<std::string_view>& before,
                                               const std::vector<std::string_view>& after,
                                               std::uint64_t maxComparisons);

// The library's edit of one sequence of ids into another, in the order of its script,
// nothing trimmed and nothing left out beforehand: the core every diff here (of lines, of
// the characters of a line) is built on. nullopt past `maxComparisons` comparisons.
std::optional<std::vector<LineStep>> DiffIds(const std::vector<std::uint32_t>& before,
                                             const std::vector<std::uint32_t>& after,
                                             std::uint64_t maxComparisons);

}  // namespace tolmi
