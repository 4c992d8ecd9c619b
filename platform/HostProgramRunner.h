#pragma once

#include "platform/ProgramRunner.h"

namespace tolmi {

// Starts programs on the host with posix_spawn, waits for them through a pidfd, and never
// lets one become a zombie: a program whose handle goes while it runs is reaped by a
// thread of its own when it ends. Nothing this process ignores or blocks is handed on: the
// program starts with every signal at its default and none blocked.
class HostProgramRunner final : public ProgramRunner {
  public:
    ProgramStart Start(const ProgramCommand& command) override;
};

}  // namespace tolmi
