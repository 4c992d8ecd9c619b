#include "cli/CommandLineTool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStandardPaths>
#include <QString>
#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/Environment.h"
#include "app/MainWindowModel.h"
#include "app/MonitoringRun.h"
#include "app/RunAndWatch.h"
#include "app/Settings.h"
#include "app/WindowCommands.h"
#include "cli/CliTexts.h"
#include "cli/EnglishMessages.h"
#include "cli/TerminalServices.h"
#include "monitor/ComparisonExport.h"
#include "monitor/FieldSnapshot.h"
#include "monitor/JsonWriter.h"
#include "monitor/PressProgress.h"
#include "monitor/ReportComparison.h"
#include "monitor/ReportJson.h"
#include "monitor/ReportText.h"
#include "monitor/RunReport.h"
#include "monitor/SystemFiles.h"
#include "monitor/Snapshot.h"
#include "platform/ContentHash.h"
#include "platform/DriveTable.h"
#include "platform/ErrorText.h"
#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "platform/HostLauncher.h"
#include "platform/HostProgramRunner.h"
#include "platform/HostWineServer.h"
#include "platform/Profile.h"
#include "platform/ProgramFacts.h"
#include "platform/ReplaceFile.h"
#include "platform/SystemJournal.h"
#include "platform/Text.h"
#include "platform/TimeText.h"
#include "store/ReportHtml.h"
#include "store/RunContents.h"
#include "store/RunHistory.h"
#include "store/RunStore.h"
#include "store/RunStoreSteps.h"
#include "store/RunUndo.h"
#include "store/StoreMessages.h"
#include "store/StoreServices.h"
#include "store/UnifiedDiff.h"
#include "tree/PatternField.h"
#include "tree/TreeWalk.h"

namespace tolmi {

namespace {

using namespace cli_status;

// The report of the last stop kept beside the run store: what `show last` prints, as long
// as the store's run is still the one it was made of.
constexpr const char* kReportKey = "last-report.key";
constexpr const char* kReportLog = "last-report.log";
constexpr const char* kReportJson = "last-report.json";

bool Write(std::FILE* to, std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), to) == bytes.size() && std::fflush(to) == 0;
}

std::optional<std::string> ReadHostFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    if (n < 0) return std::nullopt;
    return bytes;
}

