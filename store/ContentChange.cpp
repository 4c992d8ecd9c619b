#include "store/ContentChange.h"

#include <cinttypes>
#include <cstdio>

#include "monitor/Texts.h"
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
        ++withEnds;
        if (line.EndChanged()) changed.push_back(line.newLine);
    }
    if (changed.empty() || changed.size() == withEnds) return {};
    std::string out = T().diffEndChangedLines;
    for (std::size_t i = 0; i < changed.size() && i < kListed; ++i) {
        if (i) out += ", ";
        out += std::to_string(changed[i]);
    }
    if (changed.size() > kListed)
        out += T().diffAndMore + std::to_string(changed.size() - kListed) + T().diffLineCount;
    return out;
}

}  // namespace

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
    return e == TextEncoding::Utf8 ? T().encodingUtf8 : T().encodingCp932;
}

std::string ContentChange::LineEndsText(LineEnds from, LineEnds to) {
    return T().diffLineEndsWere + LineEndsName(from) + T().diffArrow + LineEndsName(to);
}

ContentChange ContentChange::Of(const RunStore& store, std::size_t entry, CompressedFiles& files,
                                const std::string& currentPath) {
    ContentChange change;
    const RunManifest& run = store.Manifest();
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
    ReadOutcome after = files.ReadFile(currentPath, ContentDiff::kMaxBytes, Links::Follow);
    if (after.status == FileStatus::TooLarge) {
        change.diff.kind = ContentDiff::Kind::TooLarge;
        change.diff.oldSize = before.bytes.size();
        return change;
    }
    if (after.status == FileStatus::Missing) {
        // What the file held at the start, every line of it gone.
        change.status = Status::FileMissing;
        change.diff = ContentDiff::Compare(before.bytes, {});
        return change;
    }
    if (!after.ok()) {
        change.status = Status::FileUnreadable;
        change.failure = after;
        return change;
    }
    change.diff = ContentDiff::Compare(before.bytes, after.bytes);
    return change;
}

ContentChange ContentChange::FromBytes(const StoredCopy& copy, std::string_view before,
                                       std::string_view after) {
    ContentChange change;
    change.copy = copy;
    change.diff = ContentDiff::Compare(before, after);
    return change;
}

std::vector<std::string> ContentChange::Notes() const {
    const Texts& t = T();
    std::vector<std::string> notes;
    switch (status) {
        case Status::NoCopy:
            return store_messages::NoCopy(copy, limits);
        case Status::CopyDamaged:
            return {t.copyDamaged + " " + store_messages::Outcome(failure)};
        case Status::FileMissing:
            return {t.currentMissing};
        case Status::FileUnreadable:
            return {t.currentUnreadable + " " + store_messages::Outcome(failure)};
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
            std::snprintf(offset, sizeof offset, "%" PRIu64 " (0x%" PRIX64 ")",
                          d.firstDifferentByte, d.firstDifferentByte);
            notes.push_back(t.diffFirstByte + offset);
            break;
        }
        case ContentDiff::Kind::LineEndsOnly:
        case ContentDiff::Kind::Lines: {
            const bool endsOnly = d.kind == ContentDiff::Kind::LineEndsOnly;
            if (endsOnly) notes.push_back(t.diffLineEndsOnly);
            if (d.oldLineEnds != d.newLineEnds) {
                if (!endsOnly) notes.push_back(t.diffLineEndsAlso);
                notes.push_back(LineEndsText(d.oldLineEnds, d.newLineEnds));
            }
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
            break;
        }
    }
    if (copy.timeChanged) notes.push_back(t.diffTimeMoved);
    return notes;
}

}  // namespace tolmi
