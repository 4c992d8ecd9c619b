/*
 * Runs tolmi-cli around a package manager's work and keeps its reports as JSON in the store's hook
 * directory. Before() starts a run and writes current.json, Packages() adds to that file what apt
 * sends on a stream, and After() stops the run, whereupon KeepStop() joins current.json and the
 * report into last.json. A run that Before() finds still open goes through KeepStop() too, but
 * into interrupted.json. The steps hand nothing on through members: current.json carries the
 * state, so they must come in this order. Each returns a line to show, or an empty string when
 * there is nothing to say.
 */
#include "hook/AptHook.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "hook/AptHookStream.h"
#include "hook/HookTexts.h"
#include "platform/ErrorText.h"
#include "platform/HostCompressedFiles.h"
#include "platform/SystemJournal.h"
#include "platform/Text.h"

namespace tolmi::hook {

namespace {

using Clock = std::chrono::steady_clock;

// Both limits are 64 * 1,048,576 = 67,108,864 bytes: this one for apt's stream, the next for
// reading current.json back.
constexpr std::size_t kStreamLimit = 64u << 20;
constexpr std::size_t kStateLimit = 64u << 20;
// tolmi-cli's stop: the bits of the change mask, and the statuses the hook tells apart.
constexpr int kMaskLimit = 15;
constexpr int kUsage = 16;
// The meaning depends on the command: from stop it says that no run is open, from start that one
// already is. Before() and KeepStop() therefore each test it themselves, ahead of Failure().
constexpr int kNoRun = 17;
constexpr int kIoError = 18;
constexpr int kOtherVersion = 19;
constexpr int kUnreadable = 20;
constexpr int kWindowOwned = 21;

QString Q(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string NowIso() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

// The store, its hook directory: directories of the hook's own user (root), never links.
// Made 0755, so that every user may read the reports and only root writes them.
std::optional<std::string> OwnDirectory(const std::string& path, bool mustBeOwn) {
    // lstat looks at the path itself, so a symbolic link to a directory fails the S_ISDIR test
    // below instead of being followed.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return text::FromUtf8(path) + ": " + ErrorText(errno);
        // EEXIST means that something else made the path since the first lstat. It is no error
        // yet: the second lstat fetches what is there now, and the checks below judge it like any
        // path that was there before.
        if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
            return text::FromUtf8(path) + ": " + ErrorText(errno);
        if (::lstat(path.c_str(), &st) != 0) return text::FromUtf8(path) + ": " + ErrorText(errno);
    }
    if (!S_ISDIR(st.st_mode)) return text::FromUtf8(path) + ": " + NotOrdinaryFileText();
    if (mustBeOwn && st.st_uid != ::geteuid())
        return text::FromUtf8(path) + ": " + HT().storeNotRoots;
    return std::nullopt;
}

// "/srv/a/store" gives "/srv/a". "/store" and "store" give an empty string, which tells
// PrepareStore() that there is no parent to check or make.
std::string Parent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return {};
    return path.substr(0, slash);
}

struct Counts {
    bool known = false;  // the report held its rows
    std::size_t added = 0, deleted = 0, updated = 0;
    std::size_t total() const { return added + deleted + updated; }
};

// Rows of kinds added, added and updated give 2, 0 and 1, a total of 3. A row of another kind is
// passed over, so the total can be less than the number of rows. An empty array still counts as
// known, with a total of 0; a report without the array does not.
Counts CountRows(const QJsonDocument& report) {
    Counts c;
    if (!report.isObject() || !report.object().value("rows").isArray()) return c;
    c.known = true;
    for (const QJsonValue& row : report.object().value("rows").toArray()) {
        const QString kind = row.toObject().value("kind").toString();
        if (kind == "added")
            ++c.added;
        else if (kind == "deleted")
            ++c.deleted;
        else if (kind == "updated")
            ++c.updated;
    }
    return c;
}

// An empty text stays empty instead of becoming a bare prefix, so callers can pass on "nothing to
// say" unchecked.
std::string Line(const std::string& cp932) {
    return cp932.empty() ? cp932 : HT().prefix + cp932;
}

}  // namespace

// The later initialisers read the members places_ and hookDir_, not the moved-from parameter.
// Members are initialised in the order of their declaration, so the class must declare these two
// ahead of the ones built from them.
AptHook::AptHook(HookPlaces places)
    : places_(std::move(places)),
      settings_(HookSettings::Load(places_.conf)),
      hookDir_(places_.store + "/hook"),
      currentFile_(hookDir_ + "/current.json") {}