// Replaces the file in one step without waiting for the disk: the caller puts it there.
bool ReplaceHostFile(const std::string& path, const std::string& bytes) {
    ReplaceFile file(path);
    if (!file.opened()) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(file.fd(), bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    ::fchmod(file.fd(), 0644);
    return file.CommitLater();
}

// A command named without a directory is looked for along PATH, as a shell looks for it.
std::string FoundOnPath(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const QString found = QStandardPaths::findExecutable(QString::fromStdString(program));
    return found.isEmpty() ? program : found.toStdString();
}

// The commands that start or stop a run: they copy the start-up files at the start and
// compare them at the stop. The others read the store or the history alone.
bool TouchesStartupFiles(CliCommand command) {
    return command == CliCommand::Start || command == CliCommand::Stop ||
           command == CliCommand::Run;
}

// The key names the run and the checksums of both reports, so that a report is shown only
// whole and only for its own run, whichever of the files a crash of the machine cut short.
std::string ReportKey(const RunManifest& run, const std::string& log, const std::string& json) {
    return std::to_string(run.startSeconds) + "\n" + run.startTime + "\n" + run.stopTime + "\n" +
           ContentHash::ToHex(ContentHash::Of(log)) + "\n" + ContentHash::ToHex(ContentHash::Of(json)) +
           "\n";
}

// Everything one command works with, set up as the window sets itself up.
class Command {
  public:
    Command(const CliRequest& request, std::FILE* out, std::FILE* err)
        : r_(request), out_(out), err_(err), box_(err), progress_(err, clock_) {}

    int Do();

  private:
    int Say(int status, const std::string& cp932) {
        progress_.Clear();
        Write(err_, EnglishMessages::Get().Lines(cp932));
        return status;
    }
    int Start();
    int Stop();
    int Status();
    int RunProgram();
    int List();
    int ShowLast();
    int Diff();
    int Undo();
    int Runs();
    int Show();
    int Compare();
    int Export();

    // The history of this store, and one of its runs as the command names it; a run that
    // cannot be opened has been told, with the status returned.
    RunHistory History();
    std::variant<HistoryOpen, int> OpenRun(const RunHistory& history, const std::string& word);
    std::variant<std::uint32_t, int> NumberOf(const RunHistory& history, const std::string& word);
    int DamagedRun(const RunHistory& history, const HistoryRun& run);
    // A comparison written out; its exit status.
    int Compared(const ReportComparison& c, const std::string& bytes);
    int Compared(const ReportComparison& c, bool written);
    // The report of the run just stopped: the history's, with its full times, when it has it.
    RunReport StoppedReport();

    std::optional<int> PrepareField();
    int TakeTrouble(OpenRunTake take, const StoreLoad& load, bool forStop);
    int StopAndReport(int status);
    // Whether the store recorded the stop just made: the run it holds is the stopped one.
    bool StopRecorded() const {
        return store_->HasRun() && store_->Manifest().state == RunState::Stopped;
    }
    int Print(const RunReport& report, const std::string& extraJson = {});
    int ChangeMask(const RunReport& report) const;
    void KeepReport(const RunReport& report);
    void Journal(const RunReport& report);
    std::optional<std::size_t> RowNamed(const std::string& nameUtf8) const;

    const CliRequest& r_;
    std::FILE* out_;
    std::FILE* err_;
    SystemClock clock_;
    TerminalMessageBox box_;
    TerminalProgress progress_;
    NoClipboard clipboard_;
    NoHelpViewer help_;
    NoMousePointer pointer_;
    std::optional<FileSystem> fs_;
    std::optional<Profile> profile_;
    std::optional<HostLauncher> launcher_;
    std::optional<StoreServices> services_;
    HostCompressedFiles compressed_;
    std::optional<RunStore> store_;
    HostProgramRunner wineRunner_;
    HostWineServer wineServer_{wineRunner_};
    std::string storeRoot_;
    MainWindowModel model_;
    std::string field_;
};

int Command::Do() {
    std::string drivesProblem;
    fs_.emplace(DriveTable::FromEnvironment(&drivesProblem));
    if (!drivesProblem.empty()) Write(err_, drivesProblem + "\n");
    profile_.emplace(*fs_);
    launcher_.emplace(*fs_);

    // With a store of its own (the package manager's) nothing is made in the user's
    // directory: the settings are read from it when they are there.
    const std::string hostProgramDir =
        r_.store ? ProgramFacts::UserDataDirectory()
                 : ProgramFacts::HostProgramDirectory(ProgramFacts::ExecutableDirectory());
    const std::string programDir = ProgramFacts::ProgramDirectory(fs_->Drives(), hostProgramDir);
    fs_->SetProgramDirectory(programDir, hostProgramDir);

    // The window's load step without the window: its settings are read, never written.
    MainWindowModel& m = model_;
    m.paths.instanceCount = 1;
    FormProgramDirectory(m, programDir);
    ReadOptionSettings(m, *profile_);
    FindWindowsDirectory(m, *fs_);
    ReadBackupSettings(m, *profile_);
    // Finding the boot drive looks into the drives' roots, a long read of a root that holds
    // many files: only the commands that copy or check the start-up files look.
    if (TouchesStartupFiles(r_.command)) ResolveSystemFiles(m, *fs_);
    ReadStoreSettings(m, *profile_);
    ReadEditorCommand(m, *profile_);
    ReadLogFileName(m, *profile_);
    LoadPatternList(m, *profile_);
    m.session.store.owner = r_.byHook ? RunOwner::Hook : RunOwner::CommandLine;
    m.session.closing = true;  // nothing is asked about the start-up files
    m.options.logAtStop = r_.log;
    if (!r_.sysfiles) m.options.backup = {};

    storeRoot_ = r_.store ? *r_.store : hostProgramDir;
    struct stat st {};
    if (::stat(storeRoot_.c_str(), &st) != 0) {
        return Say(kIoError, CT().damaged + text::FromUtf8(storeRoot_) + ": " + ErrorText(errno));
    }
    if (!S_ISDIR(st.st_mode)) return Say(kIoError, CT().damaged + text::FromUtf8(storeRoot_) + ": " + ErrorText(ENOTDIR));
    // The store's records are as readable as its directory: the package manager's store
    // (0755, root's) is every user's to read; a user's own (0700) stays theirs alone.
    compressed_.ShareReadingLike(st.st_mode);
    store_.emplace(compressed_, storeRoot_);
    services_.emplace(StoreServices{
        {*fs_, *profile_, box_, clipboard_, help_, pointer_, progress_, *launcher_, clock_},
        &*store_});
    // A registry file of a Wine prefix is never put back while its wineserver runs.
    services_->wineServer = &wineServer_;
    progress_.Watch(&m.session);

    int status = kUsage;
    switch (r_.command) {
        case CliCommand::Start: status = Start(); break;
        case CliCommand::Stop: status = Stop(); break;
        case CliCommand::Status: status = Status(); break;
        case CliCommand::Run: status = RunProgram(); break;
        case CliCommand::Ls: status = List(); break;
        case CliCommand::ShowLast: status = ShowLast(); break;
        case CliCommand::Diff: status = Diff(); break;
        case CliCommand::Undo: status = Undo(); break;
        case CliCommand::Runs: status = Runs(); break;
        case CliCommand::Show: status = Show(); break;
        case CliCommand::Compare: status = Compare(); break;
        case CliCommand::Export: status = Export(); break;
        case CliCommand::Help:
        case CliCommand::Version: break;
    }
    // The store puts its files on the disk in the background: the command is done only once
    // they are there, and says so when they could not be.
    const FileOutcome flushed = store_->Finish();
    if (!flushed.ok() && status < kUsage) {
        status = Say(kIoError, CT().notSaved + store_messages::DirectoryShown(*store_) + "\n" +
                                   store_messages::Outcome(flushed));
    }
    return status;
}

// The field of -p, else the one the window would list first; one that does not parse is a
// usage error, told as the window's bad-input box tells it.
std::optional<int> Command::PrepareField() {
    field_ = r_.field ? text::FromUtf8(*r_.field)
                      : (model_.input.patterns.empty() ? std::string() : model_.input.patterns.front());
    auto parsed = PatternField::Parse(field_);
    if (const PatternError* e = std::get_if<PatternError>(&parsed))
        return Say(kUsage, CT().badField + field_ + "\n" + e->Text());
    return std::nullopt;
}

int Command::TakeTrouble(OpenRunTake take, const StoreLoad& load, bool forStop) {
    const std::string where = store_messages::DirectoryShown(*store_);
    switch (take) {
        case OpenRunTake::Taken: return 0;
        case OpenRunTake::None: return Say(kNoRun, forStop ? CT().noOpenRun : CT().noStoppedRun);
        // Another command holds the store for its start, stop or undo.
        case OpenRunTake::InUse: return Say(kNoRun, CT().storeBusy + where);
        case OpenRunTake::WindowOwned: return Say(kWindowOwned, CT().windowOwned);
        case OpenRunTake::OtherVersion: return Say(kOtherVersion, CT().otherVersion + where);
        case OpenRunTake::Damaged: return Say(kIoError, store_messages::Damaged(load, where));
        case OpenRunTake::Elsewhere: return Say(kIoError, CT().elsewhere + where);
    }
    return kIoError;
}

int Command::Start() {
    if (auto bad = PrepareField()) return *bad;
    Session& s = model_.session;
    // One open run per store: the claim keeps two starts apart, the load finds an open one.
    const StoreClaim claim = store_->Claim();
    const StoreLoad load = store_->Load(LoadFor::Replace);
    if (load.state == StoreState::Damaged && load.problem == ManifestProblem::NewerVersion)
        return Say(kOtherVersion, CT().otherVersion + store_messages::DirectoryShown(*store_));
    if (claim == StoreClaim::InUse) return Say(kNoRun, CT().storeBusy + store_messages::DirectoryShown(*store_));
    if (load.state == StoreState::Open) {
        const RunManifest& run = store_->Manifest();
        return Say(kNoRun, CT().runOpen + run.pattern + " " + run.startTime);
    }
    progress_.Begin();
    ToggleMonitoring(s, model_.options, model_.paths, field_, *services_);
    progress_.Clear();
    if (s.idle) return Say(kUnreadable, CT().noFiles + s.pattern);
    // The box has said why in the window's words; the last line says it in both languages.
    if (!s.store.runSaved)
        return Say(kIoError, CT().notSaved + store_messages::DirectoryShown(*store_));
    Write(out_, text::ToUtf8(CT().started + s.pattern + " " + s.startTime + " " +
                             std::to_string(s.start.entries.size()) + CT().files) + "\n");
    return 0;
}

int Command::ChangeMask(const RunReport& report) const {
    int mask = 0;
    for (const ReportRow& row : report.rows) {
        if (row.kind == RowKind::Added) mask |= 1;
        if (row.kind == RowKind::Deleted) mask |= 2;
        if (row.kind == RowKind::Updated) mask |= 4;
    }
    if (!report.sysfiles.empty()) mask |= 8;
    return mask;
}

int Command::Print(const RunReport& report, const std::string& extraJson) {
    std::string bytes;
    switch (r_.format) {
        case ReportFormat::Log: bytes = ReportLogText(report); break;
        // The parser lets only text, log and json reach a printed report.
        case ReportFormat::Html:
        case ReportFormat::Diff:
        case ReportFormat::Text: bytes = ReportPlainText(report); break;
        case ReportFormat::Json:
            bytes = ReportJson(report);
            if (!extraJson.empty() && bytes.size() >= 2)
                bytes = bytes.substr(0, bytes.size() - 2) + "," + extraJson + "}\n";
            break;
    }
    if (!Write(out_, bytes)) return Say(kIoError, CT().outputFailed);
    return 0;
}

void Command::KeepReport(const RunReport& report) {
    if (!store_->HasRun()) return;
    const std::string root = storeRoot_ + (storeRoot_.back() == '/' ? "" : "/");
    const std::string log = ReportLogText(report);
    const std::string json = ReportJson(report);
    // The key goes last: a report without its key, or with another run's, is never shown.
    // The three reach the disk with the stop, in the store's background work.
    if (!ReplaceHostFile(root + kReportLog, log) || !ReplaceHostFile(root + kReportJson, json) ||
        !ReplaceHostFile(root + kReportKey, ReportKey(store_->Manifest(), log, json))) {
        Write(err_, EnglishMessages::Get().Lines(CT().notSaved + text::FromUtf8(root) + ": " +
                                                 ErrorText(errno)));
    } else {
        store_->PutOnDiskLater({root + kReportLog, root + kReportJson, root + kReportKey});
    }
}

// --journal: one structured entry for the stop, for the tools that gather journals.
void Command::Journal(const RunReport& report) {
    if (!r_.journal) return;
    JournalChanges changes;
    changes.field = report.field;
    for (const ReportRow& row : report.rows) {
        if (row.kind == RowKind::Added) ++changes.added;
        if (row.kind == RowKind::Deleted) ++changes.deleted;
        if (row.kind == RowKind::Updated) ++changes.updated;
    }
    changes.run = text::FromUtf8(storeRoot_) + " " + report.startTime;
    const CliTexts& t = CT();
    changes.message = t.journalPrefix + std::to_string(report.rows.size()) + t.journalChanges +
                      std::to_string(changes.added) + t.journalDeleted +
                      std::to_string(changes.deleted) + t.journalUpdated +
                      std::to_string(changes.updated) + t.journalField + report.field;
    const JournalOutcome sent = SystemJournal().Send(changes);
    if (!sent.sent) Write(err_, EnglishMessages::Get().Lines(t.journalNotSent + sent.note));
}

// The stop of the session's open run, then its report.
int Command::StopAndReport(int status) {
    Session& s = model_.session;
    if (r_.log) fs_->FinishInterruptedAppend(model_.paths.logFilePath);
    progress_.Begin();
    ToggleMonitoring(s, model_.options, model_.paths, s.pattern, *services_);
    progress_.Clear();
    if (!s.idle) return Say(kUnreadable, CT().cannotRead + s.pattern);
    // A stop the disk refused leaves the run open and whole, to be stopped again.
    if (!StopRecorded())
        return Say(kIoError, CT().stopNotSaved + store_messages::DirectoryShown(*store_));
    RunReport report = StoppedReport();
    KeepReport(report);
    Journal(report);
    if (status != 0) return status;
    const int printed = Print(report);
    return printed != 0 ? printed : ChangeMask(report);
}

int Command::Stop() {
    StoreLoad load;
    const OpenRunTake take = TakeOpenRun(model_.session, model_.paths, *services_, &load);
    if (take != OpenRunTake::Taken) return TakeTrouble(take, load, true);
    return StopAndReport(0);
}

int Command::Status() {
    const StoreLoad load = store_->Load();
    if (load.state == StoreState::Damaged) {
        if (load.problem == ManifestProblem::NewerVersion)
            return Say(kOtherVersion, CT().otherVersion + store_messages::DirectoryShown(*store_));
        return Say(kIoError, store_messages::Damaged(load, store_messages::DirectoryShown(*store_)));
    }
    if (load.state != StoreState::Open) return Say(kNoRun, CT().noOpenRun);
    const RunManifest& run = store_->Manifest();
    const std::string owner = run.owner == RunOwner::Window        ? CT().ownerWindow
                              : run.owner == RunOwner::CommandLine ? CT().ownerCli
                                                                   : CT().ownerHook;
    const std::string line = owner + "\t" + run.pattern + "\t" + run.startTime + "\t" +
                             std::to_string(load.start.entries.size()) + "\n";
    return Write(out_, text::ToUtf8(line)) ? 0 : Say(kIoError, CT().outputFailed);
}

int Command::RunProgram() {
    if (auto bad = PrepareField()) return *bad;
    const StoreClaim claim = store_->Claim();
    const StoreLoad load = store_->Load(LoadFor::Replace);
    if (load.state == StoreState::Damaged && load.problem == ManifestProblem::NewerVersion)
        return Say(kOtherVersion, CT().otherVersion + store_messages::DirectoryShown(*store_));
    if (claim == StoreClaim::InUse) return Say(kNoRun, CT().storeBusy + store_messages::DirectoryShown(*store_));
    if (load.state == StoreState::Open)
        return Say(kNoRun, CT().runOpen + store_->Manifest().pattern);

    ProgramCommand command;
    command.program = FoundOnPath(r_.program.front());
    command.arguments.assign(r_.program.begin() + 1, r_.program.end());
    command.outputToStandardError = true;
    Settling settling;
    const std::string base = command.program.substr(command.program.rfind('/') + 1);
    const std::string settle = r_.settle ? *r_.settle : (base == "wine" ? "wine" : "0");
    if (settle == "wine") {
        settling.prefix = WinePrefix::FromEnvironment();
    } else {
        settling.time = std::chrono::seconds(std::stol(settle));
    }
    HostProgramRunner runner;
    HostWineServer wine(runner);
    RunAndWatch step(runner, wine);
    Session& s = model_.session;
    progress_.Begin();
    s.store.commandLine = r_.program;
    step.Start(s, model_.options, model_.paths, field_, *services_, command);
    progress_.Clear();
    const RunAndWatchOutcome& o = step.Outcome();
    if (o.stage == RunAndWatchOutcome::Stage::NotStarted) return Say(kUnreadable, CT().noFiles + s.pattern);
    int status = 0;
    if (o.stage == RunAndWatchOutcome::Stage::ProgramFailed) {
        Say(kIoError, CT().programFailed + o.programError);
        status = kIoError;
    } else {
        step.WaitForProgram();
        step.Settle(settling);
    }
    JsonWriter extra;
    extra.BeginObject();
    extra.Key("argv").BeginArray();
    for (const std::string& a : r_.program) extra.Utf8(a);
    extra.EndArray();
    extra.Key("exit");
    if (o.programEnd && o.programEnd->kind == ProgramEnd::Kind::Exited) extra.Number(o.programEnd->code);
    else extra.Null();
    extra.Key("signal");
    if (o.programEnd && o.programEnd->kind == ProgramEnd::Kind::Signalled) extra.Number(o.programEnd->code);
    else extra.Null();
    extra.EndObject();
    std::string member = extra.Text();
    member.pop_back();

    if (status == 0) {
        progress_.Begin();
        step.Stop(s, model_.options, model_.paths, *services_);
        progress_.Clear();
        if (step.Outcome().stage != RunAndWatchOutcome::Stage::Stopped)
            return Say(kUnreadable, CT().cannotRead + s.pattern);
        if (s.store.runSaved && !StopRecorded())
            return Say(kIoError, CT().stopNotSaved + store_messages::DirectoryShown(*store_));
    }
    RunReport report = StoppedReport();
    if (s.store.runSaved) KeepReport(report);
    Journal(report);
    const int printed = Print(report, "\"command\":" + member);
    if (printed != 0) return printed;
    return status != 0 ? status : ChangeMask(report);
}

int Command::List() {
    if (auto bad = PrepareField()) return *bad;
    // The field as a start reads it: the same parse, the same walk, the same excludes.
    const FieldSnapshot field(field_, true, *fs_);
    if (const PatternError* refusal = field.Refusal()) return Say(kUnreadable, refusal->Text());
    std::vector<ExcludedEntry> excluded;
    progress_.Begin();
    PressProgress press(model_.session, *services_);
    const Snapshot found = field.Read(
        *fs_, model_.paths.programDir, [&press](std::size_t files) { press.Read(files); },
        excluded);
    press.Done();
    progress_.Clear();
    // Its files, then each file or directory an exclude took out, with the exclude that did.
    std::string out;
    for (std::size_t i = found.entries.size(); i-- > 0;) {
        const SnapshotEntry& e = found.entries[i];
        out += text::ToUtf8(std::string(e.Name())) + "\t" + SnapshotTimeText(e.Mtime()) + "\n";
    }
    for (const ExcludedEntry& e : excluded)
        out += text::ToUtf8(e.name) + "\t" + text::ToUtf8(CT().excludedBy + e.rule) + "\n";
    for (const std::string& skipped : found.skipped) Write(err_, EnglishMessages::Get().Lines(skipped));
    if (!found.complete && !found.failure.empty())
        Write(err_, EnglishMessages::Get().Lines(found.failure));
    return Write(out_, out) ? 0 : Say(kIoError, CT().outputFailed);
}

int Command::ShowLast() {
    const StoreLoad load = store_->Load();
    if (load.state == StoreState::Damaged) {
        if (load.problem == ManifestProblem::NewerVersion)
            return Say(kOtherVersion, CT().otherVersion + store_messages::DirectoryShown(*store_));
        return Say(kIoError, store_messages::Damaged(load, store_messages::DirectoryShown(*store_)));
    }
    if (load.state != StoreState::Stopped) return Say(kNoRun, CT().noStoppedRun);
    const std::string root = storeRoot_ + (storeRoot_.back() == '/' ? "" : "/");
    // The report as the stop printed it, while it is still the store's run's.
    const std::optional<std::string> key = ReadHostFile(root + kReportKey);
    std::optional<std::string> log = key ? ReadHostFile(root + kReportLog) : std::nullopt;
    const std::optional<std::string> json = log ? ReadHostFile(root + kReportJson) : std::nullopt;
    if (json && *key == ReportKey(store_->Manifest(), *log, *json)) {
        std::string bytes = r_.format == ReportFormat::Json ? *json : std::move(*log);
        if (r_.format == ReportFormat::Text) bytes = Utf8Lines(bytes);
        return Write(out_, bytes) ? 0 : Say(kIoError, CT().outputFailed);
    }
    // A run the window stopped: its report formed again from the start kept and the files now.
    StoreLoad again;
    const OpenRunTake take = TakeStoppedRun(model_.session, model_.paths, *services_, &again);
    if (take != OpenRunTake::Taken) return TakeTrouble(take, again, false);
    return Print(ReportOf(model_.session));
}

std::optional<std::size_t> Command::RowNamed(const std::string& nameUtf8) const {
    const std::string name = text::Lower(text::FromUtf8(nameUtf8));
    const StatusRows& rows = model_.session.rows;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows.Name(i) == name) return i;
    return std::nullopt;
}

