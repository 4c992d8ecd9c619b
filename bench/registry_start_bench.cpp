// One start of a run on the default pattern (c:\windows\*.ini) in a Wine prefix, with or
// without the registry's copies (レジストリも監視), as a whole process: bench/registry_start.sh
// pairs the two. Prints start_ms=, the press alone; the process's own time includes the
// store's files put on the disk.
//   registry_start_bench PREFIX_DIR PROGRAM_DIR 0|1
#include <chrono>
#include <cstdio>
#include <string>

#include "app/Environment.h"
#include "app/MainWindowModel.h"
#include "app/WindowCommands.h"
#include "platform/DriveTable.h"
#include "store/RunStoreSteps.h"
#include "tests/TestMachine.h"

using namespace tolmi;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PREFIX_DIR PROGRAM_DIR 0|1\n", argv[0]);
        return 2;
    }
    const std::string prefix = argv[1];
    std::optional<DriveTable> drives = DriveTable::FromWinePrefix(prefix);
    if (!drives) {
        std::fprintf(stderr, "not a Wine prefix: %s\n", prefix.c_str());
        return 2;
    }
    testing::Machine m(*drives, argv[2]);
    MainWindowModel model;
    FormProgramDirectory(model, "C:\\");
    model.paths.winePrefix = prefix;
    model.options.watchRegistry = std::string(argv[3]) == "1";
    model.input.patternText = "c:\\windows\\*.ini";

    const auto begun = std::chrono::steady_clock::now();
    ToggleMonitoring(model, m.services);
    const auto ended = std::chrono::steady_clock::now();
    if (model.session.idle || !m.box.shown.empty()) {
        std::fprintf(stderr, "the start failed\n");
        return 1;
    }
    std::printf("start_ms=%.3f registry_kept=%d\n",
                std::chrono::duration<double, std::milli>(ended - begun).count(),
                model.session.registry.kept ? 1 : 0);
    // A run left open for the next round's start to replace; its files on the disk first.
    FinishStoreWork(model.session, model.paths, m.services);
    return 0;
}