int AptHook::StreamDescriptor() {
    const char* named = std::getenv("APT_HOOK_INFO_FD");
    if (!named || !*named) return STDIN_FILENO;
    char* end = nullptr;
    const long fd = std::strtol(named, &end, 10);
    // "3" is taken if descriptor 3 is open; "3x", "-1", "70000" or a closed descriptor falls back
    // to standard input. The range is tested before the cast, so a number too large for an int
    // never reaches fcntl.
    if (*end != '\0' || fd < 0 || fd > 65535 || ::fcntl(static_cast<int>(fd), F_GETFD) < 0)
        return STDIN_FILENO;
    return static_cast<int>(fd);
}

// Goes from the outside in, because OwnDirectory() makes one level at a time: the store needs its
// parent, and the hook directory needs the store. The parent may belong to another user; the other
// two may not. An empty result means that all are usable.
std::optional<std::string> AptHook::PrepareStore() const {
    if (const std::string parent = Parent(places_.store); !parent.empty()) {
        if (auto e = OwnDirectory(parent, false)) return e;
    }
    if (auto e = OwnDirectory(places_.store, true)) return e;
    return OwnDirectory(hookDir_, true);
}

// The child gets what is left until the deadline, not a full allowance of its own. With less than
// a whole millisecond left the count is 0, and the call reports a timeout without starting a
// process, so callers need no separate check.
ChildOutcome AptHook::Cli(std::initializer_list<std::string> args, Deadline deadline) const {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
        ChildOutcome none;
        none.end = ChildOutcome::End::TimedOut;
        return none;
    }
    std::vector<std::string> argv{places_.program, "--store", places_.store};
    argv.insert(argv.end(), args);
    return LimitedChild::Run(argv, left);
}

// Words for an outcome that the caller gives no meaning of its own. `limit` is the step's whole
// allowance, named in the timeout message, even when this child was given just the rest of it.
std::string AptHook::Failure(const ChildOutcome& o, std::chrono::seconds limit) const {
    switch (o.end) {
        case ChildOutcome::End::NotStarted:
            if (o.error == ENOENT) return HT().cliMissing;
            return HT().cliNotStarted + ErrorText(o.error);
        case ChildOutcome::End::TimedOut:
            return HT().cliTimedOut + std::to_string(limit.count()) + HT().seconds;
        case ChildOutcome::End::Signalled:
            return HT().cliSignalled + std::to_string(o.status) + HT().closeParen;
        case ChildOutcome::End::Exited:
            break;
    }
    switch (o.status) {
        case kUsage:
            return HT().usage;
        case kIoError:
            return HT().ioError;
        case kOtherVersion:
            return HT().otherVersion;
        default:
            return HT().cliFailed + std::to_string(o.status) + HT().closeParen;
    }
}

// Returns an empty string on success and the message to show on failure. A failed chmod counts as
// a failure too, although the contents have been written by then.
std::string AptHook::WriteJson(const std::string& path, const QJsonObject& object) const {
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    HostCompressedFiles files;
    const FileOutcome written = files.WriteFile(
        path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!written.ok()) return HT().recordFailed + text::FromUtf8(path) + ": " + written.detail;
    // Every user may read what the package manager changed; only root writes it.
    if (::chmod(path.c_str(), 0644) != 0)
        return HT().recordFailed + text::FromUtf8(path) + ": " + ErrorText(errno);
    return {};
}

// A file that is missing, unreadable or not a JSON object gives an empty object. Packages() takes
// that as no open run, while KeepStop() goes on and fills in what its record needs.
QJsonObject AptHook::Current() const {
    HostCompressedFiles files;
    const ReadOutcome read = files.ReadFile(currentFile_, kStateLimit, Links::Refuse);
    if (!read.ok()) return {};
    return QJsonDocument::fromJson(
               QByteArray(read.bytes.data(), static_cast<qsizetype>(read.bytes.size())))
        .object();
}