int Command::Diff() {
    StoreLoad load;
    const OpenRunTake take = TakeStoppedRun(model_.session, model_.paths, *services_, &load);
    if (take != OpenRunTake::Taken) return TakeTrouble(take, load, false);
    const std::optional<std::size_t> row = RowNamed(r_.name);
    if (!row) return Say(1, CT().noSuchRow + text::FromUtf8(r_.name));
    const RunReport report = ReportOf(model_.session);
    const RowContents contents = StoredRowContents(model_.session, model_.paths, *services_)(*row);
    if (!contents.before && !contents.after)
        return Say(kIoError, CT().diffUnavailable + text::FromUtf8(r_.name));
    const std::string diff = UnifiedFileDiff(report.RelativePath(report.rows[*row]),
                                             contents.before.value_or(""),
                                             contents.after.value_or(""));
    if (diff.empty()) return Say(1, CT().nothingToDo + text::FromUtf8(r_.name));
    return Write(out_, diff) ? 0 : Say(kIoError, CT().outputFailed);
}

int Command::Undo() {
    StoreLoad load;
    const OpenRunTake take = TakeStoppedRun(model_.session, model_.paths, *services_, &load);
    if (take != OpenRunTake::Taken) return TakeTrouble(take, load, false);
    Session& s = model_.session;
    // The command is the user's confirmation; a file changed again since the stop is put back
    // only as the window would after its second question, which the command also answers.
    box_.confirming = true;
    if (r_.all) {
        std::vector<std::size_t> todo;
        for (std::size_t i = 0; i < s.rows.size(); ++i) {
            const RowActions can = ActionsOf(s, model_.paths, *services_, i);
            if (can.undo || can.remove) todo.push_back(i);
        }
        if (todo.empty()) return Say(1, CT().nothingToDo + s.pattern);
        UndoRun(s, model_.paths, *services_);
        // Every row it could undo is marked done; one that is not failed, and the box said why.
        for (std::size_t i : todo)
            if (!s.rows.Marked(i)) return Say(kIoError, CT().undoFailed + s.rows.Name(i));
        return 0;
    }
    const std::optional<std::size_t> row = RowNamed(r_.name);
    if (!row) return Say(1, CT().noSuchRow + text::FromUtf8(r_.name));
    const RowActions can = ActionsOf(s, model_.paths, *services_, *row);
    if (can.undo) {
        if (UndoRow(s, model_.paths, *services_, *row)) return 0;
        return Say(kIoError, CT().undoFailed + s.rows.Name(*row));
    }
    if (can.remove) {
        SelectRow(model_, static_cast<int>(*row));
        DeleteAddedFile(model_, *services_);
        return s.rows.Marked(*row) ? 0 : Say(kIoError, CT().undoFailed + s.rows.Name(*row));
    }
    return Say(1, CT().nothingToDo + text::FromUtf8(r_.name));
}

