/*
 * Turns the text of a search field into include and exclude patterns for a tree walk.
 * PatternField::Parse splits the field into raw items, then completes and cuts each include into a
 * literal base and the components below it, and only then places the excludes, which may need the
 * bases of includes that stand after them. Split, Collapse and CheckComponents do the same path
 * work for both kinds. Paths are lower-cased CP932, so scans for separators step over double-byte
 * characters as pairs. The first bad item ends the parse with a PatternError that quotes it as
 * written.
 */
#include "tree/PatternField.h"

#include <algorithm>

#include "platform/DosPaths.h"
#include "platform/Text.h"
#include "platform/Wildcard.h"
#include "tree/TreeTexts.h"

namespace tolmi {

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool HasDrive(std::string_view s) {
    return s.size() >= 2 && s[1] == ':' &&
           ((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z'));
}

// A host path: "/..." as it is, or "~/..." in the home directory.
bool IsHostPath(std::string_view s) {
    return (!s.empty() && s[0] == '/') || (s.size() >= 2 && s[0] == '~' && s[1] == '/');
}

// Neither a drive nor a separator nor the home at its start: relative to somewhere else.
bool IsRelative(std::string_view s) {
    return !HasDrive(s) && !IsHostPath(s) && (s.empty() || !IsSeparator(s[0]));
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A path split where the walk splits it: its root ("c:\", "c:", "\", "/", "~/" or nothing),
// its components, and whether it ended in a separator. A trail byte 0x5C is no separator.
struct SplitPath {
    std::string root;
    std::vector<std::string> components;
    bool trailing = false;
    char separator = '\\';  // "/" for a host path, "\" for everything else
};

// Splits at either separator and drops empty components, so doubled separators do no harm.
// "c:\src\" gives the root "c:\", the component "src" and `trailing` set; "c:\" alone is all root,
// with no components and `trailing` false, so callers must test for both.
SplitPath Split(std::string_view s) {
    SplitPath p;
    if (IsHostPath(s)) {
        p.separator = '/';
        p.root = s[0] == '/' ? "/" : "~/";
        s.remove_prefix(p.root.size());
    } else if (HasDrive(s)) {
        p.root = std::string(s.substr(0, 2));
        s.remove_prefix(2);
        if (!s.empty() && IsSeparator(s[0])) {
            p.root += '\\';
            s.remove_prefix(1);
        }
    } else if (!s.empty() && IsSeparator(s[0])) {
        p.root = "\\";
        s.remove_prefix(1);
    }
    std::string part;
    bool lastWasSeparator = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // The second byte of a CP932 character may be 0x5C, the code of "\"; taking both bytes
        // together keeps such a name in one piece.
        if (text::IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < s.size()) {
            part += c;
            part += s[++i];
            lastWasSeparator = false;
        } else if (IsSeparator(c)) {
            if (!part.empty()) p.components.push_back(std::move(part));
            part.clear();
            lastWasSeparator = true;
        } else {
            part += c;
            lastWasSeparator = false;
        }
    }
    if (!part.empty()) p.components.push_back(std::move(part));
    p.trailing = lastWasSeparator;
    return p;
}

bool IsWild(std::string_view component) {
    return component.find_first_of("*?") != std::string_view::npos;
}

// "." goes, ".." takes back the directory before it (never climbing above the root), up
// to the first wildcard component; what the walk reads below that has no such names.
void Collapse(SplitPath& p) {
    std::vector<std::string> out;
    bool wild = false;
    for (std::string& c : p.components) {
        if (!wild && c == ".") continue;
        if (!wild && c == "..") {
            // A relative path has no root to stop at, so its leading ".." components are kept:
            // "a\..\..\b" becomes "..\b", while "c:\a\..\..\b" becomes "c:\b".
            if (!out.empty() && out.back() != "..") {
                out.pop_back();
                continue;
            }
            if (!p.root.empty()) continue;
        }
        wild = wild || IsWild(c);
        out.push_back(std::move(c));
    }
    p.components = std::move(out);
}

std::string Join(const std::vector<std::string>& parts, std::size_t from, std::size_t to,
                 char separator) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        out += parts[i];
        if (i + 1 < to) out += separator;
    }
    return out;
}

// "**" must be a component on its own; every other component must be a name a file can
// have, wildcards allowed.
std::optional<PatternError::Kind> CheckComponents(const std::vector<std::string>& components) {
    for (const std::string& c : components) {
        if (c == "**") continue;
        // Tested before the wildcard is compiled, so that "a**b" gets its own message.
        if (c.find("**") != std::string::npos) return PatternError::Kind::StarStarNotAlone;
        if (!Wildcard::Compile(c)) return PatternError::Kind::BadName;
    }
    return std::nullopt;
}

// One item as split from the field: the text as written (for the box) and the text it
// stands for, quotes taken away.
struct RawItem {
    std::string written;
    std::string value;
    bool exclude = false;
};

// Cuts the field at each ";" outside quotes. The field a;"b;c"; !d gives the values "a", "b;c"
// and, as an exclude, "d", whose written form stays "!d".
std::variant<std::vector<RawItem>, PatternError> SplitItems(std::string_view field) {
    std::vector<RawItem> items;
    std::size_t begin = 0;
    bool quoted = false;
    auto finish = [&](std::size_t end) {
        // Blanks are trimmed while the quotes are still there, so blanks inside quotes remain part
        // of the value.
        std::string_view written = Trim(field.substr(begin, end - begin));
        if (written.empty()) return;
        RawItem item;
        item.written = std::string(written);
        std::string_view rest = written;
        // Only an unquoted "!" in first place marks an exclude; an item that starts with a quote
        // is an include even when "!" follows it.
        if (rest.front() == '!') {
            item.exclude = true;
            rest.remove_prefix(1);
        }
        for (std::size_t i = 0; i < rest.size(); ++i) {
            if (text::IsLeadByte(static_cast<unsigned char>(rest[i])) && i + 1 < rest.size()) {
                item.value += rest[i];
                item.value += rest[++i];
            } else if (rest[i] != '"') {
                item.value += rest[i];
            }
        }
        items.push_back(std::move(item));
    };
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (text::IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < field.size()) {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            finish(i);
            begin = i + 1;
        }
    }
    if (quoted) {
        // The quote takes the rest of the field with it.
        return PatternError{
            PatternError::Kind::UnmatchedQuote, std::string(Trim(field.substr(begin))), {}};
    }
    finish(field.size());
    return items;
}

// Whether the field is more than one directory: it has a ";" or a "**" component.
bool IsTreeField(std::string_view field) {
    // A ";" inside quotes counts too; SplitItems later keeps such an item whole.
    if (field.find(';') != std::string_view::npos) return true;
    SplitPath p = Split(Trim(field));
    return std::find(p.components.begin(), p.components.end(), "**") != p.components.end();
}

// Shortens the first base to what all bases share, then back to a separator, so that no directory
// name is cut in half: "c:\src\a\" and "c:\src\ab\" share "c:\src\a", which gives "c:\src\".
std::string CommonDirectory(const std::vector<IncludeItem>& includes) {
    if (includes.empty()) return {};
    const std::string& first = includes.front().base;
    std::size_t common = first.size();
    for (const IncludeItem& item : includes) {
        std::size_t n = 0;
        while (n < common && n < item.base.size() && item.base[n] == first[n]) ++n;
        common = n;
    }
    // The identical prefix splits into the same characters in every base, so its last
    // real separator is a separator in all of them.
    std::size_t cut = 0;
    for (std::size_t i = 0; i < common; ++i) {
        if (text::IsLeadByte(static_cast<unsigned char>(first[i]))) {
            ++i;
        } else if (IsSeparator(first[i])) {
            cut = i + 1;
        }
    }
    return first.substr(0, cut);
}

}  // namespace

