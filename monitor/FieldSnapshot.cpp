#include "monitor/FieldSnapshot.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "platform/ErrorText.h"
#include "platform/HostPath.h"
#include "platform/Text.h"
#include "tree/ExcludeFile.h"
#include "tree/ExcludeRules.h"

namespace tolmi {

namespace {

// The rules of a tree walk: the built-in defaults, the user's exclude.txt and the field's
// own excludes. A file of excludes that cannot be read is named among what was not read.
ExcludeRules TreeRules(const PatternField& field, const FileSystem& fs,
                       const std::string& programDir, std::vector<std::string>& skipped) {
    ExcludeRules rules = ExcludeRules::BuiltIn(hostpath::HomeDirectory());
    std::optional<std::string> dir;
    if (!programDir.empty()) dir = fs.ResolveExisting(programDir);
    if (dir) {
        ExcludeFile::Contents kept = ExcludeFile(hostpath::Child(*dir, ExcludeFile::kName)).Read();
        if (!kept.error.empty()) {
            skipped.push_back(std::string(ExcludeFile::kName) + ": " + kept.error);
        }
        rules.Append(kept.rules);
    }
    rules.AddField(field);
    return rules;
}

// The snapshot of a whole-tree field, with the host directory of every include's base.
Snapshot TreeSnapshot(const PatternField& field, const FileSystem& fs,
                      const std::string& programDir, const SearchProgress& read,
                      std::vector<ExcludedEntry>& excluded, std::vector<std::string>* excludes) {
    std::vector<std::string> skipped;
    const ExcludeRules rules = TreeRules(field, fs, programDir, skipped);
    if (excludes != nullptr) {
        excludes->clear();
        for (const ExcludeRules::Compiled& rule : rules.Rules()) excludes->push_back(rule.rule.source);
        std::sort(excludes->begin(), excludes->end());
        excludes->erase(std::unique(excludes->begin(), excludes->end()), excludes->end());
    }
    TreeListing listing = TreeWalk(fs).Walk(field, rules, read);
    excluded = std::move(listing.excluded);
    Snapshot snapshot = SnapshotOfTree(std::move(listing));
    snapshot.skipped.insert(snapshot.skipped.begin(), skipped.begin(), skipped.end());
    for (const IncludeItem& item : field.includes) {
        Snapshot::TreeBase base;
        if (std::optional<std::string> host = fs.ResolveExisting(item.base)) {
            base.host = *host;
            base.id = FileSystem::HostDirectoryId(*host).value_or(FileId{});
        }
        snapshot.bases.push_back(std::move(base));
    }
    return snapshot;
}

}  // namespace

// Only trailing blanks go: a leading blank is part of what was typed, and a host name may
// begin with one. A field that is no tree keeps its one-directory meaning; a tree field that
// cannot be used, or whose base is not there at a start, is refused.
FieldSnapshot::FieldSnapshot(std::string_view typed, bool starting, const FileSystem& fs)
    : pattern_(text::Lower(text::TrimRight(typed))) {
    auto parsed = PatternField::Parse(pattern_);
    if (PatternError* error = std::get_if<PatternError>(&parsed)) {
        refusal_ = std::move(*error);
        return;
    }
    PatternField field = std::get<PatternField>(std::move(parsed));
    if (!field.tree) return;
    if (starting) {
        if (std::optional<PatternError> missing = TreeWalk(fs).CheckBases(field)) {
            refusal_ = std::move(missing);
            return;
        }
    }
    tree_ = std::move(field);
}

std::string FieldSnapshot::DirectoryPart() const {
    return tree_ ? tree_->directoryPart : std::string(FileSystem::DirectoryPartOf(pattern_));
}

Snapshot FieldSnapshot::Read(const FileSystem& fs, const std::string& programDir,
                             const SearchProgress& read,
                             std::vector<ExcludedEntry>& excluded,
                             std::vector<std::string>* excludes) const {
    if (tree_) return TreeSnapshot(*tree_, fs, programDir, read, excluded, excludes);
    return TakeSnapshot(fs, pattern_, FileSystem::DirectoryPartOf(pattern_), read);
}

std::string CannotStopMessage(const Snapshot& found, const std::string& pattern,
                              const Texts& texts, const PlatformTexts& platformTexts) {
    // The reason was put in the words of the moment it was read; its number says it again
    // in the words asked for.
    const std::string why =
        found.failureError != 0 ? ErrorText(found.failureError, platformTexts) : found.failure;
    return texts.cannotStop + "\n" + pattern + "\n" + why;
}

}  // namespace tolmi
