/*
 * Matches paths by tracking every pattern position that can be reached at once, so several "**"
 * need no backtracking. Positions advances that set name by name; Matches then looks at the end
 * position, and MayMatchBelow at those before it.
 */
#include "tree/PathGlob.h"

namespace tolmi {

std::optional<PathGlob> PathGlob::Compile(const std::vector<std::string>& components) {
    PathGlob glob;
    for (const std::string& c : components) {
        Part part;
        if (c != "**") {
            part.wildcard = Wildcard::Compile(c);
            if (!part.wildcard) return std::nullopt;
        }
        glob.parts_.push_back(std::move(part));
    }
    return glob;
}

std::vector<bool> PathGlob::Positions(std::span<const std::string_view> path) const {
    const std::size_t n = parts_.size();
    // at[p]: the first p parts have matched the path read so far.
    std::vector<bool> at(n + 1, false);
    auto close = [&](std::vector<bool>& s) {
        // Going left to right lets one pass carry a position across several "**" in a row.
        for (std::size_t p = 0; p < n; ++p) {
            if (s[p] && !parts_[p].wildcard) s[p + 1] = true;
        }
    };
    at[0] = true;
    close(at);
    std::vector<bool> next(n + 1);
    // With {"**", "*.pyc"} and the path a, x.pyc, the open positions are {0,1}, after "a" again
    // {0,1}, and after "x.pyc" {0,1,2}; 2 is the end, so it matches.
    for (std::string_view name : path) {
        std::fill(next.begin(), next.end(), false);
        bool any = false;
        for (std::size_t p = 0; p < n; ++p) {
            if (!at[p]) continue;
            if (!parts_[p].wildcard) {
                next[p] = any = true;  // "**" takes this directory too
            } else if (parts_[p].wildcard->Matches(name)) {
                next[p + 1] = any = true;
            }
        }
        at.swap(next);
        if (!any) break;
        close(at);
    }
    return at;
}

bool PathGlob::Matches(std::span<const std::string_view> path) const {
    return Positions(path)[parts_.size()];
}

bool PathGlob::MayMatchBelow(std::span<const std::string_view> path) const {
    std::vector<bool> at = Positions(path);
    for (std::size_t p = 0; p < parts_.size(); ++p) {
        // The end position does not count: no part is left there to take a deeper name.
        if (at[p]) return true;
    }
    return false;
}

}  // namespace tolmi
