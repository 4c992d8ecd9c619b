#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Wildcard.h"

namespace tolmi {

// A path pattern of components, each a DOS wildcard or "**" (zero or more directories),
// matched against the components of a path below some directory, case-insensitively over
// CP932 names. Compiled once, matched against every file of a walk.
class PathGlob {
  public:
    // nullopt when a component is no wildcard a name can match (empty, or holding a
    // character no DOS name holds).
    static std::optional<PathGlob> Compile(const std::vector<std::string>& components);

    bool Matches(std::span<const std::string_view> path) const;

    // Whether `path` (a directory) is a place a match may still lie below.
    bool MayMatchBelow(std::span<const std::string_view> path) const;

    std::size_t size() const { return parts_.size(); }
    bool IsStarStar(std::size_t i) const { return !parts_[i].wildcard; }
    // Whether component `i` matches the name `name`; false for "**".
    bool PartMatches(std::size_t i, std::string_view name) const {
        return parts_[i].wildcard && parts_[i].wildcard->Matches(name);
    }

  private:
    struct Part {
        std::optional<Wildcard> wildcard;  // none: "**"
    };
    // The positions reachable after matching `path`, "**" positions also standing for the
    // position after them.
    std::vector<bool> Positions(std::span<const std::string_view> path) const;

    std::vector<Part> parts_;
};

}  // namespace tolmi
