#include "store/RunStore.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "monitor/Texts.h"
#include "platform/FileSystem.h"
#include "store/RecordLines.h"
#include "store/RegistryCopyNames.h"
#include "store/RestoreJournal.h"
#include "store/StartCopies.h"

namespace tolmi {

namespace {

// A manifest names every file of a snapshot in some sixty bytes each: a directory of ten
// million files stays below this.
constexpr std::uint64_t kMaxManifestBytes = 1024ull * 1024 * 1024;

bool AllDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "<digits>.zst" with no leading zero: the only copy names the store writes.
bool IsCopyName(std::string_view name) {
    constexpr std::string_view kSuffix = ".zst";
    if (name.size() <= kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix)
        return false;
    std::string_view number = name.substr(0, name.size() - kSuffix.size());
    return AllDigits(number) && number.front() != '0';
}

constexpr std::string_view kStopHeader = "TOLMI-STOP";
constexpr int kStopVersion = 1;

// The run a stop record belongs to: what no other run of the store shares.
record_lines::RecordWriter& RunOfStop(record_lines::RecordWriter& w, const RunManifest& run) {
    return w.Word("run").Number(run.startSeconds).Field(run.startTime).Field(run.pattern)
        .Number(run.ownerPid).Field(run.bootId).EndLine();
}

std::string StopRecord(const RunManifest& run) {
    record_lines::RecordWriter w;
    w.Word(kStopHeader).Number(kStopVersion).EndLine();
    RunOfStop(w, run);
    w.Word("stop").Field(run.stopTime).EndLine();
    return std::move(w).Sealed();
}

// The stop time a record gives `run`; nullopt for a record cut short, damaged, of another
// version or of another run.
std::optional<std::string> StopTimeIn(std::string_view text, const RunManifest& run) {
    using namespace record_lines;
    std::string_view body;
    if (UnsealRecords(text, body) != ManifestProblem::None) return std::nullopt;
    record_lines::RecordWriter expected;
    expected.Word(kStopHeader).Number(kStopVersion).EndLine();
    RunOfStop(expected, run);
    const std::string head = std::move(expected).Text();
    if (body.substr(0, head.size()) != head) return std::nullopt;
    Reader r(body.substr(head.size()));
    auto stop = r.Next("stop", 1);
    if (!stop || !r.AtEnd()) return std::nullopt;
    std::optional<std::string> time = Unfield((*stop)[0]);
    if (!time || time->empty()) return std::nullopt;
    return time;
}

}  // namespace

RunStore::RunStore(CompressedFiles& files, const std::string& programDirectory) : files_(files) {
    root_ = programDirectory;
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
    if (root_ != "/") root_ += '/';
    dir_ = root_ + std::string(kDirectoryName);
}

StoreClaim RunStore::Claim() {
    if (withdrawn_) return StoreClaim::InUse;
    if (owner_.Held()) return StoreClaim::Owned;
    switch (owner_.Take(root_ + std::string(kOwnerLockName), FileLock::Kind::Exclusive, false)) {
        case FileLock::Result::Held:
            return StoreClaim::Owned;
        case FileLock::Result::Busy:
            return StoreClaim::InUse;
        case FileLock::Result::Failed:
            break;
    }
    return StoreClaim::Unlocked;
}

void RunStore::Withdraw() {
    // Nothing of this copy's is still being done to the store once another may take it.
    work_.Wait();
    withdrawn_ = true;
    owner_.Release();
    Forget();
}

FileOutcome RunStore::MayWrite() {
    if (Claim() == StoreClaim::InUse) return FileOutcome{FileStatus::WriteFailed, T().storeInUse};
    return {};
}

FileLock RunStore::WriteLock(FileLock::Kind kind) const {
    FileLock lock;
    lock.Take(root_ + std::string(kWriteLockName), kind, true);
    return lock;
}

std::string RunStore::CopyPath(std::uint32_t index) const {
    return dir_ + "/" + std::to_string(index) + ".zst";
}

std::string RunStore::PackPath() const {
    return dir_ + "/" + std::string(kPackName);
}

CopyAt RunStore::PlaceOf(const StoredCopy& copy) const {
    if (copy.length == 0) return CopyAt(CopyPath(copy.index));
    return CopyAt(PackPath(), copy.offset, copy.length);
}

std::string RunStore::ManifestPath() const {
    return dir_ + "/" + std::string(kManifestName);
}

std::string RunStore::StopPath() const {
    return dir_ + "/" + std::string(kStopName);
}

std::string RunStore::JournalPath() const {
    return dir_ + "/" + std::string(RestoreJournal::kName);
}

bool RunStore::IsAsideName(std::string_view name) const {
    // The store's directory name + ".gone." + six characters (RenameAside).
    const std::string prefix = std::string(kDirectoryName) + ".gone.";
    return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
           name.find('/') == std::string_view::npos;
}

bool RunStore::IsOwnedName(std::string_view name) const {
    if (name == kManifestName || name == kPackName || name == kStopName ||
        name == RestoreJournal::kName || IsCopyName(name) || IsRegistryCopyName(name)) {
        return true;
    }
    // A temporary file of a write that did not finish: "." + the name + "." + six characters.
    constexpr std::size_t kTempTail = 7;
    if (name.size() < 1 + kTempTail + 1 || name.front() != '.' ||
        name[name.size() - kTempTail] != '.') {
        return false;
    }
    std::string_view inner = name.substr(1, name.size() - 1 - kTempTail);
    return inner == kManifestName || inner == kPackName || inner == RestoreJournal::kName ||
           IsCopyName(inner) || IsRegistryCopyName(inner);
}

void RunStore::Forget() {
    manifest_ = RunManifest{};
    hasRun_ = false;
    entries_ = 0;
    hostDir_.clear();
}

FileOutcome RunStore::Finish(const std::function<void()>& tick) {
    work_.Wait(tick);
    std::lock_guard<std::mutex> lock(failureMutex_);
    return std::exchange(flushFailure_, FileOutcome{});
}

void RunStore::FlushLater(std::vector<std::string> files) {
    std::string root = root_.size() > 1 ? root_.substr(0, root_.size() - 1) : root_;
    work_.Add([this, files = std::move(files), dirs = std::vector<std::string>{dir_, root}] {
        FileOutcome flushed = files_.MakeDurable(files, dirs);
        if (!flushed.ok()) {
            std::lock_guard<std::mutex> lock(failureMutex_);
            if (flushFailure_.ok()) flushFailure_ = flushed;
        }
        RemoveAside();
    });
}

void RunStore::RemoveAsideLater() {
    work_.Add([this] { RemoveAside(); });
}

void RunStore::RemoveAside() {
    ListOutcome list = files_.ListDirectory(root_);
    if (!list.ok()) return;
    for (const std::string& name : list.names) {
        // What cannot go now is tried again after the next start.
        if (IsAsideName(name)) RemoveFiles(root_ + name, {});
    }
}

FileOutcome RunStore::ClearPlace(const std::function<void()>& tick) {
    Forget();
    // An undo cut short names its temporaries in the journal here: they go before it does.
    FinishInterruptedRestores();
    ListOutcome list = files_.ListDirectory(dir_);
    if (list.status == FileStatus::Missing) return {};
    // A link in the directory's place goes, never what it names; a file of the user's there
    // stays, and the store cannot be used until it is moved away.
    if (list.status == FileStatus::NotOrdinary) return files_.RemoveLink(dir_);
    if (!list.ok()) return list;
    // A file of the user's keeps the directory where it is: only the store's files go.
    const bool onlyOwned = std::all_of(list.names.begin(), list.names.end(),
                                       [this](const std::string& n) { return IsOwnedName(n); });
    if (!onlyOwned) return RemoveFiles(dir_, tick);
    std::string aside;
    FileOutcome moved = files_.RenameAside(dir_, aside);
    return moved.status == FileStatus::Missing ? FileOutcome{} : moved;
}

StoreBegin RunStore::Begin(RunManifest run, const Snapshot& start,
                           const std::function<void()>& tick) {
    StoreBegin result;
    // What the last run left to do ends first: its files are about to be moved aside. A
    // failure to put them on the disk no longer matters: that run is being replaced.
    Finish(tick);
    FileOutcome made = MayWrite();
    FileLock writing;
    if (made.ok()) {
        writing = WriteLock(FileLock::Kind::Exclusive);
        // What the last run left must be out of the way before anything of this one is
        // written, or its manifest could end up naming this run's copies.
        made = ClearPlace(tick);
    }
    run.state = RunState::Open;
    run.stopTime.clear();
    hasRun_ = true;
    entries_ = start.entries.size();
    hostDir_ = start.hostDir;

    if (made.ok()) made = files_.MakeDirectory(dir_);
    if (!made.ok()) {
        run.copies.clear();
        run.rest = StoredCopy{};
        run.rest.missing = NoCopyReason::NotSaved;
        run.rest.problem = made.detail;
        result.failure = made;
        manifest_ = std::move(run);
        RemoveAsideLater();
        return result;
    }

    StartCopies kept = StartCopies::Keep(files_, PackPath(), start, run.limits, tick);
    run.copies = std::move(kept.copies);
    run.rest = std::move(kept.rest);
    result.notCopied = std::move(kept.notCopied);
    manifest_ = std::move(run);
    FileOutcome written;
    if (kept.packed) written = files_.EndPack();
    // The manifest is in place only once the pack it names is complete; both reach the disk
    // afterwards, each by itself, on the store's own thread.
    if (written.ok()) written = WriteManifest(start, tick, CompressedFiles::Flush::Later);
    result.saved = written.ok();
    if (!written.ok()) result.failure = written;
    std::vector<std::string> durable;
    if (kept.packed) durable.push_back(PackPath());
    if (result.saved) durable.push_back(ManifestPath());
    FlushLater(std::move(durable));
    return result;
}

FileOutcome RunStore::WriteManifest(const Snapshot& start, const std::function<void()>& tick,
                                    CompressedFiles::Flush flush) {
    return files_.WriteStream(
        ManifestPath(), [&](ByteSink& out) { manifest_.Write(start, out, tick); }, tick, flush);
}

StoreLoad RunStore::Load(LoadFor purpose) {
    StoreLoad result;
    Forget();
    // An undo cut short by a kill is finished first, by the copy that owns the store (a start
    // claims it before it reads the store).
    if (owner_.Held()) {
        const FileLock writing = WriteLock(FileLock::Kind::Exclusive);
        FinishInterruptedRestores();
    }
    // What a kill left moved aside goes now, in the background, by the store's owner alone.
    if (!withdrawn_ && owner_.Held()) RemoveAsideLater();
    const FileLock reading = WriteLock(FileLock::Kind::Shared);

    ListOutcome list = files_.ListDirectory(dir_);
    if (list.status == FileStatus::Missing) return result;
    if (!list.ok()) {
        result.state = StoreState::Damaged;
        result.failure = list;
        return result;
    }
    bool hasManifest = false;
    bool hasOwned = false;
    stopRecorded_ = false;
    for (const std::string& name : list.names) {
        if (name == kManifestName) hasManifest = true;
        if (name == kStopName) stopRecorded_ = true;
        if (IsOwnedName(name)) hasOwned = true;
    }
    if (!hasManifest) {
        result.state = hasOwned ? StoreState::Incomplete : StoreState::Empty;
        return result;
    }

    ManifestRead read;
    {
        ReadOutcome text = files_.ReadFile(ManifestPath(), kMaxManifestBytes, Links::Refuse);
        if (!text.ok()) {
            result.state = StoreState::Damaged;
            result.failure = text;
            return result;
        }
        // Its checksum holds the whole file either way; a stopped run about to be replaced
        // needs no entry read.
        if (purpose == LoadFor::Replace) {
            read = RunManifest::ParseState(text.bytes);
            if (read.ok()) {
                manifest_ = std::move(read.manifest);
                if (manifest_.state == RunState::Open) ReadStop(result);
                if (result.state == StoreState::Damaged) {
                    manifest_ = RunManifest{};
                    return result;
                }
                if (manifest_.state == RunState::Stopped) {
                    result.state = StoreState::Stopped;
                    return result;
                }
                manifest_ = RunManifest{};
            }
        }
        if (purpose == LoadFor::Use || read.ok()) read = RunManifest::Parse(text.bytes);
    }
    if (!read.ok()) {
        result.state = StoreState::Damaged;
        result.problem = read.problem;
        return result;
    }
    manifest_ = std::move(read.manifest);
    if (manifest_.state == RunState::Open) ReadStop(result);
    if (result.state == StoreState::Damaged) {
        manifest_ = RunManifest{};
        return result;
    }
    hasRun_ = true;
    entries_ = read.start.entries.size();
    hostDir_ = read.start.hostDir;
    result.start = std::move(read.start);
    result.state = manifest_.state == RunState::Open ? StoreState::Open : StoreState::Stopped;
    // Only a run brought back needs its copies checked now; a stopped one waits for the next
    // start to replace it. The check reads each frame as it lies on the disk, without
    // decoding it, so that no copy, however crafted, can hold the start up; a copy is decoded
    // and checked again whenever it is used.
    if (result.state != StoreState::Open) return result;
    for (std::size_t i = 0; i < manifest_.copies.size(); ++i) {
        const StoredCopy& c = manifest_.copies[i];
        if (!c.has()) continue;
        if (!files_.CheckCopy(PlaceOf(c), c.frame).ok()) result.damagedCopies.push_back(i);
    }
    return result;
}

bool RunStore::ReadStop(StoreLoad& result) {
    if (!stopRecorded_) return false;
    ReadOutcome text = files_.ReadFile(StopPath(), 64 * 1024, Links::Refuse);
    if (text.status == FileStatus::Missing) return false;
    if (!text.ok() && text.status != FileStatus::TooLarge) {
        result.state = StoreState::Damaged;
        result.failure = text;
        return false;
    }
    std::optional<std::string> stopTime;
    if (text.ok()) stopTime = StopTimeIn(text.bytes, manifest_);
    if (!stopTime) return false;
    manifest_.state = RunState::Stopped;
    manifest_.stopTime = std::move(*stopTime);
    return true;
}

FileOutcome RunStore::MarkStopped(const Snapshot& start, const std::string& stopTime,
                                  const std::function<void()>& tick) {
    if (!Holds(start)) return FileOutcome{FileStatus::Missing, {}};
    if (FileOutcome allowed = MayWrite(); !allowed.ok()) return allowed;
    // The start is on the disk before its stop is recorded.
    const FileOutcome flushed = Finish(tick);
    const FileLock writing = WriteLock(FileLock::Kind::Exclusive);
    manifest_.state = RunState::Stopped;
    manifest_.stopTime = stopTime;
    const std::string record = StopRecord(manifest_);
    FileOutcome written = files_.WriteStream(
        StopPath(), [&record](ByteSink& out) { out.Put(record); }, tick,
        CompressedFiles::Flush::Later);
    if (!written.ok()) {
        // The run stays open on the disk, and so in hand.
        manifest_.state = RunState::Open;
        manifest_.stopTime.clear();
        return written;
    }
    FlushLater({StopPath()});
    return flushed;
}

FileOutcome RunStore::TakeOver(const Snapshot& start, RunOwner owner, std::int64_t pid,
                               const std::string& bootId, const std::function<void()>& tick) {
    if (!Holds(start)) return FileOutcome{FileStatus::Missing, {}};
    if (FileOutcome allowed = MayWrite(); !allowed.ok()) return allowed;
    // What the opener left to put on the disk is there before the run changes hands.
    const FileOutcome flushed = Finish(tick);
    const FileLock writing = WriteLock(FileLock::Kind::Exclusive);
    manifest_.owner = owner;
    manifest_.ownerPid = pid;
    manifest_.bootId = bootId;
    FileOutcome written = WriteManifest(start, tick, CompressedFiles::Flush::Now);
    return written.ok() ? flushed : written;
}

FileOutcome RunStore::Remove(const std::function<void()>& tick) {
    if (FileOutcome allowed = MayWrite(); !allowed.ok()) {
        Forget();
        return allowed;
    }
    const FileLock writing = WriteLock(FileLock::Kind::Exclusive);
    FileOutcome cleared = ClearPlace(tick);
    RemoveAsideLater();
    return cleared;
}

FileOutcome RunStore::RemoveFiles(const std::string& dir, const std::function<void()>& tick) {
    ListOutcome list = files_.ListDirectory(dir);
    if (list.status == FileStatus::Missing) return {};
    if (list.status == FileStatus::NotOrdinary) return files_.RemoveLink(dir);
    if (!list.ok()) return list;

    FileOutcome first;
    auto remove = [&](const std::string& name) {
        FileOutcome out = files_.RemoveFile(dir + "/" + name);
        if (!out.ok() && out.status != FileStatus::Missing && first.ok()) first = out;
        if (tick) tick();
    };
    // The manifest goes first: a store cut short from here on has nothing to resume.
    if (std::find(list.names.begin(), list.names.end(), kManifestName) != list.names.end())
        remove(std::string(kManifestName));
    if (!first.ok()) return first;
    for (const std::string& name : list.names) {
        if (name != kManifestName && IsOwnedName(name)) remove(name);
    }
    // Anything the store did not write keeps the directory, and stays.
    files_.RemoveDirectory(dir);
    return first;
}

ReadOutcome RunStore::ReadCopy(std::size_t entry, std::uint64_t maxBytes) const {
    const StoredCopy& c = manifest_.CopyOf(entry);
    if (!hasRun_ || entry >= entries_ || !c.has()) {
        ReadOutcome none;
        none.status = FileStatus::Missing;
        return none;
    }
    FileOutcome whole = files_.CheckCopy(PlaceOf(c), c.frame);
    if (!whole.ok()) {
        ReadOutcome refused;
        refused.status = whole.status;
        refused.detail = whole.detail;
        return refused;
    }
    return files_.Decompress(PlaceOf(c), c.content, maxBytes);
}

FileOutcome RunStore::Restore(std::size_t entry, const std::string& target) const {
    return Restore(std::vector<RestoreItem>{{entry, target}}).front();
}

std::vector<FileOutcome> RunStore::Restore(const std::vector<RestoreItem>& items) const {
    std::vector<FileOutcome> outcomes(items.size());
    // The run in hand was had by a claim: only a store given up since is refused here.
    if (withdrawn_) {
        for (FileOutcome& o : outcomes) o = FileOutcome{FileStatus::WriteFailed, T().storeInUse};
        return outcomes;
    }
    const FileLock writing = WriteLock(FileLock::Kind::Exclusive);
    RestoreJournal journal;
    std::vector<std::size_t> recorded;  // the item of each temporary in the journal
    for (std::size_t i = 0; i < items.size(); ++i) {
        const RestoreItem& item = items[i];
        if (!hasRun_ || item.entry >= entries_ || !manifest_.CopyOf(item.entry).has()) {
            outcomes[i] = FileOutcome{FileStatus::Missing, {}};
            continue;
        }
        // Only a copy that is still the frame written is decoded, as ReadCopy does.
        const StoredCopy& c = manifest_.CopyOf(item.entry);
        if (FileOutcome whole = files_.CheckCopy(PlaceOf(c), c.frame); !whole.ok()) {
            outcomes[i] = whole;
            continue;
        }
        std::string temporary = files_.TemporaryBeside(item.target);
        if (temporary.empty()) {
            outcomes[i] = FileOutcome{FileStatus::WriteFailed, {}};
            continue;
        }
        journal.temporaries.push_back(std::move(temporary));
        recorded.push_back(i);
    }
    if (recorded.empty()) return outcomes;
    // No temporary file is created before the store can name it to the next start.
    const FileOutcome noted = files_.WriteFile(JournalPath(), journal.ToText());
    if (!noted.ok()) {
        for (std::size_t i : recorded) outcomes[i] = noted;
        return outcomes;
    }
    for (std::size_t k = 0; k < recorded.size(); ++k) {
        const RestoreItem& item = items[recorded[k]];
        const StoredCopy& c = manifest_.CopyOf(item.entry);
        const std::string& temporary = journal.temporaries[k];
        outcomes[recorded[k]] = files_.DecompressTo(PlaceOf(c), c.content, item.target,
                                                    temporary, {c.mtime, c.mtimeNs, c.mode});
        // A failed restore leaves no temporary of its own; a file of that name now is
        // someone else's, which the record must not name.
        if (!outcomes[recorded[k]].ok() && FileSystem::HostEntryAt(temporary).Exists()) {
            RestoreJournal rest;
            for (std::size_t j = k + 1; j < recorded.size(); ++j)
                rest.temporaries.push_back(journal.temporaries[j]);
            files_.WriteFile(JournalPath(), rest.ToText());
        }
    }
    files_.RemoveFile(JournalPath());
    return outcomes;
}

void RunStore::FinishInterruptedRestores() const {
    ReadOutcome text = files_.ReadFile(JournalPath(), 1024 * 1024 * 64, Links::Refuse);
    if (text.status == FileStatus::Missing) return;
    bool allGone = true;
    if (std::optional<RestoreJournal> journal = RestoreJournal::Parse(text.bytes)) {
        for (const std::string& temporary : journal->temporaries) {
            FileOutcome removed = files_.RemoveTemporary(temporary);
            // Gone (renamed into place, never created) or no temporary of this program's.
            if (!removed.ok() && removed.status != FileStatus::Missing &&
                removed.status != FileStatus::NotOrdinary) {
                allGone = false;
            }
        }
    }
    // A record that could not be read names nothing to remove; one whose files could not
    // all be removed now is kept for the next start.
    if (allGone) files_.RemoveFile(JournalPath());
}

}  // namespace tolmi
