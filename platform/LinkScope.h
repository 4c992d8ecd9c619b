#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolmi {

// Which links of a watched tree lead out of it. A tree walk lists a link to a regular file
// as an ordinary file; when the file it leads to lies outside every tree of the run (or on
// another mount than its tree, where the walk itself never goes), the run watches the link
// alone: its own time and identity, never the content behind it, which nothing copies or
// reads. An empty scope (a one-directory run) holds no trees and lets every link lead on.
class LinkScope {
  public:
    LinkScope() = default;
    // The host directories of the tree's bases, as they were reached (links on the way to
    // a base are the drive table's business and are resolved here once).
    explicit LinkScope(const std::vector<std::string>& treeHosts);

    bool HasTrees() const { return !trees_.empty(); }
    // Whether `hostPath` itself is a link that leads out of every tree. A link that leads
    // nowhere (dangling, a loop) leads out too: nothing behind it is to be read.
    bool LeadsOut(const std::string& hostPath) const;

  private:
    struct Tree {
        std::string real;  // with every link resolved
        std::uint64_t mount = 0;
        std::uint64_t device = 0;
    };
    // Whether the resolved path `real`, which is `mount`/`device`, lies in one of the trees.
    bool Inside(const std::string& real, std::uint64_t mount, std::uint64_t device) const;

    std::vector<Tree> trees_;
};

}  // namespace tolmi