RunReport Command::StoppedReport() {
    Session& s = model_.session;
    if (s.store.historyNumber != 0) {
        HistoryOpen kept = History().Open(s.store.historyNumber);
        if (kept.ok()) return std::move(kept.report);
    }
    return StoppedRunReport(s, StartupFileChanges(s, model_.paths, services_->fs));
}

RunHistory Command::History() {
    return RunHistory(compressed_, storeRoot_, model_.paths.historyLimits);
}

std::variant<std::uint32_t, int> Command::NumberOf(const RunHistory& history, const std::string& word) {
    const HistoryIndex index = history.List();
    if (!index.failure.ok())
        return Say(kIoError, CT().historyUnreadable + text::FromUtf8(history.Directory()) + ": " +
                                 store_messages::Outcome(index.failure));
    if (word == "last" && index.runs.empty()) return Say(kNoRun, CT().historyEmpty);
    const std::uint32_t number = word == "last" ? index.runs.front().number
                                                : static_cast<std::uint32_t>(std::stoul(word));
    if (std::none_of(index.runs.begin(), index.runs.end(),
                     [number](const HistoryRun& run) { return run.number == number; })) {
        return Say(kNoRun, CT().noHistoryRun + word);
    }
    return number;
}

int Command::DamagedRun(const RunHistory& history, const HistoryRun& run) {
    const std::string where = text::FromUtf8(history.RunDirectory(run.number));
    if (run.problem == ManifestProblem::NewerVersion)
        return Say(kOtherVersion, CT().otherVersion + where);
    return Say(kIoError,
               CT().historyDamaged + where + "\n" + store_messages::HistoryRunProblem(run));
}

