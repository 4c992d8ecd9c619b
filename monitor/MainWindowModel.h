#pragma once

#include <array>
#include <string>
#include <vector>

#include "monitor/RunManifest.h"
#include "monitor/Snapshot.h"
#include "monitor/StatusRows.h"
#include "monitor/SystemFileBackup.h"
#include "monitor/Texts.h"

namespace tolmi {

enum class WindowState { Normal, Minimized, Maximized };
enum class Picture { Idle, Monitoring };

struct MenuItemModel {
    bool checked = false;
    bool enabled = true;
};

// The main window's state: what its controls show and everything the window owns for its
// whole life. ui/ binds it to the Qt widgets both ways; the operations work on it alone.
struct MainWindowModel {
    static constexpr int kClientWidth = 4935;   // twips
    static constexpr int kClientHeight = 3840;  // twips

    // Window.
    std::string caption = T().title;  // also the application title
    WindowState windowState = WindowState::Normal;
    int left = 0, top = 0;            // outer frame, twips
    int width = kClientWidth, height = kClientHeight;  // outer frame, twips
    // The edges that came from their defaults (no stored position) rather than the file.
    bool leftDefaulted = false, topDefaulted = false;
    int screenWidth = 0, screenHeight = 0;             // twips
    Picture icon = Picture::Monitoring;

    // Controls.
    std::string cmdOnOffCaption = T().cmdWatch;
    bool cmdOnOffEnabled = false;
    bool cmdDelEnabled = false;
    bool lblFileEnabled = true;
    bool cboSchDirEnabled = true;
    std::string cboSchDirText;
    std::vector<std::string> cboSchDirItems;
    bool lstStatusVisible = true;
    StatusRows lstStatusRows;
    bool lblMessageVisible = false;
    std::string lblMessageCaption;
    Picture imgOnOff = Picture::Idle;

    // Menus.
    MenuItemModel mnuIcon, mnuLog;
    MenuItemModel mnuClip{false, false};
    MenuItemModel mnuBkupConfig, mnuBkupAutoexec, mnuBkupWinIni, mnuBkupSystemIni;
    // The run store's items: whether a start keeps the before-copies, whether a stop also
    // compares content, undoing the whole report, leaving the program with the run open.
    MenuItemModel mnuKeepCopies{true, true};
    MenuItemModel mnuCompareContent;
    MenuItemModel mnuUndoAll{false, false};
    MenuItemModel mnuSuspend{false, false};

    // Row selection.
    int selectedRowIndex = -1;
    std::string selectedRowText;

    // Monitoring run.
    bool idle = true;
    bool closing = false;
    bool closed = false;  // the closing step has run; nothing may start afterwards
    std::string pattern;
    std::string dirPart;
    Snapshot working;
    Snapshot start;
    std::string startTime;
    std::string stopTime;
    std::vector<std::string> skipped;  // what the last snapshot could not read
    // The run store holds the run of `start` (from its start or its resume on); false
    // before the first start, in later copies, and once the store was given up.
    bool storeHoldsRun = false;
    // That run's manifest reached the disk, so the run survives the end of the program.
    bool runSaved = false;
    // The program ends with the run left open (監視を保留して終了).
    bool suspending = false;
    // This copy works without the run store, as later copies do: a live copy owns it, or it
    // holds an open run of a directory this copy's drives do not lead to.
    bool storeWithheld = false;

    // Discovered paths and settings held by the window.
    int instanceCount = 1;
    std::string programDir;
    std::string settingsPath;
    std::string windowsDir;
    std::string bootRoot;
    std::string backupExtension;
    std::string logFileName;
    std::string logFilePath;
    std::string editorCommand;
    bool editorChanged = false;
    std::array<SystemFileBackup, 4> systemFiles;
    // The run store's limits (its switch is mnuKeepCopies), and the ticks as the settings
    // gave them, so that only what the user changed is written back.
    StoreLimits storeLimits;
    bool keepCopiesAtLoad = true;
    bool compareContentAtLoad = false;

    // The four backup switches in record order.
    std::array<MenuItemModel*, 4> BackupSwitches() {
        return {&mnuBkupConfig, &mnuBkupAutoexec, &mnuBkupWinIni, &mnuBkupSystemIni};
    }
};

}  // namespace tolmi
