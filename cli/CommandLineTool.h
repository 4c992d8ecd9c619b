#pragma once

#include <cstdio>
#include <string>

#include "cli/CliArguments.h"

namespace tolmi {

// tolmi-cli's commands on the window's own logic: the same program directory, settings,
// log, drive table and run store, none of them changed beyond what a command asks for
// (the settings file is only read). Owns nothing beyond one command: each call reads the
// environment afresh, does the command and returns its exit status; the report goes to
// `out`, every message to `err`.
class CommandLineTool {
  public:
    CommandLineTool(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

    int Run(const CliRequest& request);

  private:
    std::FILE* out_;
    std::FILE* err_;
};

// "tolmi-cli 1.00" and a line feed.
std::string CliVersionText();

}  // namespace tolmi
