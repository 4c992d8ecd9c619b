#include "app/WindowView.h"

#include <cstddef>
#include <utility>
#include <variant>

#include "app/InstallerView.h"
#include "app/HistoryTexts.h"
#include "app/KeptRunCommands.h"
#include "monitor/Texts.h"
#include "platform/Text.h"
#include "tree/PatternField.h"

namespace tolmi {

namespace {

// The rows stand in the window: no notice has taken their place.
bool ListShown(const Session& session) {
    return session.notice == Notice::None;
}

// The rows as a finished press left them, to be acted on.
bool RowsToActOn(const Session& session) {
    return !session.busy && ListShown(session);
}

bool SelectedAddedRow(const MainWindowModel& model) {
    const int selected = SelectedRow(model);
    if (selected < 0) return false;
    const StatusRows& rows = model.session.rows;
    const auto i = static_cast<std::size_t>(selected);
    return rows.Kind(i) == RowKind::Added && !rows.Marked(i);
}

// Only a report offers undo; a listing, however long, is never walked for it.
bool AnyRowToUndo(const Session& session) {
    if (!session.idle || !session.store.holdsRun) return false;
    const StatusRows& rows = session.rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows.Kind(i) != RowKind::Listing && !rows.Marked(i)) return true;
    }
    return false;
}

std::string MessageOf(const Session& session) {
    const Texts& t = T();
    switch (session.progress) {
        case Progress::Reading:
            return t.readingFiles + std::to_string(session.filesRead);
        case Progress::Saving:
            return t.savingRun;
        case Progress::Flushing:
            return t.flushingRun;
        case Progress::None:
            break;
    }
    switch (session.notice) {
        case Notice::NoFiles:
            return t.noFiles;
        case Notice::NoChanges:
            return t.noChanges;
        case Notice::None:
            break;
    }
    return {};
}

// Where a pattern that found nothing was looked for on this host: the drive table may
// lead its drive elsewhere than the user thinks.
std::string LookedIn(const Session& session) {
    if (session.notice != Notice::NoFiles) return {};
    const Texts& t = T();
    const Snapshot& found = session.working;
    if (!found.hostDir.empty()) return t.lookedIn + text::FromUtf8(found.hostDir);
    return t.lookedInNowhere + found.failure;
}

// How many files the excludes of the last tree walk took out, and how many directories
// they kept it from reading.
std::string ExcludedNotice(const Session& session) {
    if (!session.tree) return {};
    std::size_t files = 0, directories = 0;
    for (const ExcludedEntry& e : session.excluded) {
        // A trail byte 0x5C ends many a file name; only a real separator ends a directory's.
        ++(text::EndsInSeparator(e.name) ? directories : files);
    }
    if (files == 0 && directories == 0) return {};
    const Texts& t = T();
    std::string notice = t.excludedCount + std::to_string(files) + t.countSuffix;
    if (directories != 0) notice += t.excludedDirs + std::to_string(directories) + t.countSuffix;
    return notice;
}

// The files the run holds no copy of because each is over the per-file limit: told from
// the start on, before a stop meets one of them.
std::string CopyLimitNotice(const Session& session) {
    if (!session.store.holdsRun || session.store.overFileLimit == 0) return {};
    return std::to_string(session.store.overFileLimit) + T().overCopyLimit;
}

// How many registry keys the last run changed, once it has stopped.
std::string RegistryNotice(const Session& session) {
    const RegistryWatch& registry = session.registry;
    if (!session.idle || !registry.compared) return {};
    const Texts& t = T();
    std::string notice = t.registryChangedKeys + std::to_string(registry.changedKeys) + t.registryKeysSuffix;
    if (registry.problems != 0) notice += t.registryNotCompared + std::to_string(registry.problems) + t.countSuffix;
    return notice;
}

// A calibration proposes excludes, which only a tree field has: a field that does not parse
// is left to its box when used.
bool CanCalibrate(const MainWindowModel& model) {
    const Session& session = model.session;
    const std::string field = text::Lower(text::TrimRight(model.input.patternText));
    if (!session.idle || session.busy || field.empty()) return false;
    auto parsed = PatternField::Parse(field);
    const PatternField* tree = std::get_if<PatternField>(&parsed);
    return tree == nullptr || tree->tree;
}

// The notices of the status line, in the order they are shown; each is one rule here.
std::vector<std::string> StatusNotices(const MainWindowModel& model) {
    std::vector<std::string> notices;
    if (std::string looked = LookedIn(model.session); !looked.empty()) {
        notices.push_back(std::move(looked));
    }
    if (std::string excluded = ExcludedNotice(model.session); !excluded.empty()) {
        notices.push_back(std::move(excluded));
    }
    if (std::string overLimit = CopyLimitNotice(model.session); !overLimit.empty()) {
        notices.push_back(std::move(overLimit));
    }
    if (std::string registry = RegistryNotice(model.session); !registry.empty()) {
        notices.push_back(std::move(registry));
    }
    for (std::string& installer : InstallerNotices(model)) notices.push_back(std::move(installer));
    if (model.shown.Kept()) notices.push_back(HT().shownKeptRun + model.session.startTime);
    return notices;
}

