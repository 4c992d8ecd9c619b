/*
 * Turns the store's result codes into the text its message boxes show, fetching the sentences
 * through T() at each call and keeping no state. Outcome words a failed file operation and
 * ManifestProblemText an unusable manifest; HistoryRunProblem and Damaged choose between the two,
 * the manifest's problem first. Success gives empty text in both, so a caller has to know that
 * something failed before it shows the result.
 */
#include "store/StoreMessages.h"

#include "monitor/SkippedEntries.h"
#include "monitor/Texts.h"
#include "platform/Text.h"

namespace tolmi::store_messages {

std::string DirectoryShown(const RunStore& store) {
    return text::FromUtf8(store.Directory());
}

std::string Outcome(const FileOutcome& outcome) {
    const Texts& t = T();
    std::string kind;
    switch (outcome.status) {
        case FileStatus::Ok:
            return {};
        case FileStatus::Missing:
            kind = t.fileMissing;
            break;
        case FileStatus::NotOrdinary:
            kind = t.fileNotOrdinary;
            break;
        case FileStatus::TooLarge:
            kind = t.fileTooLarge;
            break;
        case FileStatus::Changed:
            kind = t.fileChanged;
            break;
        case FileStatus::ReadFailed:
            kind = t.fileReadFailed;
            break;
        case FileStatus::WriteFailed:
            kind = t.fileWriteFailed;
            break;
        case FileStatus::Damaged:
            kind = t.fileDamaged;
            break;
    }
    // The detail is optional: without it the sentence stands alone, with no empty brackets.
    if (!outcome.detail.empty()) kind += " (" + outcome.detail + ")";
    return kind;
}

std::vector<std::string> NoCopy(const StoredCopy& copy, const StoreLimits& limits) {
    const Texts& t = T();
    // The general sentence comes first and the reason follows it; a copy that is not missing gives
    // an empty list, without even the first.
    std::vector<std::string> lines{t.noCopy};
    switch (copy.missing) {
        case NoCopyReason::None:
            return {};
        case NoCopyReason::TooLarge:
            lines.push_back(t.noCopyTooLarge + std::to_string(limits.perFile) +
                            t.noCopyTooLargeEnd);
            break;
        case NoCopyReason::RunLimit:
            // One reason covers both limits of a run, its size and its number of files, and the
            // record does not tell which was reached, so both are named.
            lines.push_back(t.noCopyRunLimit + std::to_string(limits.perRun) +
                            t.noCopyRunLimitBytes + std::to_string(limits.files) +
                            t.noCopyRunLimitEnd);
            break;
        case NoCopyReason::SwitchedOff:
            lines.push_back(t.noCopySwitchedOff);
            break;
        case NoCopyReason::Unreadable:
            // StartCopies::Keep fills `problem` with the outcome's detail, or with a sentence of
            // its own for a file that kept changing.
            lines.push_back(t.noCopyUnreadable + copy.problem);
            break;
        case NoCopyReason::NotSaved:
            lines.push_back(t.noCopyNotSaved + copy.problem);
            break;
        case NoCopyReason::LinkOut:
            lines.push_back(t.noCopyLinkOut);
            break;
    }
    return lines;
}

std::string ManifestProblemText(ManifestProblem problem) {
    const Texts& t = T();
    switch (problem) {
        case ManifestProblem::None:
            return {};
        case ManifestProblem::Truncated:
            return t.storeTruncated;
        case ManifestProblem::ChecksumWrong:
            return t.storeChecksumWrong;
        case ManifestProblem::Malformed:
            return t.storeMalformed;
        case ManifestProblem::NewerVersion:
            return t.storeNewerVersion;
    }
    return {};
}

std::string HistoryRunProblem(const HistoryRun& run) {
    // `failure` counts only when the manifest shows no problem; with neither, the text is empty.
    return run.problem != ManifestProblem::None ? ManifestProblemText(run.problem)
                                                : Outcome(run.failure);
}

std::string Damaged(const StoreLoad& load, const std::string& storeDir) {
    std::string reason = load.problem != ManifestProblem::None ? ManifestProblemText(load.problem)
                                                               : Outcome(load.failure);
    return T().storeDamaged + "\n" + storeDir + "\n" + reason;
}

std::string CopiesDamaged(const StoreLoad& load, const Snapshot& start, std::size_t shown) {
    std::vector<std::string> names;
    for (std::size_t entry : load.damagedCopies) {
        // An index past the snapshot's end is skipped: with damaged copies 0 and 7 and five
        // entries, only entry 0 is named.
        if (entry < start.entries.size()) names.emplace_back(start.entries[entry].Name());
    }
    return T().storeCopiesDamaged + Listed(names, shown);
}

}  // namespace tolmi::store_messages
