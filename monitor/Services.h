#pragma once

#include "platform/Clipboard.h"
#include "platform/EventYield.h"
#include "platform/FileSystem.h"
#include "platform/HelpViewer.h"
#include "platform/Launcher.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"
#include "platform/Profile.h"
#include "platform/TimeText.h"

namespace tolmi {

// The platform services an operation may use, chosen where the program is put together
// (host ones in the program, scripted ones in tests).
struct Services {
    const FileSystem& fs;
    const Profile& profile;
    MessageBox& messageBox;
    Clipboard& clipboard;
    HelpViewer& help;
    MousePointer& pointer;
    EventYield& yield;
    Launcher& launcher;
    const Clock& clock;
};

}  // namespace tolmi
