#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tolmi {

// What is wrong with one item of a pattern field, said in the bad-input box.
struct PatternError {
    enum class Kind {
        UnmatchedQuote,    // a quote without its closing one
        StarStarNotAlone,  // "**" as part of a component (a**b)
        BadName,           // a component no file name can match
        EmptyExclude,      // "!" and nothing after it
        ExcludeOutside,    // an exclude with a drive or a root below no include's base
        OnlyExcludes,      // excludes and no include
        BaseMissing,       // an include's base directory does not exist
    };
    Kind kind;
    std::string item;    // CP932: the item as written
    std::string reason;  // CP932: BaseMissing only, why the base cannot be read

    // The box's text (CP932): the head, the item, and what is wrong with it.
    std::string Text() const;
    bool operator==(const PatternError&) const = default;
};

// One include of a field: the files its pattern names below its base.
struct IncludeItem {
    std::string text;  // as used: lower-cased, relative items completed, separators unified
    std::string base;  // up to its last separator before the first wildcard component
    std::vector<std::string> below;  // the components after the base: names, wildcards, "**"
    bool starStar = false;           // holds a "**" component
};

// One exclude: a path pattern below every include's base, or below one directory.
struct ExcludeItem {
    std::string text;  // as written, with its "!"
    // Where the components start: empty for every include's base, else one directory (a
    // DOS path ending in its separator).
    std::string scope;
    std::vector<std::string> components;  // a bare name is "**" and the name
    bool prune = false;                   // a directory never read, not a file
};

// One exclude as written without its "!" (`value`, quotes taken away) and with it
// (`written`): a bare name matches file names at any depth, one with a separator is a path
// below the place it is applied to, one ending in a separator is a directory never read,
// and one with a drive or a root is a place of its own (its directory the scope).
std::variant<ExcludeItem, PatternError> ParseExcludeItem(std::string_view value,
                                                         std::string_view written);

// A pattern field as the user typed it. A field without ";" and without a "**" component
// is not a tree at all and keeps the one-directory meaning of the flat search; any other
// field is split into items:
//   - items separated by ";", blanks around them and empty items ignored;
//   - a quoted run ("...") is literal, ";" included; the quotes are not part of the item;
//   - "**" as a whole component is that directory and every one below it;
//   - an item beginning with "!" is an exclude: a bare name matches file names at any
//     depth, one with a separator is a path below the base of every include, one ending in
//     a separator is a directory that the walk never reads;
//   - an include after the first that has no drive and starts with no separator is
//     relative to the directory of the include before it.
// Excludes apply after all includes, wherever they stand.
struct PatternField {
    bool tree = false;  // false: a one-directory pattern, nothing below is filled in
    std::vector<IncludeItem> includes;
    std::vector<ExcludeItem> excludes;
    // The longest common prefix of the bases that ends at a separator; empty when the
    // includes lie on different drives.
    std::string directoryPart;

    static std::variant<PatternField, PatternError> Parse(std::string_view field);

    // The row name of a file whose DOS path (its components lower-cased) is `dosPath`.
    std::string RowName(std::string_view dosPath) const;
    // The DOS path of a row name: the directory part joined with it.
    std::string DosPath(std::string_view rowName) const;
};

}  // namespace tolmi