std::string PatternError::Text() const {
    const TreeTexts& t = TT();
    std::string what;
    switch (kind) {
        case Kind::UnmatchedQuote:
            what = t.unmatchedQuote;
            break;
        case Kind::StarStarNotAlone:
            what = t.starStarNotAlone;
            break;
        case Kind::BadName:
            what = t.badName;
            break;
        case Kind::EmptyExclude:
            what = t.emptyExclude;
            break;
        case Kind::ExcludeOutside:
            what = t.excludeOutside;
            break;
        case Kind::OnlyExcludes:
            what = t.onlyExcludes;
            break;
        case Kind::BaseMissing:
            what = t.baseMissing + reason;
            break;
    }
    return t.badItem + item + "\n" + what;
}

// Lower-cases the value for matching but keeps `written` for messages. Without a root, "*.tmp"
// becomes {"**", "*.tmp"}, "obj\" becomes {"**", "obj"} with `prune` set, and "obj\*.o" stays as
// it is, to be matched from each include's base. With a root, "c:\src\gen\" gets the scope
// "c:\src\" and the component "gen".
std::variant<ExcludeItem, PatternError> ParseExcludeItem(std::string_view value,
                                                         std::string_view written) {
    auto fail = [written](PatternError::Kind kind) {
        return PatternError{kind, std::string(written), {}};
    };
    SplitPath p = Split(text::Lower(value));
    Collapse(p);
    if (p.components.empty()) return fail(PatternError::Kind::EmptyExclude);
    if (auto kind = CheckComponents(p.components)) return fail(*kind);
    ExcludeItem item;
    item.text = std::string(written);
    item.prune = p.trailing;
    if (!p.root.empty()) {
        item.scope = p.root + Join(p.components, 0, p.components.size() - 1, p.separator);
        // With a single component the scope is the root alone, which must not get a second
        // separator.
        if (p.components.size() > 1) item.scope += p.separator;
        item.components = {p.components.back()};
    } else if (p.components.size() == 1) {
        item.components = {"**", p.components.front()};
    } else {
        item.components = std::move(p.components);
    }
    return item;
}

