#pragma once

#include <filesystem>
#include <string>

#include "app/Environment.h"
#include "platform/DriveTable.h"
#include "platform/scripted/ScriptedWine.h"
#include "tests/TempDir.h"
#include "tests/TestMachine.h"

namespace tolmi::testing {

// A Wine prefix on a temporary directory, its drives read from its dosdevices as the
// program reads them: C: its drive_c (Windows in C:\windows, with win.ini and system.ini)
// and D: the prefix itself, so that a pattern can reach its registry files. The real run
// store lies beside it, a scripted wineserver and boxes stand in for the rest; registry
// watching is on, as the settings make it on such drives.
struct PrefixMachine : MachineDir, Machine {
    PrefixMachine() : Machine(*DriveTable::FromWinePrefix(Layout(tmp)), tmp.Dir("tolmi"), &wine) {
        FormProgramDirectory(model, "C:\\TOLMI");
        model.paths.winePrefix = prefix;
        model.options.watchRegistry = true;
    }
    std::string prefix = tmp.Dir("prefix");
    scripted::WineServer wine;
    MainWindowModel model;

    std::string Path(const std::string& name) const { return prefix + "/" + name; }
    // Writes a file of the prefix anew with its time, as Wine writes its registry: a new
    // file renamed over the old one.
    void Write(const std::string& name, const std::string& bytes, std::int64_t time) const {
        const std::string fresh = Path("." + name + ".new");
        TempDir::Write(fresh, bytes);
        TempDir::SetTime(fresh, time);
        std::filesystem::rename(fresh, Path(name));
    }
    // The same written in place, as Wine never writes it.
    void WriteInPlace(const std::string& name, const std::string& bytes, std::int64_t time) const {
        TempDir::Write(Path(name), bytes);
        TempDir::SetTime(Path(name), time);
    }

  private:
    static std::string Layout(const TempDir& tmp) {
        const std::string p = tmp.Dir("prefix");
        tmp.File("prefix/drive_c/windows/win.ini", "[windows]\r\n");
        tmp.File("prefix/drive_c/windows/system.ini", "[boot]\r\n");
        tmp.Dir("prefix/dosdevices");
        tmp.Dir("prefix/drive_c/TOLMI");
        std::filesystem::create_directory_symlink("../drive_c", p + "/dosdevices/c:");
        std::filesystem::create_directory_symlink("..", p + "/dosdevices/d:");
        return p;
    }
};

}  // namespace tolmi::testing
