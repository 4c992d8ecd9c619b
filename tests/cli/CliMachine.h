#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/TempDir.h"
#include "tests/cli/CliProcess.h"

namespace tolmi::testing {

inline const std::int64_t kOld = LocalTime(1995, 7, 14, 9, 5, 7);
inline const std::int64_t kNew = LocalTime(1995, 7, 15, 18, 30, 0);

// A drive C of its own with a Windows directory, and a per-user program directory, so that
// tolmi-cli's settings, log and run store are the test's alone.
struct CliMachine {
    TempDir tmp;
    std::string win = tmp.Dir("c/WINDOWS");
    std::string home = tmp.Dir("home");
    std::string drives = tmp.File(
        "drives.ini", "[Drives]\nC=fixed " + tmp.path() + "/c\n[Windows]\nDirectory=C:\\WINDOWS\n");

    CliMachine() {
        Put("WIN.INI", "[windows]\r\nload=\r\n", kOld);
        Put("SYSTEM.INI", "[boot]\r\n", kOld);
    }
    void Put(const std::string& name, const std::string& bytes, std::int64_t time) const {
        TempDir::Write(win + "/" + name, bytes);
        TempDir::SetTime(win + "/" + name, time);
    }
    std::string ProgramDir() const { return home + "/tolmi"; }
    CliProcess Process(std::vector<std::string> args) const {
        CliProcess p;
        p.args = std::move(args);
        p.env = {{"TOLMI_DRIVES", drives},
                 {"XDG_DATA_HOME", home},
                 {"HOME", home},
                 {"WINEPREFIX", tmp.path() + "/no-prefix"}};
        return p;
    }
    CliProcess Cli(std::vector<std::string> args) const { return Process(std::move(args)).Run(); }
};

}  // namespace tolmi::testing