// Turns the outcome of a stop into a record and a line without the prefix. The record begins as a
// copy of current.json, so the start time and apt's commands are carried over. A timeout still
// writes a record; a child that failed otherwise writes none.
std::string AptHook::KeepStop(const ChildOutcome& stop, StopKind kind, std::chrono::seconds limit) {
    HostCompressedFiles files;
    QJsonObject record = Current();
    record.insert("format", "tolmi-apt-hook");
    record.insert("version", 1);
    record.insert("stopped", Q(NowIso()));
    // current.json may have been absent or unreadable; the present settings and an empty list then
    // stand in. The start time cannot be made up and stays out.
    if (!record.contains("field")) record.insert("field", Q(settings_.field));
    if (!record.contains("commands")) record.insert("commands", QJsonArray());
    const std::string recordFile =
        hookDir_ + (kind == StopKind::Interrupted ? "/interrupted.json" : "/last.json");

    if (stop.end == ChildOutcome::End::TimedOut) {
        // The run stays open and whole: the next start keeps it as interrupted, with what
        // apt said of this run. Nothing of it is reported now, so nothing is deleted.
        record.insert("state", "incomplete");
        record.insert("incomplete", true);
        record.insert("rows", QJsonArray());
        const std::string failed = WriteJson(recordFile, record);
        return failed.empty() ? HT().stopTimedOut + std::to_string(limit.count()) + HT().seconds
                              : failed;
    }
    if (stop.end != ChildOutcome::End::Exited) return Failure(stop, limit);
    switch (stop.status) {
        case kNoRun:
            // With no run open, current.json describes nothing any more; left in place, it would
            // let a later Packages() add commands to it.
            files.RemoveFile(currentFile_);
            return kind == StopKind::Interrupted ? std::string() : HT().noOpenRun;
        case kUnreadable:
            return HT().unreadable;
        case kWindowOwned:
            return HT().windowOwned;
        default:
            // Statuses 0 to 15 are change masks and go on to be recorded: 5 passes here, while 16
            // or 22 goes to Failure().
            if (stop.status < 0 || stop.status > kMaskLimit) return Failure(stop, limit);
    }

    // Output that does not parse gives a null document. The stop itself succeeded, so the record
    // is still written, with a null report and the uncounted message.
    const QJsonDocument report = QJsonDocument::fromJson(
        QByteArray(stop.out.data(), static_cast<qsizetype>(stop.out.size())));
    const Counts counts = CountRows(report);
    record.insert("state", kind == StopKind::Interrupted ? "interrupted" : "recorded");
    if (kind == StopKind::Interrupted)
        record.insert("state_text", Q(text::ToUtf8(HT().interruptedText)));
    record.insert("cli_status", stop.status);
    record.insert("report", report.isObject() ? QJsonValue(report.object()) : QJsonValue());

    std::string line;
    if (counts.known) {
        const std::string n = std::to_string(counts.total());
        line = n + (kind == StopKind::Interrupted ? HT().interruptedKept : HT().recorded);
        // The journal entry goes out before the record is written, because the record notes
        // whether it was sent. A failed send does not stop the recording; its reason is kept as
        // journal_note.
        if (settings_.journal) {
            JournalChanges changes;
            changes.field = text::FromUtf8(record.value("field").toString().toStdString());
            changes.added = counts.added;
            changes.deleted = counts.deleted;
            changes.updated = counts.updated;
            changes.run = text::FromUtf8(places_.store + " " +
                                         record.value("started").toString().toStdString());
            changes.message = HT().prefix + n + HT().journalMessage + std::to_string(counts.added) +
                              HT().journalDeleted + std::to_string(counts.deleted) +
                              HT().journalUpdated + std::to_string(counts.updated) +
                              HT().journalField + changes.field;
            const JournalOutcome sent = SystemJournal().Send(changes);
            record.insert("journal", sent.sent);
            if (!sent.sent) record.insert("journal_note", Q(text::ToUtf8(sent.note)));
        }
    } else {
        line = HT().recordedUncounted;
    }
    // The record must be written before current.json is removed. If the write fails, the return
    // here leaves current.json, which may hold the sole copy of apt's commands.
    if (const std::string failed = WriteJson(recordFile, record); !failed.empty()) return failed;
    files.RemoveFile(currentFile_);
    return line;
}

