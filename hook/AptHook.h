#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "hook/HookSettings.h"
#include "hook/LimitedChild.h"
#include "platform/SystemStore.h"

class QJsonObject;

namespace tolmi::hook {

// Where the hook works. The defaults are the system's; tests give their own.
struct HookPlaces {
    std::string store = kSystemStoreDir;
    std::string conf = "/etc/tolmi/apt-hook.conf";
    std::string program = "tolmi-cli";
};

// The package manager's hook: before dpkg runs it starts a run of tolmi-cli on the system
// store, keeps what apt says it will do with the run, and after dpkg it stops the run and
// keeps the report with apt's command lines and packages. It owns the hook's directory in
// the store ("hook/": current.json for the open run, last.json and interrupted.json for
// the last stopped ones); the run itself is tolmi-cli's. Each step returns the one line
// (CP932) worth printing, empty for none, and never fails: whatever goes wrong, apt goes
// on, and the line says why nothing was recorded.
class AptHook {
  public:
    explicit AptHook(HookPlaces places);

    std::string Before();
    // Reads apt's stream from `fd` to its end before anything else.
    std::string Packages(int fd);
    std::string After();

    // The descriptor apt writes the stream to: APT_HOOK_INFO_FD when it names an open
    // descriptor, else standard input.
    static int StreamDescriptor();

  private:
    enum class StopKind { AfterDpkg, Interrupted };
    using Deadline = std::chrono::steady_clock::time_point;

    std::optional<std::string> PrepareStore() const;
    ChildOutcome Cli(std::initializer_list<std::string> args, Deadline deadline) const;
    std::string KeepStop(const ChildOutcome& stop, StopKind kind, std::chrono::seconds limit);
    std::string Failure(const ChildOutcome& outcome, std::chrono::seconds limit) const;
    std::string WriteJson(const std::string& path, const QJsonObject& object) const;
    QJsonObject Current() const;

    HookPlaces places_;
    HookSettings settings_;
    std::string hookDir_;
    std::string currentFile_;
};

}  // namespace tolmi::hook
