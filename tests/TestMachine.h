#pragma once

#include <string>

#include "app/MainWindowModel.h"
#include "monitor/Session.h"
#include "platform/DriveTable.h"
#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "platform/Profile.h"
#include "platform/WineServer.h"
#include "platform/scripted/Scripted.h"
#include "store/RunStore.h"
#include "store/StoreServices.h"
#include "tests/TempDir.h"

namespace tolmi::testing {

// The program's services around a drive table: the real file system and profile on it,
// scripted window services, the real compressed files, and all of them bundled the way an
// operation takes them. What differs between machines is where the run store lies (with an
// empty directory there is none among the services) and which wineserver is asked (none
// when null). The bundle points into the machine, so it is never copied.
struct Machine {
    explicit Machine(const DriveTable& drives, const std::string& storeDir = {},
                     WineServer* wineServer = nullptr)
        : fs(drives),
          store(files, storeDir),
          services{{fs, profile, box, clipboard, help, pointer, yield, launcher, clock},
                   storeDir.empty() ? nullptr : &store,
                   wineServer} {}
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    FileSystem fs;
    Profile profile{fs};
    scripted::MessageBox box;
    scripted::Clipboard clipboard;
    scripted::HelpViewer help;
    scripted::MousePointer pointer;
    scripted::EventYield yield;
    scripted::Launcher launcher;
    scripted::Clock clock;
    HostCompressedFiles files;
    RunStore store;
    StoreServices services;
};

// The temporary directory a machine's drives lie on, made before the machine itself.
struct MachineDir {
    TempDir tmp;
};

// The program's world without a display: drive C: on a temporary directory (Windows in
// C:\WINDOWS), no run store, and the window's model.
struct TestMachine : MachineDir, Machine {
    TestMachine() : Machine(tmp.Drives()) {}
    MainWindowModel model;
};

// The same world for a front end without a window: the real run store in C:\TOLMI
// among the services, and a session with its options and paths in place of the model.
struct StoredMachine : MachineDir, Machine {
    StoredMachine() : Machine(tmp.Drives(), tmp.Dir("c/TOLMI")) {}
    Session session;
    Options options;
    Paths paths;
};

}  // namespace tolmi::testing
