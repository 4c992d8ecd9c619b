#pragma once

#include <string>

#include "platform/ProgramRunner.h"
#include "platform/WineServer.h"

namespace tolmi {

// The host's wineserver: waited for by `wineserver -w` and ended by `wineserver -k`, both
// found along $PATH and run on the prefix, each in a process group of its own so that a
// wait given up kills the waiter and nothing else.
//
// Whether one runs is told by the lock that a running wineserver holds (a POSIX write lock
// on the file "lock" in its server directory), found the ways Wine names that directory
// after the prefix directory's device and inode numbers in hex, "server-<dev>-<inode>":
// under "<tmp>/.wine-<uid>/" (Wine's own rule), or under "$TMPDIR/<name>/" and
// "<tmp>/<name>/" where the prefix's file "wineserver" holds the name of a private
// directory (Debian's rule, the name as "wine-XXXXXX").
class HostWineServer final : public WineServer {
  public:
    // `tmp`: where Wine keeps its server directories, "/tmp" but in tests.
    explicit HostWineServer(ProgramRunner& runner, std::string tmp = "/tmp");

    bool IsRunning(const WinePrefix& prefix) const override;
    WineServerWait WaitForEnd(const WinePrefix& prefix, std::chrono::milliseconds limit,
                              const WaitStopper* stopper) override;
    WineServerEnd End(const WinePrefix& prefix, std::chrono::milliseconds limit) override;

  private:
    ProgramRunner& runner_;
    std::string tmp_;
};

}  // namespace tolmi