std::variant<HistoryOpen, int> Command::OpenRun(const RunHistory& history, const std::string& word) {
    auto named = NumberOf(history, word);
    if (const int* status = std::get_if<int>(&named)) return *status;
    HistoryOpen opened = history.Open(std::get<std::uint32_t>(named));
    if (!opened.ok()) return DamagedRun(history, opened.run);
    return opened;
}

int Command::Runs() {
    const RunHistory history = History();
    const HistoryIndex index = history.List();
    if (!index.failure.ok())
        return Say(kIoError, CT().historyUnreadable + text::FromUtf8(history.Directory()) + ": " +
                                 store_messages::Outcome(index.failure));
    std::string out;
    if (r_.format == ReportFormat::Json) {
        JsonWriter json;
        json.BeginObject();
        json.Key("format").Utf8("tolmi-runs");
        json.Key("version").Number(kReportJsonVersion);
        json.Key("runs").BeginArray();
        for (const HistoryRun& run : index.runs) {
            json.BeginObject();
            json.Key("run").Number(run.number);
            json.Key("damaged").Bool(run.damaged);
            if (run.damaged) {
                json.Key("problem").Cp932(store_messages::HistoryRunProblem(run));
                json.EndObject();
                continue;
            }
            RunReport header;
            header.field = run.field;
            header.dirPart = run.dirPart;
            header.startTime = run.startTime;
            header.stopTime = run.stopTime;
            header.startSeconds = run.startSeconds;
            header.stopSeconds = run.stopSeconds;
            WriteRunHeader(json, header);
            json.Key("owner").Utf8(run.owner == RunOwner::Window        ? "window"
                                   : run.owner == RunOwner::CommandLine ? "cli"
                                                                        : "hook");
            json.Key("command").BeginArray();
            for (const std::string& word : run.commandLine) json.Utf8(word);
            json.EndArray();
            json.Key("excludes").Cp932Array(run.excludes);
            json.Key("calibration").Bool(run.calibration);
            json.Key("added").Number(static_cast<std::int64_t>(run.added));
            json.Key("deleted").Number(static_cast<std::int64_t>(run.deleted));
            json.Key("updated").Number(static_cast<std::int64_t>(run.updated));
            json.Key("copy_bytes").Number(static_cast<std::int64_t>(run.copyBytes));
            json.Key("pinned").Bool(run.pinned);
            json.Key("note").Cp932(run.note);
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
        out = json.Text();
    } else {
        const CliTexts& t = CT();
        for (const HistoryRun& run : index.runs) {
            std::string line = RunHistory::NumberName(run.number) + "\t";
            if (run.damaged) {
                line += t.damagedMark + store_messages::HistoryRunProblem(run);
            } else {
                line += run.startTime + "\t" + run.stopTime + "\t" + run.field + "\t" +
                        t.countAdded + std::to_string(run.added) + t.countDeleted +
                        std::to_string(run.deleted) + t.countUpdated + std::to_string(run.updated) +
                        "\t" + (run.pinned ? t.pinnedMark : std::string()) + "\t" + run.note;
            }
            out += text::ToUtf8(line) + "\n";
        }
    }
    return Write(out_, out) ? 0 : Say(kIoError, CT().outputFailed);
}

int Command::Show() {
    const RunHistory history = History();
    auto opened = OpenRun(history, r_.runs.front());
    if (const int* status = std::get_if<int>(&opened)) return *status;
    return Print(std::get<HistoryOpen>(opened).report);
}

int Command::Compare() {
    const RunHistory history = History();
    // Each run as the command names it, checked first; then both read at once.
    std::uint32_t numbers[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        auto named = NumberOf(history, r_.runs[static_cast<std::size_t>(k)]);
        if (const int* status = std::get_if<int>(&named)) return *status;
        numbers[k] = std::get<std::uint32_t>(named);
    }
    // The text and the JSON need the rows alone; the page shows diffs from the copies.
    if (r_.format == ReportFormat::Html) {
        auto [runA, runB] = history.OpenTwo(numbers[0], numbers[1]);
        for (const HistoryOpen* opened : {&runA, &runB}) {
            if (!opened->ok()) return DamagedRun(history, opened->run);
        }
        const ReportComparison c = ReportComparison::Of(runA.report, runB.report);
        if (c.refused) return Say(kNotComparable, RefusalText(runA.report, runB.report));
        return Compared(c, ComparisonHtml(c, runA.report, runB.report, history.Contents(runA),
                                          history.Contents(runB)));
    }
    auto [runA, runB] = history.OpenRowsTwo(numbers[0], numbers[1]);
    for (const HistoryRows* opened : {&runA, &runB}) {
        if (!opened->ok()) return DamagedRun(history, opened->run);
    }
    const auto rowsA = runA.Rows();
    const auto rowsB = runB.Rows();
    const ReportComparison c = ReportComparison::Of(runA.head, rowsA, runB.head, rowsB);
    if (c.refused) return Say(kNotComparable, RefusalText(runA.head, runB.head));
    if (r_.format == ReportFormat::Json)
        return Compared(c, ComparisonJson(c, runA.head, rowsA, runB.head, rowsB));
    // The text goes out as it is formed, never held whole.
    const bool written =
        WriteComparisonText(c, runA.head, rowsA, runB.head, rowsB,
                            [this](std::string_view piece) { return Write(out_, piece); });
    return Compared(c, written);
}

int Command::Compared(const ReportComparison& c, const std::string& bytes) {
    return Compared(c, Write(out_, bytes));
}

int Command::Compared(const ReportComparison& c, bool written) {
    if (!written) return Say(kIoError, CT().outputFailed);
    const bool same = c.Count(CompareCode::Same) == c.lines.size();
    return same ? 0 : 1;
}

int Command::Export() {
    const RunHistory history = History();
    auto opened = OpenRun(history, r_.runs.front());
    if (const int* status = std::get_if<int>(&opened)) return *status;
    const HistoryOpen& run = std::get<HistoryOpen>(opened);
    std::string bytes;
    switch (r_.format) {
        case ReportFormat::Json: bytes = ReportJson(run.report); break;
        case ReportFormat::Html: bytes = ReportHtml(run.report, history.Contents(run)); break;
        case ReportFormat::Diff: bytes = UnifiedDiff(run.report, history.Contents(run)); break;
        default: bytes = ReportPlainText(run.report); break;
    }
    return Write(out_, bytes) ? 0 : Say(kIoError, CT().outputFailed);
}

}  // namespace

std::string CliVersionText() {
    return std::string("tolmi-cli ") + TOLMI_VERSION + "\n";
}

int CommandLineTool::Run(const CliRequest& request) {
    if (request.command == CliCommand::Help) {
        return Write(out_, text::ToUtf8(CT().usage)) ? 0 : kIoError;
    }
    if (request.command == CliCommand::Version) return Write(out_, CliVersionText()) ? 0 : kIoError;
    Command command(request, out_, err_);
    return command.Do();
}

}  // namespace tolmi