std::string StatusLineOf(const std::vector<std::string>& notices) {
    std::string line;
    for (const std::string& notice : notices) {
        if (!line.empty()) line += T().noticeSeparator;
        line += notice;
    }
    return line;
}

}  // namespace

int SelectedRow(const MainWindowModel& model) {
    const Input& input = model.input;
    const StatusRows& rows = model.session.rows;
    if (input.selectedRow < 0 || static_cast<std::size_t>(input.selectedRow) >= rows.size() ||
        input.selectedRows != rows.RowsGeneration()) {
        return -1;
    }
    return input.selectedRow;
}

bool& TickedOption(Options& options, Tick tick) {
    switch (tick) {
        case Tick::Icon:
            return options.minimizeWhileRunning;
        case Tick::Log:
            return options.logAtStop;
        case Tick::BkupConfig:
            return options.backup[0];
        case Tick::BkupAutoexec:
            return options.backup[1];
        case Tick::BkupWinIni:
            return options.backup[2];
        case Tick::BkupSystemIni:
            return options.backup[3];
        case Tick::KeepCopies:
            return options.keepCopies;
        case Tick::WatchRegistry:
            return options.watchRegistry;
        case Tick::CompareContent:
            break;
    }
    return options.compareContent;
}

bool TickedOption(const Options& options, Tick tick) {
    Options copy = options;
    return TickedOption(copy, tick);
}

WindowView ViewOf(const MainWindowModel& model) {
    const Session& session = model.session;
    const Texts& t = T();
    WindowView view;

    view.title = session.idle ? t.title : t.titleRunning + session.pattern;
    view.imgOnOff = session.idle ? Picture::Idle : Picture::Monitoring;
    view.icon = view.imgOnOff;
    view.imgOnOffState = session.idle ? t.imgOnOffIdle : t.imgOnOffMonitoring;
    view.windowState = model.frame.windowState;

    // The pattern is locked while it is watched.
    view.lblFileEnabled = session.idle;
    view.cboSchDirEnabled = session.idle;
    view.cboSchDirText = model.input.patternText;
    view.cboSchDirItems = model.input.patterns;

    // The first caption invites to watch; once a run has stopped, to start the next one.
    view.cmdOnOffCaption = !session.idle              ? t.cmdStop
                           : session.stopTime.empty() ? t.cmdWatch
                                                      : t.cmdStart;
    view.cmdOnOffEnabled = !text::TrimRight(model.input.patternText).empty();
    // A kept run is read: its rows show, nothing acts on their files.
    view.cmdDelEnabled = RowsToActOn(session) && SelectedAddedRow(model) && !model.shown.Kept();

    view.lstStatusVisible = ListShown(session);
    view.lstStatusSelected = SelectedRow(model);
    // A progress shows over the rows; a notice in their place.
    view.lblMessageCaption = MessageOf(session);
    view.lblMessageVisible = session.progress != Progress::None || !ListShown(session);
    view.lblMessageToolTip = LookedIn(session);

    view.statusLine = StatusLineOf(StatusNotices(model));
    view.statusLineFirstUseLink = session.notice == Notice::NoFiles;

    // Only the first copy touches the start-up files and keeps a run's copies.
    for (Tick tick : kTicks) {
        MenuItemView& item = view.ticks[static_cast<std::size_t>(tick)];
        item.checked = TickedOption(model.options, tick);
        item.enabled = model.paths.FirstCopy() || tick == Tick::Icon || tick == Tick::Log;
    }
    view.mnuClip.enabled = RowsToActOn(session) && session.idle && !session.rows.empty();
    view.mnuUndoAll.enabled = RowsToActOn(session) && AnyRowToUndo(session) && !model.shown.Kept();
    view.mnuSuspend.enabled = !session.idle && session.store.holdsRun && session.store.runSaved;
    view.mnuExcluded.enabled = session.tree && !session.excluded.empty() && !session.busy;
    view.mnuRegistry.enabled = session.idle && !session.busy && session.registry.compared &&
                               session.registry.changedKeys != 0;
    view.mnuRunInstaller.enabled = RunInstallerEnabled(model);
    view.cmdStopWaitingVisible = InstallerWaitShown(model);
    view.mnuCalibrate.enabled = CanCalibrate(model);
    // The kept runs: the first copy's history, the report shown, the hook's store once it
    // can be read.
    view.mnuHistory.enabled = model.paths.FirstCopy() && !session.store.withheld && !session.busy;
    view.mnuExport.enabled = HasReportToExport(model);
    view.mnuSystemHistory.enabled = model.shown.systemStoreReadable && !session.busy;
    view.language = model.language.shown;
    view.mnuJapanese.checked = view.language == Language::Japanese;
    view.mnuEnglish.checked = view.language == Language::English;
    return view;
}

}  // namespace tolmi
