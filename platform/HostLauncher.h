#pragma once

#include <QString>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Launcher.h"

namespace tolmi {

// Starts programs on the host, detached and never through a shell. The program named by
// the command line is found as a DOS path (with a drive or a backslash) through the file
// system, as a host path (with "/") as it is, or else by name along $PATH. A Windows
// program (a DOS path, or a name ending in .exe, .com or .bat) that the host cannot run
// itself is started through Wine when wine and winepath are found along $PATH, with the
// file as Wine's own Windows path for it: a file that is there only when it is a Windows
// executable, a bare name that is not on the host for Wine to find. Wine is watched for
// `wineWatch` after it starts, and an exit with a failure in that time is the launch's.
class HostLauncher final : public Launcher {
  public:
    static constexpr std::chrono::milliseconds kWineWatch{2000};

    explicit HostLauncher(const FileSystem& fs, std::chrono::milliseconds wineWatch = kWineWatch);

    LaunchResult Launch(std::string_view commandLine, const std::string& lastArgument) override;

  private:
    LaunchResult LaunchThroughWine(const std::vector<std::string>& words,
                                   const std::optional<QString>& hostProgram,
                                   const std::string& lastArgument, const std::string& hostFailure);

    const FileSystem& fs_;
    std::chrono::milliseconds wineWatch_;
};

}  // namespace tolmi
