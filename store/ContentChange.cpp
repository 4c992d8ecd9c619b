/*
 * Finds out how a file's content differs from the copy kept at the start of a run, and says so in
 * words. The functions that build a ContentChange read or take the two sides, return early with a
 * status when one cannot be had, and otherwise fill the diff; where an older side exists, Wine's
 * stamp lines are then taken out of it. Notes turns the status, the kind of diff and the flags
 * into sentences, with a wording of its own for added files. StoredContentCheck answers the
 * smaller question whether a file differs at all, by comparing fingerprints instead of lines.
 */
#include "store/ContentChange.h"

#include <cinttypes>
#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <string_view>
#include <vector>

#include "monitor/Texts.h"
#include "platform/FileSystem.h"
#include "registry/RegistryDiff.h"
#include "registry/WineRegistryFile.h"
#include "store/StoreMessages.h"

namespace tolmi {

namespace {

std::string Bytes(std::uint64_t n) {
    return std::to_string(n) + T().diffBytes;
}

// The lines of the current file whose text stayed while their ends changed, unless every
// line with an end changed it (the file's line ends, told by themselves, say that).
std::string EndChangedLines(const ContentDiff& d) {
    constexpr std::size_t kListed = 10;
    std::vector<std::size_t> changed;
    std::size_t withEnds = 0;
    for (const DiffLine& line : d.lines) {
        if (line.kind != DiffLineKind::Same) continue;
        // The last line's end coming or going is told as such.
        if (line.oldEnd == LineEnds::None || line.newEnd == LineEnds::None) continue;
        // Counts the unchanged lines that have an end on both sides, the base for telling "some"
        // from "all" below.
        ++withEnds;
        if (line.EndChanged()) changed.push_back(line.newLine);
    }
    // If three such lines exist and one changed its end, that line is named; if all three did,
    // nothing is returned.
    if (changed.empty() || changed.size() == withEnds) return {};
    std::string out = T().diffEndChangedLines;
    for (std::size_t i = 0; i < changed.size() && i < kListed; ++i) {
        if (i) out += ", ";
        out += std::to_string(changed[i]);
    }
    // With 13 changed lines the first ten are listed and the remaining 3 are given as a count.
    if (changed.size() > kListed)
        out += T().diffAndMore + std::to_string(changed.size() - kListed) + T().diffLineCount;
    return out;
}

}  // namespace

// Returns references, so the three fixed names are static. The other two come from the texts, and
// None shares the final return.
const std::string& ContentChange::LineEndsName(LineEnds ends) {
    static const std::string kCrLf = "CR LF", kLf = "LF", kCr = "CR";
    switch (ends) {
        case LineEnds::CrLf:
            return kCrLf;
        case LineEnds::Lf:
            return kLf;
        case LineEnds::Cr:
            return kCr;
        case LineEnds::Mixed:
            return T().lineEndsMixed;
        case LineEnds::None:
            break;
    }
    return T().lineEndsNone;
}

const std::string& ContentChange::EncodingName(TextEncoding e) {
    // Only two encodings are told apart here: whatever is not UTF-8 gets the CP932 name.
    return e == TextEncoding::Utf8 ? T().encodingUtf8 : T().encodingCp932;
}

std::string ContentChange::LineEndsText(LineEnds from, LineEnds to) {
    return T().diffLineEndsWere + LineEndsName(from) + T().diffArrow + LineEndsName(to);
}

namespace {

// The "[path]" of a key's header line "[path] stamp"; empty for any other line.
std::string_view KeyOfHeader(std::string_view line) {
    if (line.empty() || line.front() != '[') return {};
    // The same search as the parser uses, so an escaped "\]" inside a path does not end the key
    // here either.
    const std::size_t close = registry::ClosingQuote(line, 1, ']');
    if (close == std::string_view::npos) return {};
    // Keeps the brackets and drops the stamp, so "[Software] 1" and "[Software] 2" give the same
    // key. The result is a view into the line.
    return line.substr(0, close + 1);
}

bool TimeLine(std::string_view line) {
    return line.substr(0, 6) == "#time=";
}

// Wine rewrites every key's stamp and "#time=" line of its registry files whenever it
// starts: those lines are no change and would bury the one an installer made. Only two
// files that both read as Wine registry files are treated so.
void HideWineStamps(ContentChange& change, std::string_view before, std::string_view after) {
    ContentDiff& d = change.diff;
    // The other kinds of diff have no rows to hide, and the cheap test of the first lines comes
    // before both files are parsed.
    if (d.kind != ContentDiff::Kind::Lines || !registry::LooksLikeWineRegistry(before) ||
        !registry::LooksLikeWineRegistry(after)) {
        return;
    }
    const registry::WineRegistryFile a = registry::WineRegistryFile::Parse(before);
    const registry::WineRegistryFile b = registry::WineRegistryFile::Parse(after);
    // If either side does not parse, the diff stays whole, stamps included.
    if (!a.ok() || !b.ok()) return;
    // Judged on the parsed registries, not on the rows, so it does not depend on how the line diff
    // paired them.
    change.wineStampsOnly = registry::DiffRegistries(a, b).StampsOnly();

    // A header whose stamp alone changed: the same key removed and added, wherever the line
    // diff put the two (a key is named once in a file), and a "#time=" line of a key that is
    // in both files; a key added or removed is shown whole, its "#time=" line with it.
    std::vector<bool> hide(d.lines.size(), false);
    // Marks headers of keys that both files have, either as an unchanged row or as a removed and
    // added pair. The "#time=" pass below reads it.
    std::vector<bool> inBoth(d.lines.size(), false);  // for header rows
    // The map's keys are views, not copies; the rows are left untouched until HideRows at the end.
    std::map<std::string_view, std::size_t> removed;
    // All removed headers are collected before pairing starts, because an added header may stand
    // above its removed partner.
    for (std::size_t i = 0; i < d.lines.size(); ++i) {
        const std::string_view key = KeyOfHeader(d.lines[i].bytes);
        if (key.empty()) continue;
        if (d.lines[i].kind == DiffLineKind::Same) inBoth[i] = true;
        if (d.lines[i].kind == DiffLineKind::Removed) removed.emplace(key, i);
    }
    for (std::size_t i = 0; i < d.lines.size(); ++i) {
        const std::string_view key = KeyOfHeader(d.lines[i].bytes);
        if (key.empty() || d.lines[i].kind != DiffLineKind::Added) continue;
        auto it = removed.find(key);
        if (it == removed.end()) continue;
        // Removed "[A] 1" and added "[A] 2" are both hidden and both marked as in both files.
        hide[i] = hide[it->second] = inBoth[i] = inBoth[it->second] = true;
        // The pair counts as one line, since a reader sees one changed line.
        ++change.hiddenLines;
        // A removed header can be paired once; a second added one with the same key stays visible.
        removed.erase(it);
    }
    // "#time=" lines counted once per key when changed, once when added or removed.
    std::map<std::string_view, std::pair<std::size_t, std::size_t>> times;
    // The rows mix both files, so the current key is tracked for each side: a removed row moves
    // the old one, an added row the new one, and an unchanged row both.
    std::string_view oldKey, newKey;
    bool oldKeyInBoth = false, newKeyInBoth = false;
    for (std::size_t i = 0; i < d.lines.size(); ++i) {
        const DiffLine& line = d.lines[i];
        const std::string_view key = KeyOfHeader(line.bytes);
        if (!key.empty()) {
            if (line.kind != DiffLineKind::Added) {
                oldKey = key;
                oldKeyInBoth = inBoth[i];
            }
            if (line.kind != DiffLineKind::Removed) {
                newKey = key;
                newKeyInBoth = inBoth[i];
            }
            continue;
        }
        if (line.kind == DiffLineKind::Same || !TimeLine(line.bytes)) continue;
        const bool removedLine = line.kind == DiffLineKind::Removed;
        // The time line of a key that is in one file alone stays visible with the rest of that
        // key.
        if (!(removedLine ? oldKeyInBoth : newKeyInBoth)) continue;
        hide[i] = true;
        // Both sides of one key meet in the same entry, as the key text leaves out the stamp.
        auto& count = times[removedLine ? oldKey : newKey];
        ++(removedLine ? count.first : count.second);
    }
    // A changed time is one removed and one added row and counts once, max(1, 1) = 1; a time on
    // one side alone also counts 1. With its header pair a restamped key adds 2.
    for (const auto& [key, count] : times) change.hiddenLines += std::max(count.first, count.second);
    // Comes last, because `hide` and `inBoth` go by row position and hiding rows may shift it.
    d.HideRows(hide);
}

}  // namespace

// The stored copy is settled before the current file is read, so a missing or damaged copy is what
// gets reported even if the file is gone too.
ContentChange ContentChange::Of(const RunStore& store, std::size_t entry, CompressedFiles& files,
                                const std::string& currentPath) {
    ContentChange change;
    const RunManifest& run = store.Manifest();
    // Taken before the first return, because Notes needs the limits to explain a missing copy.
    change.limits = run.limits;
    if (!store.HasRun()) {
        change.status = Status::NoCopy;
        change.copy.missing = NoCopyReason::NotSaved;
        return change;
    }
    change.copy = run.CopyOf(entry);
    if (!change.copy.has()) {
        change.status = Status::NoCopy;
        return change;
    }

    ReadOutcome before = store.ReadCopy(entry, ContentDiff::kMaxBytes);
    // Tested before ok(), so that a copy over the limit is not reported as damaged. The size comes
    // from the manifest's record.
    if (before.status == FileStatus::TooLarge) {
        change.diff.kind = ContentDiff::Kind::TooLarge;
        change.diff.oldSize = change.copy.content.size;
        return change;
    }
    if (!before.ok()) {
        change.status = Status::CopyDamaged;
        change.failure = before;
        return change;
    }
    // A link at the path is followed here, unlike for an added file, where OfAdded refuses it.
    ReadOutcome after = files.ReadFile(currentPath, ContentDiff::kMaxBytes, Links::Follow);
    if (after.status == FileStatus::TooLarge) {
        change.diff.kind = ContentDiff::Kind::TooLarge;
        // The copy was read in full by now, so its size is that of the bytes.
        change.diff.oldSize = before.bytes.size();
        return change;
    }
    if (after.status == FileStatus::Missing) {
        // What the file held at the start, every line of it gone.
        change.status = Status::FileMissing;
        // Against empty content, so the old lines show as removed. The stamps are not hidden,
        // since the whole file is gone.
        change.diff = ContentDiff::Compare(before.bytes, {});
        return change;
    }
    if (!after.ok()) {
        change.status = Status::FileUnreadable;
        change.failure = after;
        return change;
    }
    change.diff = ContentDiff::Compare(before.bytes, after.bytes);
    // Needs the finished diff, as it works on its rows.
    HideWineStamps(change, before.bytes, after.bytes);
    return change;
}

// The last steps of Of for content already in memory. The status is left as it starts, and no
// limits are filled in.
ContentChange ContentChange::FromBytes(const StoredCopy& copy, std::string_view before,
                                       std::string_view after) {
    ContentChange change;
    change.copy = copy;
    change.diff = ContentDiff::Compare(before, after);
    HideWineStamps(change, before, after);
    return change;
}

ContentChange ContentChange::AddedFromBytes(std::string_view bytes) {
    ContentChange change;
    change.added = true;
    // With nothing on the old side the content shows as added, and an empty file compares as
    // Identical, which AddedNotes words as empty.
    change.diff = ContentDiff::Compare({}, bytes);
    return change;
}

ContentChange ContentChange::OfAdded(CompressedFiles& files, const std::string& hostPath,
                                     const HostEntry& now) {
    ContentChange change;
    change.added = true;
    // What was found at the path decides first; an ordinary file alone goes on to be read.
    switch (now.kind) {
        case HostEntry::Kind::File:
            break;
        case HostEntry::Kind::None:
            change.status = Status::FileMissing;
            return change;
        case HostEntry::Kind::Link:
            change.status = Status::LinkRefused;
            return change;
        case HostEntry::Kind::Directory:
        case HostEntry::Kind::Other:
            change.status = Status::FileUnreadable;
            // Reading a directory or a device was not tried, so the reason is set by hand.
            change.failure.status = FileStatus::NotOrdinary;
            return change;
        case HostEntry::Kind::Unreadable:
            change.status = Status::FileUnreadable;
            change.failure = {FileStatus::ReadFailed, FileSystem::ReasonText(now.error)};
            return change;
    }
    // A link put in the file's place since it was looked at is refused by the read itself.
    ReadOutcome read = files.ReadFile(hostPath, ContentDiff::kMaxBytes, Links::Refuse);
    if (read.status == FileStatus::TooLarge) {
        change.diff.kind = ContentDiff::Kind::TooLarge;
        // The read gives no content to measure, so the size is the one seen when the entry was
        // looked at.
        change.diff.newSize = static_cast<std::uint64_t>(now.stamp.size);
        return change;
    }
    if (read.status == FileStatus::Missing) {
        change.status = Status::FileMissing;
        return change;
    }
    if (!read.ok()) {
        change.status = Status::FileUnreadable;
        change.failure = std::move(read);
        return change;
    }
    return AddedFromBytes(read.bytes);
}

namespace {

// What is said of an added file's content.
std::vector<std::string> AddedNotes(const ContentChange& change) {
    using Status = ContentChange::Status;
    const Texts& t = T();
    switch (change.status) {
        case Status::FileMissing:
            return {t.currentMissing};
        case Status::FileUnreadable:
            return {t.currentUnreadable + " " + store_messages::Outcome(change.failure)};
        case Status::LinkRefused:
            return {t.contentLink};
        // Neither of these two is set by OfAdded or AddedFromBytes, as an added file has no copy;
        // they go on to the diff like Compared.
        case Status::NoCopy:
        case Status::CopyDamaged:
        case Status::Compared:
            break;
    }
    std::vector<std::string> notes;
    // Placed first, so it stands before whatever is said about the content.
    if (change.changedSinceStop) notes.push_back(t.contentChangedSinceStop);
    const ContentDiff& d = change.diff;
    switch (d.kind) {
        // The comparison was against nothing, so no difference means that the file is empty.
        case ContentDiff::Kind::Identical:
            notes.push_back(t.contentEmpty);
            break;
        case ContentDiff::Kind::TooLarge:
            notes.push_back(t.contentTooLarge);
            notes.push_back(t.diffSizeNew + Bytes(d.newSize));
            break;
        case ContentDiff::Kind::Binary:
            notes.push_back(t.contentBinary);
            notes.push_back(t.diffSizeNew + Bytes(d.newSize));
            break;
        case ContentDiff::Kind::LineEndsOnly:
        case ContentDiff::Kind::Lines:
            notes.push_back(t.contentAdded);
            // There is no older side, so the line ends are named alone, without an arrow; a file
            // without line ends gets no such note.
            if (d.newLineEnds != LineEnds::None)
                notes.push_back(t.diffLineEndsWere + ContentChange::LineEndsName(d.newLineEnds));
            break;
    }
    return notes;
}

}  // namespace

std::vector<std::string> ContentChange::Notes() const {
    if (added) return AddedNotes(*this);
    const Texts& t = T();
    std::vector<std::string> notes;
    // A status other than Compared returns at once, so the notes about the diff and about the
    // moved time do not appear with it.
    switch (status) {
        case Status::NoCopy:
            return store_messages::NoCopy(copy, limits);
        case Status::CopyDamaged:
            return {t.copyDamaged + " " + store_messages::Outcome(failure)};
        case Status::FileMissing:
            return {t.currentMissing};
        case Status::FileUnreadable:
            return {t.currentUnreadable + " " + store_messages::Outcome(failure)};
        case Status::LinkRefused:
            return {t.contentLink};
        case Status::Compared:
            break;
    }

    const ContentDiff& d = diff;
    switch (d.kind) {
        case ContentDiff::Kind::Identical:
            notes.push_back(t.diffIdentical);
            break;
        case ContentDiff::Kind::TooLarge:
            notes.push_back(t.diffTooLarge);
            break;
        case ContentDiff::Kind::Binary: {
            notes.push_back(t.diffBinary);
            notes.push_back(t.diffSizeOld + Bytes(d.oldSize));
            notes.push_back(t.diffSizeNew + Bytes(d.newSize));
            char offset[64];
            // 255 gives "255 (0xFF)". The largest 64-bit offset takes 41 characters, which the
            // buffer holds.
            std::snprintf(offset, sizeof offset, "%" PRIu64 " (0x%" PRIX64 ")",
                          d.firstDifferentByte, d.firstDifferentByte);
            notes.push_back(t.diffFirstByte + offset);
            break;
        }
        case ContentDiff::Kind::LineEndsOnly:
        case ContentDiff::Kind::Lines: {
            const bool endsOnly = d.kind == ContentDiff::Kind::LineEndsOnly;
            if (endsOnly) notes.push_back(t.diffLineEndsOnly);
            // When the text changed as well, the line that says "also" goes before the old and new
            // ends; with ends alone, the note above has already said it.
            if (d.oldLineEnds != d.newLineEnds) {
                if (!endsOnly) notes.push_back(t.diffLineEndsAlso);
                notes.push_back(LineEndsText(d.oldLineEnds, d.newLineEnds));
            }
            // Can be empty even with changed ends: when all the unchanged lines changed theirs,
            // the note on the file's line ends covers it.
            if (std::string lines = EndChangedLines(d); !lines.empty())
                notes.push_back(std::move(lines));
            // Told with a change of text as well; an emptied file or one that was empty has
            // no last line to tell of.
            if (d.oldSize > 0 && d.newSize > 0 && d.oldEndsWithLineEnd != d.newEndsWithLineEnd) {
                notes.push_back(d.newEndsWithLineEnd ? t.diffFinalLineEndAdded
                                                     : t.diffFinalLineEndRemoved);
            }
            // The encoding each side is shown in is the window's to show and to switch; a
            // file written anew in another encoding is a change of its own.
            if (d.oldEncoding != d.newEncoding) {
                notes.push_back(t.diffEncodingWas + EncodingName(d.oldEncoding) + t.diffArrow +
                                EncodingName(d.newEncoding));
            }
            // The count comes from HideWineStamps and tells the reader that rows were left out of
            // the diff.
            if (hiddenLines > 0) {
                notes.push_back(t.diffHiddenStamps + std::to_string(hiddenLines) + t.linesSuffix);
            }
            break;
        }
    }
    // Added for each kind of diff, so a file with identical content can still be told to have a
    // moved time.
    if (copy.timeChanged) notes.push_back(t.diffTimeMoved);
    return notes;
}

// Gives an empty check when there is no store, the session holds no run, comparing is switched off
// or the store holds another run. The caller has to test for that before calling it.
ContentCheck StoredContentCheck(const Session& session, const Options& options,
                                StoreServices& services) {
    const RunStore* store = services.store;
    if (store == nullptr || !session.store.holdsRun || !options.compareContent) return {};
    const RunManifest& run = store->Manifest();
    if (!store->Holds(session.start)) return {};
    // Keeps the store pointer and a reference to the manifest, so the check must not outlive them.
    return [store, &run](const std::string& atStop, std::size_t index) {
        const StoredCopy& copy = run.CopyOf(index);
        // False means "not known to differ": it is also the answer when there is no copy or the
        // file cannot be fingerprinted.
        if (!copy.has()) return false;
        FactsOutcome now = store->Files().Fingerprint(atStop, Links::Follow);
        return now.ok() && now.content != copy.content;
    };
}

}  // namespace tolmi