std::string AptHook::Before() {
    // One deadline covers up to three children: start, stop and a second start. With 60 seconds
    // allowed and 25 spent on the first two, the last gets 35.
    const Deadline deadline = Clock::now() + settings_.before;
    if (auto e = PrepareStore()) return Line(HT().storeUnusable + *e);

    // A run still open was cut off (apt killed, the power lost): it is kept first, as
    // interrupted, so that this run's report holds only what this run did. The start itself
    // tells of such a run, so that an installation after a clean one costs one process.
    std::string said;
    auto begin = [&] {
        return Cli({"start", "--owner", "hook", "-p", settings_.field}, deadline);
    };
    ChildOutcome start = begin();
    if (start.end == ChildOutcome::End::Exited && start.status == kNoRun) {
        // The line from KeepStop() is held back until the second start has been tried, since a
        // failed start is told in its place.
        said = KeepStop(Cli({"stop", "--format", "json"}, deadline), StopKind::Interrupted,
                        settings_.before);
        start = begin();
    }
    HostCompressedFiles files;
    if (start.end == ChildOutcome::End::Exited && start.status == 0) {
        // A fresh object replaces the former contents, so commands of an earlier run cannot show
        // up in this one.
        QJsonObject current;
        current.insert("started", Q(NowIso()));
        current.insert("field", Q(settings_.field));
        current.insert("commands", QJsonArray());
        if (const std::string failed = WriteJson(currentFile_, current); !failed.empty())
            return Line(failed);
        return Line(!said.empty()            ? said
                    : settings_.note.empty() ? std::string()
                                             : HT().confUnreadable + settings_.note);
    }
    std::string why;
    // current.json is left alone here, so that Packages() can still find it.
    if (start.end == ChildOutcome::End::Exited && start.status == kNoRun) {
        // The run left open could not be stopped: it goes on, and apt's words join it.
        why = HT().alreadyOpen;
    } else {
        // Without current.json a following Packages() returns quietly instead of collecting
        // commands for a run that did not start.
        files.RemoveFile(currentFile_);
        why = start.end == ChildOutcome::End::Exited && start.status == kUnreadable
                  ? HT().nothingMatched
                  : Failure(start, settings_.before);
    }
    return Line(HT().startFailed + why);
}

std::string AptHook::Packages(int fd) {
    // Apt waits for the whole stream to be taken; everything else comes after.
    std::string stream;
    const bool read = AptHookStream::ReadToEnd(fd, stream, kStreamLimit);
    // errno is saved at once, since the calls that follow may change it before the message at the
    // end needs it.
    const int readError = errno;
    if (auto e = PrepareStore()) return Line(HT().storeUnusable + *e);
    QJsonObject current = Current();
    if (current.isEmpty()) return {};  // no run of the hook's is open: nothing to join
    // A stream that broke off is parsed as well: the part that arrived is recorded and marked
    // incomplete, and the read error is told after the write.
    const AptHookInfo info = AptHookStream::Parse(stream);
    QJsonObject command;
    command.insert("command_line", Q(info.commandLine));
    command.insert("protocol", info.version);
    QJsonArray packages;
    for (const AptPackageAction& a : info.packages) {
        QJsonObject p;
        p.insert("name", Q(a.name));
        p.insert("old_version", Q(a.oldVersion));
        p.insert("old_arch", Q(a.oldArch));
        p.insert("old_multiarch", Q(a.oldMultiArch));
        p.insert("direction", Q(a.direction));
        p.insert("new_version", Q(a.newVersion));
        p.insert("new_arch", Q(a.newArch));
        p.insert("new_multiarch", Q(a.newMultiArch));
        p.insert("action", Q(a.action));
        packages.append(p);
    }
    command.insert("packages", packages);
    command.insert("unread_lines", static_cast<int>(info.unreadLines.size()));
    if (!read) command.insert("incomplete", true);
    // Each call appends one entry, so a run during which apt calls the hook twice ends with two
    // commands, in the order of the calls.
    QJsonArray commands = current.value("commands").toArray();
    commands.append(command);
    current.insert("commands", commands);
    if (const std::string failed = WriteJson(currentFile_, current); !failed.empty())
        return Line(failed);
    if (!read) return Line(HT().streamUnread + ErrorText(readError));
    return {};
}

// The deadline is set before the store is checked, so that time counts against the stop as well.
std::string AptHook::After() {
    const Deadline deadline = Clock::now() + settings_.after;
    if (auto e = PrepareStore()) return Line(HT().storeUnusable + *e);
    return Line(KeepStop(Cli({"stop", "--format", "json"}, deadline), StopKind::AfterDpkg,
                         settings_.after));
}

}  // namespace tolmi::hook
