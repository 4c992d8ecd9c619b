/*
 * Compares two parsed registry files by merging their keys in the order of their case-folded
 * paths. A key on one side only is listed whole with its values; a key on both sides has its
 * values matched by identity and their data text compared. Because the walk is sorted and the
 * values of a key are sorted before they are appended, the result needs no final sort. It holds
 * copies, so it does not depend on the inputs afterwards.
 */
#include "registry/RegistryDiff.h"

#include <algorithm>
#include <unordered_map>

namespace tolmi::registry {

namespace {

using Kind = RegistryChange::Kind;

struct Named {
    std::string folded;
    std::size_t index;
};

// The sort is stable, so paths that fold to the same text keep their file order and the merge
// pairs the first with the first.
std::vector<Named> SortedKeys(const WineRegistryFile& file) {
    std::vector<Named> keys;
    keys.reserve(file.keys.size());
    for (std::size_t i = 0; i < file.keys.size(); ++i) keys.push_back({FoldCase(file.keys[i].path), i});
    std::stable_sort(keys.begin(), keys.end(), [](const Named& a, const Named& b) { return a.folded < b.folded; });
    return keys;
}

// The identity of a value within its key: flags and the default value cannot clash with a
// named value, whose name never starts with a control byte.
std::string ValueIdentity(const RegistryValue& v) {
    // A flag's name must match exactly; only the names of ordinary values are folded.
    if (v.flag) return std::string("\x01") + v.name;
    if (v.defaultValue) return std::string("\x02");
    return FoldCase(v.name);
}

// Fills one side only: `before` for a removal, else `after`. For ValueChanged the caller adds the
// old data.
RegistryChange ValueChange(Kind kind, const std::string& key, const RegistryValue& v) {
    RegistryChange change{kind, key, v.name, v.defaultValue, v.flag, {}, {}};
    (kind == Kind::ValueRemoved ? change.before : change.after) = v.data;
    return change;
}

void AddWholeKey(RegistryDiffResult& result, Kind keyKind, const RegistryKey& key) {
    // The key goes in ahead of its values; the export relies on this to skip the values of a
    // removed key.
    result.changes.push_back({keyKind, key.path, {}, false, false, {}, {}});
    Kind valueKind = keyKind == Kind::KeyAdded ? Kind::ValueAdded : Kind::ValueRemoved;
    std::vector<const RegistryValue*> values;
    for (const RegistryValue& v : key.values) values.push_back(&v);
    std::stable_sort(values.begin(), values.end(), [](const RegistryValue* a, const RegistryValue* b) {
        return ValueIdentity(*a) < ValueIdentity(*b);
    });
    for (const RegistryValue* v : values) result.changes.push_back(ValueChange(valueKind, key.path, *v));
    ++result.changedKeys;
}

void CompareKey(RegistryDiffResult& result, const RegistryKey& a, const RegistryKey& b) {
    // Counted whatever else differs, up to two for a key; alone they do not raise `changedKeys`.
    if (a.stamp != b.stamp) ++result.hiddenLines;
    if (a.time != b.time) ++result.hiddenLines;
    std::unordered_map<std::string, const RegistryValue*> before;
    for (const RegistryValue& v : a.values) before.emplace(ValueIdentity(v), &v);
    std::vector<std::pair<std::string, RegistryChange>> changes;
    for (const RegistryValue& v : b.values) {
        std::string id = ValueIdentity(v);
        auto it = before.find(id);
        if (it == before.end()) {
            changes.emplace_back(id, ValueChange(Kind::ValueAdded, b.path, v));
            continue;
        }
        if (it->second->data != v.data) {
            RegistryChange change = ValueChange(Kind::ValueChanged, b.path, v);
            change.before = it->second->data;
            changes.emplace_back(id, std::move(change));
        }
        // Matched values leave the map, so what remains after the loop exists only in `a` and was
        // removed.
        before.erase(it);
    }
    for (const auto& [id, v] : before) changes.emplace_back(id, ValueChange(Kind::ValueRemoved, a.path, *v));
    if (changes.empty()) return;
    // The map yields removals in no fixed order; sorting by identity makes the output repeatable,
    // flags first, then the default value.
    std::stable_sort(changes.begin(), changes.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& entry : changes) result.changes.push_back(std::move(entry.second));
    ++result.changedKeys;
}

}  // namespace

RegistryDiffResult DiffRegistries(const WineRegistryFile& before, const WineRegistryFile& after) {
    RegistryDiffResult result;
    std::vector<Named> a = SortedKeys(before);
    std::vector<Named> b = SortedKeys(after);
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        // The end tests come first, so neither list is read past its end. With keys a, c before
        // and b, c after: a is removed, b is added, c is compared.
        if (j == b.size() || (i < a.size() && a[i].folded < b[j].folded)) {
            AddWholeKey(result, Kind::KeyRemoved, before.keys[a[i++].index]);
        } else if (i == a.size() || b[j].folded < a[i].folded) {
            AddWholeKey(result, Kind::KeyAdded, after.keys[b[j++].index]);
        } else {
            CompareKey(result, before.keys[a[i++].index], after.keys[b[j++].index]);
        }
    }
    return result;
}

}  // namespace tolmi::registry
