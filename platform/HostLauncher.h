#pragma once

#include <string>
#include <string_view>

#include "platform/FileSystem.h"
#include "platform/Launcher.h"

namespace tolmi {

// Starts programs on the host, detached and never through a shell. The program named by
// the command line is found as a DOS path (with a drive or a backslash) through the file
// system, as a host path (with "/") as it is, or else by name along $PATH.
class HostLauncher final : public Launcher {
  public:
    explicit HostLauncher(const FileSystem& fs);

    LaunchResult Launch(std::string_view commandLine, const std::string& lastArgument) override;

  private:
    const FileSystem& fs_;
};

}  // namespace tolmi
