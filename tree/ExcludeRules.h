#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tree/PathGlob.h"
#include "tree/PatternField.h"

namespace tolmi {

// One exclude rule of a walk, wherever it comes from: the field, the user's exclude.txt
// or the built-in defaults.
struct ExcludeRule {
    std::string source;  // CP932: where it comes from and how it is written
    // Where its components start: a DOS directory (ending in its separator), or a host
    // directory for the built-in ones; both empty: below the base of every include.
    std::string scopeDos;
    std::string scopeHost;
    std::vector<std::string> components;  // lower-cased; "**" for any number of directories
    bool prune = false;                   // a directory that is never read
    bool starStarOnly = false;            // only for what an include reaches through "**"
};

// The excludes of one walk, compiled. Every rule applies after all includes; none of them
// depends on the order in which they were given.
class ExcludeRules {
  public:
    struct Compiled {
        ExcludeRule rule;
        PathGlob glob;
    };

    // false (and the rule left out) when a component is no name a file can have.
    bool Add(ExcludeRule rule);
    // The excludes of a field, for one run.
    void AddField(const PatternField& field);

    // Below the home directory `home`: caches, state, the trash, thumbnails and the list of
    // recent files; below /etc: a version-control directory, the loader's cache, the
    // clock's adjustment, the mount table, compiled Python and editors' backup and swap
    // files (`etc` stands for /etc in tests). Only for files reached through "**". What an
    // installer means to change is never among them: menu entries, MIME and icon directories,
    // conffile conflicts
    // (*.dpkg-*), anything in a Wine prefix's drive_c.
    static ExcludeRules BuiltIn(const std::string& home, const std::string& etc = "/etc");

    const std::vector<Compiled>& Rules() const { return rules_; }
    bool empty() const { return rules_.empty(); }
    void Append(const ExcludeRules& other);

  private:
    std::vector<Compiled> rules_;
};

}  // namespace tolmi
