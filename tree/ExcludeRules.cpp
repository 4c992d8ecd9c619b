/*
 * Builds the compiled exclude list that a tree walk tests its entries against. Rules come from a
 * parsed pattern field, from fixed defaults or from another list; the first two pass through Add,
 * which compiles the components once so that the walk only has to match. The source text stays
 * with its rule, so the walk can report which exclude took an entry out.
 */
#include "tree/ExcludeRules.h"

#include "tree/TreeTexts.h"

namespace tolmi {

bool ExcludeRules::Add(ExcludeRule rule) {
    std::optional<PathGlob> glob = PathGlob::Compile(rule.components);
    // An empty list compiles to a glob that matches just the empty path, so it is refused
    // separately.
    if (!glob || rule.components.empty()) return false;
    rules_.push_back({std::move(rule), std::move(*glob)});
    return true;
}

void ExcludeRules::AddField(const PatternField& field) {
    for (const ExcludeItem& item : field.excludes) {
        ExcludeRule rule;
        rule.source = JapaneseTreeTexts().ruleField + item.text;
        rule.scopeDos = item.scope;
        rule.components = item.components;
        rule.prune = item.prune;
        Add(std::move(rule));
    }
}

void ExcludeRules::Append(const ExcludeRules& other) {
    rules_.insert(rules_.end(), other.rules_.begin(), other.rules_.end());
}

ExcludeRules ExcludeRules::BuiltIn(const std::string& home, const std::string& etc) {
    struct Default {
        bool inHome;  // else below /etc
        std::vector<std::string> components;
        bool prune;
        const char* written;
    };
    // The walk lower-cases names before it matches them, hence "trash" here, while `written` keeps
    // the spelling to show.
    const std::vector<Default> defaults = {
        {true, {".cache"}, true, "~/.cache/"},
        {true, {".local", "state"}, true, "~/.local/state/"},
        {true, {".local", "share", "trash"}, true, "~/.local/share/Trash/"},
        {true, {".thumbnails"}, true, "~/.thumbnails/"},
        {true,
         {".local", "share", "recently-used.xbel"},
         false,
         "~/.local/share/recently-used.xbel"},
        {false, {"**", ".git"}, true, "/etc/**/.git/"},
        {false, {"ld.so.cache"}, false, "/etc/ld.so.cache"},
        {false, {"adjtime"}, false, "/etc/adjtime"},
        {false, {"mtab"}, false, "/etc/mtab"},
        {false, {"**", "*.pyc"}, false, "/etc/**/*.pyc"},
        {false, {"**", "*~"}, false, "/etc/**/*~"},
        {false, {"**", "#*#"}, false, "/etc/**/#*#"},
        {false, {"**", "*.swp"}, false, "/etc/**/*.swp"},
        {false, {"**", "*.swo"}, false, "/etc/**/*.swo"},
    };
    ExcludeRules rules;
    for (const Default& d : defaults) {
        ExcludeRule rule;
        rule.source = JapaneseTreeTexts().ruleBuiltIn + d.written;
        rule.scopeHost = d.inHome ? home : etc;
        rule.components = d.components;
        rule.prune = d.prune;
        // The walk skips such a rule for an entry that an include without "**" also reaches, so
        // naming a place outright still lists it.
        rule.starStarOnly = true;
        rules.Add(std::move(rule));
    }
    return rules;
}

}  // namespace tolmi
