/*
 * Shows a run from a history in the main list and puts the session's own rows back afterwards.
 * ShowHistoryRun opens the run through OpenKeptRun, moves the session's rows and times into
 * model.shown and writes the kept report over the session; LeaveKeptRun reverses that swap. While
 * a kept run is shown, session.rows and session.stopTime belong to it, so the own values must be
 * read from model.shown. ShownReportOf gathers the report on show for export and prefers the
 * history's copies to the files as they are now.
 */
#include "app/KeptRunCommands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "app/HistoryTexts.h"
#include "platform/HostCompressedFiles.h"
#include "store/RunStoreSteps.h"
#include "store/StoreMessages.h"

namespace tolmi {

std::unique_ptr<RunHistory> HistoryFrom(HistorySource source, const MainWindowModel& model,
                                        StoreServices& services,
                                        std::shared_ptr<CompressedFiles>& files) {
    if (source == HistorySource::System) {
        // A reader the caller already holds is used again; a new one is made only for a null
        // pointer.
        if (!files) files = std::make_shared<HostCompressedFiles>();
        return std::make_unique<RunHistory>(*files, model.shown.systemStoreDir);
    }
    std::optional<RunHistory> own = HistoryOf(model.session, model.paths, services);
    if (!own) return nullptr;
    return std::make_unique<RunHistory>(std::move(*own));
}

std::shared_ptr<KeptRun> OpenKeptRun(HistorySource source, const MainWindowModel& model,
                                     StoreServices& services, std::uint32_t number, std::string* why) {
    auto kept = std::make_shared<KeptRun>();
    kept->systemStore = source == HistorySource::System;
    // The file reader is stored in the KeptRun itself, so whoever holds the run also holds what
    // its history reads through.
    kept->history = HistoryFrom(source, model, services, kept->ownFiles);
    if (!kept->history) {
        if (why) *why = HT().historyUnreadable;
        return nullptr;
    }
    kept->opened = kept->history->Open(number);
    if (!kept->opened.ok()) {
        if (why) *why = store_messages::HistoryRunProblem(kept->opened.run);
        return nullptr;
    }
    return kept;
}

void LookAtSystemStore(MainWindowModel& model) {
    const std::string& dir = model.shown.systemStoreDir;
    struct stat st {};
    // Listing a directory needs read permission and reaching the files in it needs search
    // permission, so both are asked for. A path that is missing or is no directory fails before
    // access is called.
    model.shown.systemStoreReadable = ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
                                      ::access(dir.c_str(), R_OK | X_OK) == 0;
}

namespace {

// A row's time to the second, as the list shows it, also before 1970.
std::int64_t Seconds(std::int64_t ns) {
    constexpr std::int64_t kPerSecond = 1'000'000'000;
    // Division truncates toward zero, so negative times are rounded down by hand: -1 ns gives -1,
    // not 0, and -1'500'000'000 ns gives -2.
    return ns >= 0 ? ns / kPerSecond : -((-ns + kPerSecond - 1) / kPerSecond);
}

// The session's own last stopped run stands in the list, or is put aside behind a kept one.
bool OwnReportShown(const MainWindowModel& model) {
    const Session& session = model.session;
    // With a kept run in the list, session.stopTime is that run's, so the session's own is taken
    // from where ShowHistoryRun put it.
    const std::string& stopTime = model.shown.Kept() ? model.shown.ownStopTime : session.stopTime;
    return session.idle && !session.busy && !stopTime.empty();
}

void SetKeptRows(Session& session, const RunReport& report) {
    StatusRows rows;
    for (const ReportRow& row : report.rows) {
        rows.Append(row.kind, 0, row.name, Seconds(row.mtimeNs), row.hostPath);
        // Mark takes an index, and the row just appended is the last one.
        if (row.done) rows.Mark(rows.size() - 1);
    }
    session.rows = std::move(rows);
    session.notice = report.rows.empty() ? Notice::NoChanges : Notice::None;
    session.startTime = report.startTime;
    session.stopTime = report.stopTime;
    // These describe the session's own rows, and left in place they would be applied to the kept
    // ones. LeaveKeptRun brings the own ones back.
    session.wineStampRows.clear();
    session.excluded.clear();
}

// Whether run `number` of the own history is the run store's last stopped run, which a
// window started since has not taken as its own: the run a restart leaves behind.
bool IsStoresStoppedRun(const MainWindowModel& model, StoreServices& services,
                        std::uint32_t number) {
    const RunStore* store = services.store;
    if (store == nullptr || !store->HasRun() || model.session.store.withheld) return false;
    const RunManifest& last = store->Manifest();
    if (last.state != RunState::Stopped) return false;
    std::optional<RunHistory> history = HistoryOf(model.session, model.paths, services);
    if (!history) return false;
    const HistoryIndex index = history->List();
    // The newest whole run alone: an older one was replaced in the store long since.
    auto newest = std::find_if(index.runs.begin(), index.runs.end(),
                               [](const HistoryRun& run) { return !run.damaged; });
    // Being the newest number does not prove it is the same run, so both start values, the stop
    // time and the pattern must also agree with the manifest.
    return newest != index.runs.end() && newest->number == number &&
           newest->startSeconds == last.startSeconds && newest->startTime == last.startTime &&
           newest->stopTime == last.stopTime && newest->field == last.pattern;
}

}  // namespace

bool IsOwnRun(const MainWindowModel& model, std::uint32_t number) {
    // Zero means the session's run has no number in the history, so it never matches, even when
    // both sides are zero.
    return number != 0 && number == model.session.store.historyNumber && OwnReportShown(model);
}

void LeaveKeptRun(MainWindowModel& model) {
    ShownRun& shown = model.shown;
    // Without this return, a call with no kept run would overwrite the session's rows with the
    // put-aside ones, which are emptied below.
    if (!shown.Kept()) return;
    Session& session = model.session;
    session.rows = std::move(shown.ownRows);
    session.notice = shown.ownNotice;
    session.startTime = std::move(shown.ownStartTime);
    session.stopTime = std::move(shown.ownStopTime);
    session.wineStampRows = std::move(shown.ownWineStampRows);
    session.excluded = std::move(shown.ownExcluded);
    shown.ownRows = StatusRows();
    shown.kept.reset();
}

bool ShowHistoryRun(MainWindowModel& model, StoreServices& services, HistorySource source,
                    std::uint32_t number) {
    Session& session = model.session;
    // A run under way, or a press still being handled, is using the session's rows, so they cannot
    // be swapped out now.
    if (!session.idle || session.busy) return false;
    if (source == HistorySource::Own && IsOwnRun(model, number)) {
        LeaveKeptRun(model);
        return true;
    }
    // After a restart the newest run is still the store's last one: taken back as the
    // session's own, as the command line takes it, so that it keeps its undo.
    if (source == HistorySource::Own && IsStoresStoppedRun(model, services, number)) {
        // The own rows go back first, so that TakeStoppedRun works on the session's own state. If
        // it does not take the run, the code goes on and opens it as a kept one.
        LeaveKeptRun(model);
        if (TakeStoppedRun(session, model.paths, services) == OpenRunTake::Taken) {
            // From here on IsOwnRun recognises the run, and choosing it again takes the short way
            // above.
            session.store.historyNumber = number;
            return true;
        }
    }
    std::string why;
    // The run is opened before the session's rows are put aside, so a failure returns with them
    // still in place.
    std::shared_ptr<KeptRun> kept = OpenKeptRun(source, model, services, number, &why);
    if (!kept) {
        services.messageBox.Show(HT().runDamaged + "\n" + why, mb::kOk + mb::kIconExclamation);
        return false;
    }
    ShownRun& shown = model.shown;
    // Going from one kept run straight to another must not save again: the session then holds the
    // first kept run's rows, and they would replace the own ones.
    if (!shown.Kept()) {
        shown.ownRows = std::move(session.rows);
        shown.ownNotice = session.notice;
        shown.ownStartTime = session.startTime;
        shown.ownStopTime = session.stopTime;
        shown.ownWineStampRows = std::move(session.wineStampRows);
        shown.ownExcluded = std::move(session.excluded);
    }
    SetKeptRows(session, kept->opened.report);
    shown.kept = std::move(kept);
    return true;
}

bool HasReportToExport(const MainWindowModel& model) {
    if (model.shown.Kept()) return !model.session.busy;
    const Session& session = model.session;
    // A start that finds no files leaves the session idle with the earlier stop time still set, so
    // the notice is what tells that the old report is hidden.
    if (!OwnReportShown(model) || session.notice == Notice::NoFiles) return false;
    // No rows at all is still a report, of a run without changes; a first row of kind Listing
    // means a start's listing instead.
    return session.rows.empty() || session.rows.Kind(0) != RowKind::Listing;
}

std::optional<ShownReport> ShownReportOf(const MainWindowModel& model, StoreServices& services) {
    if (!HasReportToExport(model)) return std::nullopt;
    ShownReport shown;
    std::shared_ptr<const KeptRun> kept = model.shown.kept;
    // The session's own run as the history kept it: its copies at the stop, never the files
    // as they are now.
    if (!kept && model.session.store.historyNumber != 0) {
        // No reason is asked for, because a run that does not open is not reported: kept stays
        // null and the report is built from the session below.
        kept = OpenKeptRun(HistorySource::Own, model, services, model.session.store.historyNumber,
                           nullptr);
    }
    if (kept) {
        shown.report = kept->opened.report;
        shown.contents = kept->Contents();
        // Moved last, as the two lines above read through it. Sharing ownership lets the export go
        // on after LeaveKeptRun has dropped the model's pointer.
        shown.keptAlive = std::move(kept);
        return shown;
    }
    shown.report = ReportOf(model.session);
    shown.contents = StoredRowContents(model.session, model.paths, services);
    return shown;
}

}  // namespace tolmi