std::variant<PatternField, PatternError> PatternField::Parse(std::string_view field) {
    PatternField result;
    if (!IsTreeField(field)) return result;
    result.tree = true;

    auto split = SplitItems(field);
    if (auto* error = std::get_if<PatternError>(&split)) return *error;
    std::vector<RawItem>& items = std::get<std::vector<RawItem>>(split);

    auto fail = [](PatternError::Kind kind, const RawItem& item) {
        return PatternError{kind, item.written, {}};
    };

    // Includes go first, in the order written, because a relative one builds on the include before
    // it and the excludes below need every base.
    for (const RawItem& raw : items) {
        if (raw.exclude) continue;
        std::string value = text::Lower(raw.value);
        if (!result.includes.empty() && IsRelative(value)) {
            // The include before was completed already, so a directory carries on through a row of
            // relative items: in "c:\src\*.c;*.h;*.txt" all three lie in "c:\src\".
            value = std::string(DosPaths::DirectoryPartOf(result.includes.back().text)) + value;
        }
        SplitPath p = Split(value);
        Collapse(p);
        // A directory, or "**" at the end, stands for every file in it.
        if (p.trailing || p.components.empty() || p.components.back() == "**") {
            // This also keeps "**" from ever being the last component of an include. The walk
            // relies on that: it steps from each "**" to the part after it, and matches a file
            // name only against the last part, which must be a wildcard.
            p.components.push_back("*");
        }
        if (auto kind = CheckComponents(p.components)) return fail(*kind, raw);
        std::size_t wild = 0;
        while (wild + 1 < p.components.size() && !IsWild(p.components[wild])) ++wild;
        IncludeItem item;
        item.base = p.root + Join(p.components, 0, wild, p.separator);
        // Without literal directories the base is just the root, or empty for a relative first
        // item, which the walk reads from the current directory.
        if (wild > 0) item.base += p.separator;
        item.below.assign(p.components.begin() + static_cast<std::ptrdiff_t>(wild),
                          p.components.end());
        item.text = item.base + Join(item.below, 0, item.below.size(), p.separator);
        item.starStar = std::find(item.below.begin(), item.below.end(), "**") != item.below.end();
        result.includes.push_back(std::move(item));
    }

    for (const RawItem& raw : items) {
        if (!raw.exclude) continue;
        if (result.includes.empty()) return fail(PatternError::Kind::OnlyExcludes, raw);
        auto parsed = ParseExcludeItem(raw.value, raw.written);
        if (auto* error = std::get_if<PatternError>(&parsed)) return *error;
        ExcludeItem item = std::get<ExcludeItem>(std::move(parsed));
        // An exclude with its own place is rewritten to start at an include's base. With the base
        // "c:\src\", the exclude "!c:\src\gen\*.tmp" is joined again to its whole path, and what
        // follows the base becomes {"gen", "*.tmp"}.
        if (!item.scope.empty()) {
            // A place of its own: below the deepest include base that holds it.
            const std::string whole = item.scope + Join(item.components, 0, item.components.size(),
                                                        item.scope.back() == '/' ? '/' : '\\');
            const IncludeItem* holder = nullptr;
            for (const IncludeItem& include : result.includes) {
                const std::string& b = include.base;
                // The path must be longer than the base, so an exclude naming the base directory
                // itself has no holder and is refused. Of several bases that fit, the longest
                // wins, and the first among equals.
                if (!b.empty() && whole.size() > b.size() && whole.compare(0, b.size(), b) == 0 &&
                    (!holder || b.size() > holder->base.size())) {
                    holder = &include;
                }
            }
            if (!holder) return fail(PatternError::Kind::ExcludeOutside, raw);
            item.components = Split(whole.substr(holder->base.size())).components;
            item.scope = holder->base;
        }
        result.excludes.push_back(std::move(item));
    }
    if (result.includes.empty()) {
        // Only blanks and empty items: nothing to search, as an empty field.
        return PatternError{PatternError::Kind::OnlyExcludes, std::string(Trim(field)), {}};
    }
    result.directoryPart = CommonDirectory(result.includes);
    return result;
}

// Takes the shared directory off a path: with "c:\src\" as the directory part, "c:\src\a\x.c"
// becomes "a\x.c". The comparison is byte by byte against lower-cased text, so the path must be
// lower-cased too. A path outside comes back whole.
std::string PatternField::RowName(std::string_view dosPath) const {
    if (dosPath.substr(0, directoryPart.size()) == directoryPart) {
        return std::string(dosPath.substr(directoryPart.size()));
    }
    return std::string(dosPath);
}

// Undoes RowName only for paths below the directory part, because it is put in front without a
// check.
std::string PatternField::DosPath(std::string_view rowName) const {
    return directoryPart + std::string(rowName);
}

}  // namespace tolmi
