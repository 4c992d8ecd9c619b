#pragma once

#include "app/MainWindowModel.h"
#include "monitor/Session.h"
#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "platform/Profile.h"
#include "platform/scripted/Scripted.h"
#include "store/RunStore.h"
#include "store/StoreServices.h"
#include "tests/TempDir.h"

namespace tolmi::testing {

// The program's world without a display: drive C: on a temporary directory (Windows in
// C:\WINDOWS), the real file system and profile on it, scripted window services and the
// window's model, all bundled the way an operation takes them.
struct TestMachine {
    TempDir tmp;
    FileSystem fs{tmp.Drives()};
    Profile profile{fs};
    scripted::MessageBox box;
    scripted::Clipboard clipboard;
    scripted::HelpViewer help;
    scripted::MousePointer pointer;
    scripted::EventYield yield;
    scripted::Launcher launcher;
    scripted::Clock clock;
    StoreServices services{{fs, profile, box, clipboard, help, pointer, yield, launcher, clock}};
    MainWindowModel model;
};

// The same world for a front end without a window: the real run store in C:\TOLMI
// among the services, and a session with its options and paths in place of the model.
struct StoredMachine {
    TempDir tmp;
    FileSystem fs{tmp.Drives()};
    Profile profile{fs};
    scripted::MessageBox box;
    scripted::Clipboard clipboard;
    scripted::HelpViewer help;
    scripted::MousePointer pointer;
    scripted::EventYield yield;
    scripted::Launcher launcher;
    scripted::Clock clock;
    HostCompressedFiles files;
    RunStore store{files, tmp.Dir("c/TOLMI")};
    StoreServices services{{fs, profile, box, clipboard, help, pointer, yield, launcher, clock},
                           &store};
    Session session;
    Options options;
    Paths paths;
};

}  // namespace tolmi::testing
