/*
 * Compares the bytes of a registry file kept at a run's start with the file on disk now, and turns
 * the result into a verdict and notes. CompareWithCopy first sorts out the cases where one side's
 * bytes are not at hand, each leaving through Unread with its own status or diff kind, then hands
 * both byte strings to FromBytes. FromBytes makes the line diff and tries the key by key diff
 * beside it; Changed and Notes later choose between the two by `parsed`. The copy's bytes are read
 * by the caller beforehand, the file's are read here.
 */
#include "store/RegistryFileChange.h"

#include <utility>

#include "monitor/Texts.h"

namespace tolmi {

namespace {

using registry::RegistryProblem;

std::string HostNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A registry file's comparison when the copy or the file cannot be read as bytes.
RegistryFileChange Unread(const std::string& hostPath, ContentChange lines) {
    RegistryFileChange change;
    change.name = HostNameOf(hostPath);
    change.hostPath = hostPath;
    change.lines = std::move(lines);
    return change;
}

}  // namespace

RegistryFileChange CompareWithCopy(const StoredCopy& copy, const StoreLimits& limits,
                                   const ReadOutcome& before, const std::string& hostPath,
                                   CompressedFiles& files) {
    ContentChange lines;
    lines.copy = copy;
    lines.limits = limits;
    // Asked before `before` is looked at: for a file without a copy the caller may pass an empty
    // outcome, which must not be told as a damaged copy.
    if (!copy.has()) {
        lines.status = ContentChange::Status::NoCopy;
        return Unread(hostPath, std::move(lines));
    }
    // Stands ahead of the ok() test, or a copy over the reading limit would be told as damaged.
    // Its bytes are not at hand, so the old size comes from the copy's recorded facts.
    if (before.status == FileStatus::TooLarge) {
        lines.diff.kind = ContentDiff::Kind::TooLarge;
        lines.diff.oldSize = copy.content.size;
        return Unread(hostPath, std::move(lines));
    }
    if (!before.ok()) {
        lines.status = ContentChange::Status::CopyDamaged;
        lines.failure = before;
        return Unread(hostPath, std::move(lines));
    }
    ReadOutcome after = files.ReadFile(hostPath, ContentDiff::kMaxBytes, Links::Follow);
    if (after.status == FileStatus::TooLarge) {
        lines.diff.kind = ContentDiff::Kind::TooLarge;
        lines.diff.oldSize = before.bytes.size();
        return Unread(hostPath, std::move(lines));
    }
    if (after.status == FileStatus::Missing) {
        lines.status = ContentChange::Status::FileMissing;
        // Compared with empty content, the copy's lines show as removed, so the reader still sees
        // what the missing file held.
        lines.diff = ContentDiff::Compare(before.bytes, {});
        return Unread(hostPath, std::move(lines));
    }
    if (!after.ok()) {
        lines.status = ContentChange::Status::FileUnreadable;
        lines.failure = after;
        return Unread(hostPath, std::move(lines));
    }
    std::string name = HostNameOf(hostPath);
    RegistryFileChange change = RegistryFileChange::FromBytes(copy, before.bytes, after.bytes);
    change.lines.limits = limits;
    change.name = std::move(name);
    change.hostPath = hostPath;
    return change;
}

bool RegistryFileChange::Changed() const {
    // Once both sides parsed, the key diff alone decides, and bytes that differ without an entry
    // in `changes` count as unchanged. Otherwise a side that could not be read counts as changed,
    // so that it is not passed over.
    if (parsed) return !diff.changes.empty();
    if (lines.status != ContentChange::Status::Compared) return true;
    return lines.diff.kind != ContentDiff::Kind::Identical;
}

std::vector<std::string> RegistryFileChange::Notes() const {
    const Texts& t = T();
    std::vector<std::string> notes;
    if (parsed) {
        if (diff.StampsOnly()) notes.push_back(t.registryStampsOnly);
        if (diff.hiddenLines > 0) {
            notes.push_back(t.diffHiddenStamps + std::to_string(diff.hiddenLines) + t.linesSuffix);
        }
        return notes;
    }
    // A result built by Unread still has None here, and then the line diff's own notes say what
    // went wrong.
    if (problem != RegistryProblem::None) {
        notes.push_back(t.registryPlainOnly + (problemInCopy ? t.registryInCopy : t.registryInFile) +
                        RegistryProblemText(problem, problemLine));
    }
    for (std::string& note : lines.Notes()) notes.push_back(std::move(note));
    return notes;
}

RegistryFileChange RegistryFileChange::FromBytes(const StoredCopy& copy, std::string_view before,
                                                 std::string_view after) {
    RegistryFileChange change;
    change.lines = ContentChange::FromBytes(copy, before, after);
    const registry::WineRegistryFile a = registry::WineRegistryFile::Parse(before);
    const registry::WineRegistryFile b = registry::WineRegistryFile::Parse(after);
    if (a.ok() && b.ok()) {
        change.parsed = true;
        change.diff = registry::DiffRegistries(a, b);
        change.relativeTo = b.relativeTo.empty() ? a.relativeTo : b.relativeTo;
        return change;
    }
    // When neither side parses, the copy's problem is the one told.
    const bool inCopy = !a.ok();
    const registry::WineRegistryFile& bad = inCopy ? a : b;
    change.problem = bad.problem;
    change.problemLine = bad.problemLine;
    change.problemInCopy = inCopy;
    return change;
}

std::string RegistryProblemText(RegistryProblem problem, std::size_t line) {
    const Texts& t = T();
    std::string why;
    switch (problem) {
        case RegistryProblem::NotWineRegistry:
            why = t.registryNotWine;
            break;
        case RegistryProblem::CutShort:
            why = t.registryCutShort;
            break;
        case RegistryProblem::BrokenKeyLine:
            why = t.registryBrokenKey;
            break;
        case RegistryProblem::BrokenValueLine:
            why = t.registryBrokenValue;
            break;
        case RegistryProblem::BrokenEscape:
            why = t.registryBrokenEscape;
            break;
        case RegistryProblem::TooLarge:
            why = t.registryTooLarge;
            break;
        case RegistryProblem::None:
            return {};
    }
    if (line != 0) why += t.registryAtLine + std::to_string(line) + t.registryAtLineEnd;
    return why;
}

}  // namespace tolmi
