#include "tree/ExcludeRules.h"

#include "tree/TreeTexts.h"

namespace tolmi {

bool ExcludeRules::Add(ExcludeRule rule) {
    std::optional<PathGlob> glob = PathGlob::Compile(rule.components);
    if (!glob || rule.components.empty()) return false;
    rules_.push_back({std::move(rule), std::move(*glob)});
    return true;
}

void ExcludeRules::AddField(const PatternField& field) {
    for (const ExcludeItem& item : field.excludes) {
        ExcludeRule rule;
        rule.source = TT().ruleField + item.text;
        rule.scopeDos = item.scope;
        rule.components = item.components;
        rule.prune = item.prune;
        Add(std::move(rule));
    }
}

void ExcludeRules::Append(const ExcludeRules& other) {
    rules_.insert(rules_.end(), other.rules_.begin(), other.rules_.end());
}

ExcludeRules ExcludeRules::BuiltIn(const std::string& home) {
    struct Default {
        const char* scope;  // nullptr: the home directory
        std::vector<std::string> components;
        bool prune;
        const char* written;
    };
    const std::vector<Default> defaults = {
        {nullptr, {".cache"}, true, "~/.cache/"},
        {nullptr, {".local", "state"}, true, "~/.local/state/"},
        {nullptr, {".local", "share", "trash"}, true, "~/.local/share/Trash/"},
        {nullptr, {".thumbnails"}, true, "~/.thumbnails/"},
        {nullptr, {".local", "share", "recently-used.xbel"}, false,
         "~/.local/share/recently-used.xbel"},
        {"/etc", {"**", ".git"}, true, "/etc/**/.git/"},
        {"/etc", {"ld.so.cache"}, false, "/etc/ld.so.cache"},
        {"/etc", {"adjtime"}, false, "/etc/adjtime"},
        {"/etc", {"mtab"}, false, "/etc/mtab"},
        {"/etc", {"**", "*.pyc"}, false, "/etc/**/*.pyc"},
        {"/etc", {"**", "*~"}, false, "/etc/**/*~"},
        {"/etc", {"**", "#*#"}, false, "/etc/**/#*#"},
        {"/etc", {"**", "*.swp"}, false, "/etc/**/*.swp"},
        {"/etc", {"**", "*.swo"}, false, "/etc/**/*.swo"},
    };
    ExcludeRules rules;
    for (const Default& d : defaults) {
        ExcludeRule rule;
        rule.source = TT().ruleBuiltIn + d.written;
        rule.scopeHost = d.scope ? std::string(d.scope) : home;
        rule.components = d.components;
        rule.prune = d.prune;
        rule.starStarOnly = true;
        rules.Add(std::move(rule));
    }
    return rules;
}

}  // namespace tolmi
