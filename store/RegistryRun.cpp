#include "store/RegistryRun.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "monitor/Texts.h"
#include "platform/Text.h"
#include "platform/WinePrefix.h"
#include "registry/RegistryExport.h"
#include "store/RegistryCopies.h"
#include "store/RunStore.h"
#include "store/StoreEntry.h"

namespace tolmi {

namespace {

using registry::RegistryProblem;

// The store, when it holds the session's run.
RunStore* StoreOf(const Session& session, const Paths& paths, const StoreServices& services) {
    if (!paths.FirstCopy() || !session.store.holdsRun || session.store.withheld ||
        services.store == nullptr || !services.store->HasRun()) {
        return nullptr;
    }
    return services.store;
}

// The list of the registry's copies, once the start's background work has written it.
std::optional<RegistryCopies> KeptList(RunStore& store) {
    if (store.Busy()) store.Wait({});
    return RegistryCopies::Read(store);
}

std::string HostNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsRegistryName(const std::string& hostPath) {
    const std::string name = text::Lower(HostNameOf(hostPath));
    return name == "system.reg" || name == "user.reg" || name == "userdef.reg";
}

// The same file under two spellings of its path (a link on the way, a drive's directory
// named through another).
bool SameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// A registry file's comparison when the copy or the file cannot be read as bytes.
RegistryFileChange Unread(const std::string& hostPath, ContentChange lines) {
    RegistryFileChange change;
    change.name = HostNameOf(hostPath);
    change.hostPath = hostPath;
    change.lines = std::move(lines);
    return change;
}

// The change of a file whose copy `copy` is at hand as `before`, the file read now.
RegistryFileChange CompareWithFile(const StoredCopy& copy, const StoreLimits& limits,
                                   const ReadOutcome& before, const std::string& hostPath,
                                   CompressedFiles& files) {
    ContentChange lines;
    lines.copy = copy;
    lines.limits = limits;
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

// What changed in the registry files against the copies `kept` lists.
RegistryRunChange ChangesAgainst(const RegistryCopies& kept, RunStore& store) {
    RegistryRunChange result;
    for (const RegistryCopies::Kept& k : kept.files) {
        RegistryFileChange change;
        if (!k.copy.has()) {
            // Not there at the start and not there now: nothing to tell.
            if (!FileSystem::HostEntryAt(k.source).Exists()) continue;
            ContentChange none;
            none.status = ContentChange::Status::NoCopy;
            none.copy = k.copy;
            none.limits = store.Manifest().limits;
            change = Unread(k.source, std::move(none));
        } else {
            const ReadOutcome before = RegistryCopies::ReadCopy(store, k, ContentDiff::kMaxBytes);
            change = CompareWithFile(k.copy, store.Manifest().limits, before, k.source,
                                     store.Files());
        }
        if (!change.Changed()) continue;
        if (change.parsed) {
            result.changedKeys += change.diff.changedKeys;
        } else {
            ++result.problems;
        }
        result.files.push_back(std::move(change));
    }
    return result;
}

}  // namespace

bool RegistryFileChange::Changed() const {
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

FileOutcome ExportRegistryChanges(const RegistryRunChange& changes, CompressedFiles& files,
                                  const std::string& hostPath, std::size_t* leftOut) {
    std::vector<registry::RegistryExport::Hive> hives;
    for (const RegistryFileChange& file : changes.files) {
        if (file.parsed) hives.push_back({&file.diff, file.relativeTo});
    }
    const registry::RegistryExport exported = registry::RegistryExport::Of(hives);
    if (leftOut != nullptr) *leftOut = exported.leftOut;
    return files.WriteFile(hostPath, exported.bytes);
}

void KeepRegistryInStore(Session& session, const Options& options, const Paths& paths,
                         StoreServices& services, PressProgress& progress) {
    session.registry = RegistryWatch{};
    RunStore* store = StoreOf(session, paths, services);
    if (!options.watchRegistry || paths.winePrefix.empty() || store == nullptr ||
        !session.store.runSaved) {
        return;
    }
    // Whatever the run's own copies left of its limit.
    const RunManifest& run = store->Manifest();
    std::uint64_t used = 0;
    for (const StoredCopy& copy : run.copies) {
        if (copy.has()) used += StoreLimits::OnDisk(copy.content.size);
    }
    const std::uint64_t room = run.limits.perRun - std::min(used, run.limits.perRun);
    const std::array<std::string, 3> sources = WinePrefix(paths.winePrefix).RegistryFiles();
    const RegistryCopies kept =
        RegistryCopies::Keep(*store, {sources.begin(), sources.end()}, room,
                             [&progress] { progress.Saving(); });
    progress.Done();
    session.registry.kept = std::any_of(kept.files.begin(), kept.files.end(),
                                        [](const RegistryCopies::Kept& k) { return k.copy.has(); });
}

RegistryRunChange RegistryChangesOf(const Session& session, const Paths& paths,
                                    StoreServices& services) {
    RunStore* store = StoreOf(session, paths, services);
    if (store == nullptr) return {};
    const std::optional<RegistryCopies> kept = KeptList(*store);
    if (!kept) return {};
    return ChangesAgainst(*kept, *store);
}

void CompareRegistryAtStop(Session& session, const Paths& paths, StoreServices& services,
                           PressProgress& progress) {
    session.registry.compared = false;
    session.registry.changedKeys = 0;
    session.registry.problems = 0;
    RunStore* store = StoreOf(session, paths, services);
    // The wait for the start's background work is the window's to show, as the stop's is.
    if (store != nullptr && store->Busy()) store->Wait([&progress] { progress.Flushing(); });
    // A run resumed after a restart finds its list in the store as well.
    if (store == nullptr) return;
    const std::optional<RegistryCopies> kept = KeptList(*store);
    if (!kept) return;
    const RegistryRunChange changes = ChangesAgainst(*kept, *store);
    session.registry.kept = true;
    session.registry.compared = true;
    session.registry.changedKeys = changes.changedKeys;
    session.registry.problems = changes.problems;
}

std::optional<RegistryFileChange> RegistryChangeOfRow(const Session& session, const Paths& paths,
                                                      StoreServices& services, std::size_t row) {
    RunStore* store = StoreOf(session, paths, services);
    const StatusRows& rows = session.rows;
    if (store == nullptr || row >= rows.size()) return std::nullopt;
    const RowKind kind = rows.Kind(row);
    if (kind != RowKind::Updated && kind != RowKind::Deleted) return std::nullopt;
    const std::string host = rows.HostPath(row);
    if (!IsRegistryName(host)) return std::nullopt;

    const std::optional<std::size_t> entry = StoreEntryOf(session, paths, services, row);
    const StoredCopy& own = entry ? store->Manifest().CopyOf(*entry) : store->Manifest().rest;
    if (entry && own.has()) {
        return CompareWithFile(own, store->Manifest().limits,
                               store->ReadCopy(*entry, ContentDiff::kMaxBytes), host,
                               store->Files());
    }
    // The row's own copy was over the per-file limit; the registry's copy never is.
    const std::optional<RegistryCopies> kept = KeptList(*store);
    if (!kept) return std::nullopt;
    for (const RegistryCopies::Kept& k : kept->files) {
        if (!k.copy.has() || !SameFile(k.source, host)) continue;
        RegistryFileChange change =
            CompareWithFile(k.copy, store->Manifest().limits,
                            RegistryCopies::ReadCopy(*store, k, ContentDiff::kMaxBytes), host,
                            store->Files());
        // The undo is the row's, from its own copy: the registry's copy lends its lines only.
        change.lines.copy = own;
        return change;
    }
    return std::nullopt;
}

std::vector<std::size_t> RowsToRestore(const Session& session) {
    std::vector<std::size_t> rows;
    for (std::size_t row = 0; row < session.rows.size(); ++row) {
        const RowKind kind = session.rows.Kind(row);
        if ((kind == RowKind::Updated || kind == RowKind::Deleted) && !session.rows.Marked(row))
            rows.push_back(row);
    }
    return rows;
}

RegistryRestoreCheck CheckRegistryRestore(const Session& session, const WineServer& server,
                                          const std::vector<std::size_t>& rows) {
    RegistryRestoreCheck check;
    for (std::size_t row : rows) {
        if (row >= session.rows.size()) continue;
        const std::string host = session.rows.HostPath(row);
        if (!IsRegistryName(host)) continue;
        const WinePrefix prefix(DirectoryOf(host));
        if (server.IsRunning(prefix)) {
            check.state = RegistryRestoreCheck::State::ServerRunning;
            check.prefix = prefix;
            return check;
        }
        check.state = RegistryRestoreCheck::State::ServerNotRunning;
        check.prefix = prefix;
    }
    return check;
}

ServerCleared ClearWineServer(WineServer& server, const WinePrefix& prefix, ServerChoice choice) {
    using namespace std::chrono_literals;
    if (choice == ServerChoice::Wait) {
        server.WaitForEnd(prefix, 60s, nullptr);
    } else {
        server.End(prefix, 10s);
    }
    // Told by the server's own state, whatever the programs said.
    return server.IsRunning(prefix) ? ServerCleared::StillRunning : ServerCleared::Gone;
}

}  // namespace tolmi
