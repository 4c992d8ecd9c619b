/*
 * Carries a run's registry watch from start to undo. KeepRegistryInStore has the prefix's files
 * copied once the run is saved, CompareRegistryAtStop counts what changed, and RegistryChangesOf
 * and RegistryChangeOfRow read the files anew when the changes are to be shown or exported. These
 * four go through StoreOf, which yields no store unless it holds the session's run, and the
 * readers wait for the background work before they read the list. CheckRegistryRestore and
 * ClearWineServer belong to the undo: the first finds a running wineserver, the second waits for
 * it or ends it.
 */
#include "store/RegistryRun.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/WinePrefix.h"
#include "registry/RegistryExport.h"
#include "store/RegistryCopies.h"
#include "store/RunStore.h"
#include "store/StoreEntry.h"

namespace tolmi {

namespace {

// The store, when it holds the session's run.
RunStore* StoreOf(const Session& session, const Paths& paths, const StoreServices& services) {
    // Callers take a null result as nothing kept. The pointer is tested before HasRun() is called
    // on it.
    if (!paths.FirstCopy() || !session.store.holdsRun || session.store.withheld ||
        services.store == nullptr || !services.store->HasRun()) {
        return nullptr;
    }
    return services.store;
}

// The list of the registry's copies, once the start's background work has written it.
std::optional<RegistryCopies> KeptList(RunStore& store) {
    // The background work writes the list, so reading it earlier would find none. At a stop,
    // CompareRegistryAtStop has already waited with the window painted, and this wait is normally
    // passed by.
    if (store.Busy()) store.Wait({});
    return RegistryCopies::Read(store);
}

std::string DirectoryOf(const std::string& path) {
    // "/a/b/user.reg" gives "/a/b", "/user.reg" gives "/", and a bare "user.reg" gives ".", so the
    // result is never empty.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The same file under two spellings of its path (a link on the way, a drive's directory
// named through another).
bool SameFile(const std::string& a, const std::string& b) {
    // Equal spellings settle it without the disk, which matters for a deleted file: equivalent()
    // cannot confirm a path that does not exist. The error_code form makes such a failure a plain
    // false instead of an exception.
    if (a == b) return true;
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// What changed in the registry files against the copies the store lists; nullopt when it
// lists none.
std::optional<RegistryRunChange> ChangesAgainst(RunStore& store) {
    const std::optional<RegistryCopies> kept = KeptList(store);
    if (!kept) return std::nullopt;
    RegistryRunChange result;
    for (const RegistryCopies::Kept& k : kept->files) {
        // Not there at the start and not there now: nothing to tell.
        if (!k.copy.has() && !FileSystem::HostEntryAt(k.source).Exists()) continue;
        // Without a copy the empty outcome is a mere placeholder: CompareWithCopy sees the missing
        // copy first and reports NoCopy, which counts as a problem below.
        const ReadOutcome before = k.copy.has()
                                       ? RegistryCopies::ReadCopy(store, k, ContentDiff::kMaxBytes)
                                       : ReadOutcome{};
        RegistryFileChange change =
            CompareWithCopy(k.copy, store.Manifest().limits, before, k.source, store.Files());
        if (!change.Changed()) continue;
        // Three changed keys in one file and a second file that does not parse give changedKeys 3,
        // problems 1 and two entries in `files`.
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

FileOutcome ExportRegistryChanges(const RegistryRunChange& changes, CompressedFiles& files,
                                  const std::string& hostPath, std::size_t* leftOut) {
    std::vector<registry::RegistryExport::Hive> hives;
    for (const RegistryFileChange& file : changes.files) {
        // The hive points into `changes`, which must stay in place until Of() returns. Files that
        // did not parse have no key diff to export and are not counted in `leftOut`.
        if (file.parsed) hives.push_back({&file.diff, file.relativeTo});
    }
    const registry::RegistryExport exported = registry::RegistryExport::Of(hives);
    if (leftOut != nullptr) *leftOut = exported.leftOut;
    return files.WriteFile(hostPath, exported.bytes);
}

void KeepRegistryInStore(Session& session, const Options& options, const Paths& paths,
                         StoreServices& services, PressProgress& progress) {
    // Cleared before any return, so a start that keeps nothing does not show the state of the run
    // before it.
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
    // The min keeps the unsigned subtraction from wrapping: with a limit of 100, 30 used leaves 70
    // and 130 used leaves 0.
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
    return ChangesAgainst(*store).value_or(RegistryRunChange{});
}

void CompareRegistryAtStop(Session& session, const Paths& paths, StoreServices& services,
                           PressProgress& progress) {
    // Reset before the store is asked for, so that an early return leaves no counts of an earlier
    // stop. `kept` stays as the start set it unless a list is found.
    session.registry.compared = false;
    session.registry.changedKeys = 0;
    session.registry.problems = 0;
    RunStore* store = StoreOf(session, paths, services);
    // The wait for the start's background work is the window's to show, as the stop's is.
    if (store != nullptr && store->Busy()) store->Wait([&progress] { progress.Flushing(); });
    // A run resumed after a restart finds its list in the store as well.
    if (store == nullptr) return;
    const std::optional<RegistryRunChange> changes = ChangesAgainst(*store);
    if (!changes) return;
    session.registry.kept = true;
    session.registry.compared = true;
    session.registry.changedKeys = changes->changedKeys;
    session.registry.problems = changes->problems;
}

std::optional<RegistryFileChange> RegistryChangeOfRow(const Session& session, const Paths& paths,
                                                      StoreServices& services, std::size_t row) {
    RunStore* store = StoreOf(session, paths, services);
    const StatusRows& rows = session.rows;
    if (store == nullptr || row >= rows.size()) return std::nullopt;
    const RowKind kind = rows.Kind(row);
    if (kind != RowKind::Updated && kind != RowKind::Deleted) return std::nullopt;
    const std::string host = rows.HostPath(row);
    if (!WinePrefix::IsRegistryName(host)) return std::nullopt;

    const std::optional<std::size_t> entry = StoreEntryOf(session, paths, services, row);
    // `rest` stands in for a row without a store entry. Its content is not read, but it is what
    // such a row's result carries as its copy at the end.
    const StoredCopy& own = entry ? store->Manifest().CopyOf(*entry) : store->Manifest().rest;
    if (entry && own.has()) {
        return CompareWithCopy(own, store->Manifest().limits,
                               store->ReadCopy(*entry, ContentDiff::kMaxBytes), host,
                               store->Files());
    }
    // The row's own copy was over the per-file limit; the registry's copy never is.
    const std::optional<RegistryCopies> kept = KeptList(*store);
    if (!kept) return std::nullopt;
    for (const RegistryCopies::Kept& k : kept->files) {
        if (!k.copy.has() || !SameFile(k.source, host)) continue;
        RegistryFileChange change =
            CompareWithCopy(k.copy, store->Manifest().limits,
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
        if (!WinePrefix::IsRegistryName(host)) continue;
        const WinePrefix prefix(DirectoryOf(host));
        // The first running server ends the search, so one check names one prefix. Rows from two
        // prefixes whose servers both run need another check after the first is cleared.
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
    // Both calls are given a time, 60 s to wait or 10 s to end, so the server may still be there
    // afterwards.
    if (choice == ServerChoice::Wait) {
        server.WaitForEnd(prefix, 60s, nullptr);
    } else {
        server.End(prefix, 10s);
    }
    // Told by the server's own state, whatever the programs said.
    return server.IsRunning(prefix) ? ServerCleared::StillRunning : ServerCleared::Gone;
}

}  // namespace tolmi
