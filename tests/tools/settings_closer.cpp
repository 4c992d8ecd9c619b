// One copy of the program reduced to its settings: loads C:\TOOLS\tolmi.ini as the load
// step does, says so with one byte on stdout, waits until stdin is closed, changes every
// setting to values of its own and closes. Run many at once to close together.
//
//   settings_closer <host directory of C:> <instance count>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/MainWindowModel.h"
#include "app/Settings.h"
#include "platform/DriveTable.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "tests/SettingsLoad.h"

int main(int argc, char** argv) {
    using namespace tolmi;
    using tolmi::testing::ReadAsLoadStepDoes;
    if (argc != 3) {
        std::fprintf(stderr, "usage: settings_closer <host dir of C:> <instance count>\n");
        return 2;
    }
    const int id = std::atoi(argv[2]);
    if (id < 1 || id > 20) return 2;

    DriveTable drives;
    drives.Set('C', DriveType::Fixed, argv[1]);
    drives.SetWindowsDirectory("C:\\WINDOWS");
    FileSystem fs(drives);
    Profile profile(fs);

    MainWindowModel model;
    model.paths.instanceCount = id;
    model.frame.screenWidth = 1024 * 15;
    model.frame.screenHeight = 768 * 15;
    ReadAsLoadStepDoes(model, fs, profile, "C:\\TOOLS");

    if (write(1, "r", 1) != 1) return 3;
    char byte;
    while (read(0, &byte, 1) > 0) {
    }

    const std::string idText = std::to_string(id);
    model.frame.left = id * 100;
    model.frame.top = id * 100 + 1;
    model.options.logAtStop = id % 2 == 0;
    model.options.minimizeWhileRunning = id % 3 == 0;
    model.options.backup[0] = id % 2 == 1;
    model.options.backup[1] = id % 3 == 0;
    model.options.backup[2] = id % 4 == 0;
    model.options.backup[3] = id % 5 == 0;
    model.paths.editorCommand = "editor" + idText + ".exe";
    model.paths.editorChanged = true;
    model.input.patterns.push_back("c:\\copy" + idText + "\\1.ini");
    model.input.patterns.push_back("c:\\copy" + idText + "\\2.ini");
    SaveSettings(model, profile);
    return 0;
}
