#include "app/MonitoringRun.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "monitor/MonitorLog.h"
#include "monitor/PressProgress.h"
#include "monitor/Report.h"
#include "monitor/SkippedEntries.h"
#include "monitor/Snapshot.h"
#include "monitor/SystemFiles.h"
#include "monitor/Texts.h"
#include "platform/HostPath.h"
#include "platform/Text.h"
#include "store/RunStoreSteps.h"
#include "store/RunUndo.h"
#include "tree/ExcludeFile.h"
#include "tree/PatternField.h"
#include "tree/TreeTexts.h"
#include "tree/TreeWalk.h"

namespace tolmi {

namespace {

// A search that stopped part-way, as a line of the box that names what was not read.
std::string ReadFailure(const std::string& pattern, const std::string& why) {
    return "(" + pattern + "): " + why;
}

// The history keeps this many bytes of a field.
constexpr std::size_t kHistoryRoom = 79;

// The rules of a tree walk: the built-in defaults, the user's exclude.txt and the field's
// own excludes. A file of excludes that cannot be read is named among what was not read.
ExcludeRules TreeRules(const PatternField& field, const Paths& paths, const Services& services,
                       std::vector<std::string>& skipped) {
    ExcludeRules rules = ExcludeRules::BuiltIn(hostpath::HomeDirectory());
    std::optional<std::string> dir;
    if (!paths.programDir.empty()) dir = services.fs.ResolveExisting(paths.programDir);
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
Snapshot TreeSnapshot(const PatternField& field, const Paths& paths, Services& services,
                      PressProgress& progress, std::vector<ExcludedEntry>& excluded,
                      std::vector<std::string>& excludes) {
    std::vector<std::string> skipped;
    const ExcludeRules rules = TreeRules(field, paths, services, skipped);
    excludes.clear();
    for (const ExcludeRules::Compiled& rule : rules.Rules()) excludes.push_back(rule.rule.source);
    std::sort(excludes.begin(), excludes.end());
    excludes.erase(std::unique(excludes.begin(), excludes.end()), excludes.end());
    TreeListing listing = TreeWalk(services.fs).Walk(
        field, rules, [&progress](std::size_t files) { progress.Read(files); });
    excluded = std::move(listing.excluded);
    Snapshot snapshot = SnapshotOfTree(std::move(listing));
    snapshot.skipped.insert(snapshot.skipped.begin(), skipped.begin(), skipped.end());
    for (const IncludeItem& item : field.includes) {
        Snapshot::TreeBase base;
        if (std::optional<std::string> host = services.fs.ResolveExisting(item.base)) {
            base.host = *host;
            base.id = FileSystem::HostDirectoryId(*host).value_or(FileId{});
        }
        snapshot.bases.push_back(std::move(base));
    }
    return snapshot;
}

// A field that is no tree keeps its one-directory meaning; a tree field that cannot be
// used, or whose base is not there at a start, gets the bad-input box and no run.
std::optional<PatternField> TreeFieldOf(const Session& session, Services& services,
                                        bool& refused) {
    refused = false;
    auto parsed = PatternField::Parse(session.pattern);
    if (const PatternError* error = std::get_if<PatternError>(&parsed)) {
        services.messageBox.Show(error->Text(), mb::kOk + mb::kIconExclamation);
        refused = true;
        return std::nullopt;
    }
    PatternField field = std::get<PatternField>(std::move(parsed));
    if (!field.tree) return std::nullopt;
    // A base gone at the stop is what the run reports (its files deleted), not bad input.
    if (session.idle) {
        if (std::optional<PatternError> missing = TreeWalk(services.fs).CheckBases(field)) {
            services.messageBox.Show(missing->Text(), mb::kOk + mb::kIconExclamation);
            refused = true;
            return std::nullopt;
        }
    }
    return field;
}

}  // namespace

// One function from the press to its end, so that the session goes down to each step once:
// the snapshot, then the start's or the stop's steps in their order, then the box of what
// could not be read. Everything after a step reads the session afresh: a press handled
// during the yield of a start has run a whole stop by the time the outer call goes on.
void ToggleMonitoring(Session& session, const Options& options, const Paths& paths,
                      const std::string& patternText, Services& services,
                      const std::function<void()>& starting) {
    session.notice = Notice::None;
    session.busy = true;
    services.pointer.SetHourglass(true);

    // Only trailing blanks go: a leading blank is part of what was typed, and a host name
    // may begin with one.
    session.pattern = text::Lower(text::TrimRight(patternText));
    bool refused = false;
    const std::optional<PatternField> tree = TreeFieldOf(session, services, refused);
    if (refused) {
        session.busy = false;
        services.pointer.SetHourglass(false);
        return;
    }
    session.tree = tree.has_value();
    if (tree && session.idle && session.pattern.size() > kHistoryRoom) {
        services.messageBox.Show(TT().longField, mb::kOk);
    }
    // Split where the search itself splits the pattern, so that the deletion question names
    // the file that is deleted; a bare drive ("a:*.ini") keeps its "a:", so that what is done
    // later with a listed name stays on that drive.
    session.dirPart =
        tree ? tree->directoryPart : std::string(FileSystem::DirectoryPartOf(session.pattern));

    // The last stop's snapshot goes before the next one is read, so that two are never
    // held besides the start snapshot.
    session.working = Snapshot{};
    PressProgress progress(session, services);
    session.excluded.clear();
    session.excludes.clear();
    if (tree) {
        session.working =
            TreeSnapshot(*tree, paths, services, progress, session.excluded, session.excludes);
    } else {
        session.working = TakeSnapshot(services.fs, session.pattern, session.dirPart,
                                       [&progress](std::size_t files) { progress.Read(files); });
    }
    // The sort that ends the snapshot reads nothing and ticks nothing: the window is painted
    // once more, when due, before the listing or the report is built.
    progress.Read(session.working.entries.size());
    progress.Done();
    session.skipped = session.working.skipped;
    const Snapshot& found = session.working;
    // A stop that read the whole directory and found nothing has seen every file go: it
    // ends the run like any other stop. Only a stop that could not read the directory
    // leaves the run going, since nothing it did not see may be reported deleted.
    const bool stopsWithAllGone = !session.idle && found.complete;
    if (found.empty() && !stopsWithAllGone) {
        // Neither starts nor ends a run; the rows stay, hidden.
        session.notice = Notice::NoFiles;
        if (!session.idle) {
            services.messageBox.Show(CannotStopMessage(session, T()), mb::kOk + mb::kIconExclamation);
        } else if (found.started && !found.complete) {
            session.skipped.push_back(ReadFailure(session.pattern, found.failure));
        }
    } else {
        if (!found.complete) session.skipped.push_back(ReadFailure(session.pattern, found.failure));
        session.rows.clear();
        session.wineStampRows.clear();
        if (session.idle) {
            if (starting) starting();
            KeepSnapshot(session.working, session.start, session.rows);
            session.idle = false;
            session.startSeconds = services.clock.Now();
            session.startTime = RunTimeText(session.startSeconds);
            BackupSystemFiles(session, options, paths, services);
            KeepRunInStore(session, options, paths, services, progress);
            // Every change of the start is complete before pending events run.
            services.yield.DoEvents();
        } else {
            const ContentCheck contentDiffers =
                StoredContentCheck(session, options, paths, services);
            const std::size_t read = session.working.entries.size();
            CompareSnapshots(session.working, session.start, session.rows, contentDiffers,
                             [&progress, read] { progress.Read(read); });
            progress.Done();
            if (session.rows.empty()) session.notice = Notice::NoChanges;
            session.idle = true;
            TagWineStampRows(session, paths, services);
            session.stopSeconds = services.clock.Now();
            session.stopTime = RunTimeText(session.stopSeconds);
            if (!session.closing) CheckSystemFiles(session, paths, services);
            if (options.logAtStop) AppendLogEntry(session, paths, services);
            // Only now has the stop done all it has to: a program ended while a start-up file is
            // still asked about, or before the log entry is written, leaves the run to be resumed
            // rather than lost.
            MarkRunStopped(session, paths, services, progress);
        }
    }
    session.busy = false;
    services.pointer.SetHourglass(false);
    ReportSkippedEntries(session, services);
}

std::string CannotStopMessage(const Session& session, const Texts& texts) {
    return texts.cannotStop + "\n" + session.pattern + "\n" + session.working.failure;
}

}  // namespace tolmi
