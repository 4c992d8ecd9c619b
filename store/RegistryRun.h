#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/PressProgress.h"
#include "store/StoreServices.h"
#include "monitor/Session.h"
#include "platform/WineServer.h"
#include "store/RegistryFileChange.h"

namespace tolmi {

// The registry changes of a run, file by file in the prefix's order.
struct RegistryRunChange {
    std::vector<RegistryFileChange> files;
    std::size_t changedKeys = 0;
    std::size_t problems = 0;  // files that could not be compared key by key
};

// The registry changes of `changes` as one .reg file that `wine regedit` applies to another
// prefix, written to `hostPath` (replacing what is there, never through a link). The
// changes a .reg file cannot carry are counted in `leftOut`.
FileOutcome ExportRegistryChanges(const RegistryRunChange& changes, CompressedFiles& files,
                                  const std::string& hostPath, std::size_t* leftOut = nullptr);

// レジストリも監視 at a start, after the run went into the store: copies the prefix's three
// registry files into it, whatever the pattern and the per-file limit, within what the run's
// limit leaves. A start without the option, without a prefix or without the store keeps none.
void KeepRegistryInStore(Session& session, const Options& options, const Paths& paths,
                         StoreServices& services, PressProgress& progress);

// At a stop, first: waits for the start's background work (the registry's copies), the
// window painted saying so meanwhile, then compares the registry files kept at the start with the files now, for the window's status
// line and its menu item.
void CompareRegistryAtStop(Session& session, const Paths& paths, StoreServices& services,
                           PressProgress& progress);

// The registry changes of the last run, each file read now (as the diff window reads a row's).
RegistryRunChange RegistryChangesOf(const Session& session, const Paths& paths,
                                    StoreServices& services);

// The registry change of a report row that is one of the prefix's registry files (or reads
// as a Wine registry file): from the row's own copy, or from the registry copy when the row
// has none. nullopt for any other row.
std::optional<RegistryFileChange> RegistryChangeOfRow(const Session& session, const Paths& paths,
                                                      StoreServices& services, std::size_t row);

// The rows a すべて元に戻す would restore (updated or deleted, not yet undone).
std::vector<std::size_t> RowsToRestore(const Session& session);

// Before a Wine registry file (system.reg, user.reg, userdef.reg) is put back: whether the
// wineserver of its prefix (the directory that holds it) runs, which would write its
// registry over the restored file when it ends.
struct RegistryRestoreCheck {
    enum class State { NoRegistryFile, ServerNotRunning, ServerRunning };
    State state = State::NoRegistryFile;
    std::optional<WinePrefix> prefix;  // set unless NoRegistryFile
    bool Refused() const { return state == State::ServerRunning; }
};
RegistryRestoreCheck CheckRegistryRestore(const Session& session, const WineServer& server,
                                          const std::vector<std::size_t>& rows);

// What the user chose to do about a running wineserver: wait for it, or end it.
enum class ServerChoice { Wait, End };
// How that went: the server is gone, or still runs (the wait gave up, or it would not end).
enum class ServerCleared { Gone, StillRunning };
ServerCleared ClearWineServer(WineServer& server, const WinePrefix& prefix, ServerChoice choice);

}  // namespace tolmi
