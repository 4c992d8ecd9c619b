#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/InstallerRunState.h"
#include "app/ShownRun.h"
#include "monitor/Session.h"

namespace tolmi {

enum class WindowState { Normal, Minimized, Maximized };

// What the user has typed and chosen in the window that is no option: the pattern text, the
// patterns offered, the selected row.
struct Input {
    std::string patternText;            // CP932, as typed
    std::vector<std::string> patterns;  // the drop-down list, in the order added
    // The selected row of the rows whose RowsGeneration is `selectedRows`: a selection on
    // rows that a start or stop has replaced since selects nothing.
    int selectedRow = -1;  // -1: none
    std::uint64_t selectedRows = 0;
};

// The language the windows speak; the log and the clipboard text are always Japanese.
enum class Language { Japanese, English };

// The user's choice of language, and the one read at load: only a change is written.
struct LanguageChoice {
    Language shown = Language::Japanese;
    Language atLoad = Language::Japanese;
};

// The main window's outer frame, in twips, and the screen it was placed on.
struct WindowFrame {
    static constexpr int kClientWidth = 4935;
    static constexpr int kClientHeight = 3840;

    WindowState windowState = WindowState::Normal;
    int left = 0, top = 0;
    int width = kClientWidth, height = kClientHeight;
    // The edges that came from their defaults (no stored position) rather than the file.
    bool leftDefaulted = false, topDefaulted = false;
    int screenWidth = 0, screenHeight = 0;
    // The client area (the design's, below the menu bar and above the status line) now, and
    // as the load step left it: the design's size scaled to the desktop's font, or the size
    // the settings kept. Only a size the user has changed is written back.
    int clientWidth = kClientWidth, clientHeight = kClientHeight;
    int clientWidthAtLoad = kClientWidth, clientHeightAtLoad = kClientHeight;
    bool sizeStored = false;  // the settings held a size
};

// Everything the main window owns for its whole life. Its look is derived from it alone
// (ViewOf); ui/ writes what the user did into `input` and `frame` and runs the commands.
struct MainWindowModel {
    Session session;
    Options options;
    Paths paths;
    Input input;
    WindowFrame frame;
    LanguageChoice language;
    InstallerRunState installer;
    ShownRun shown;  // a run of a history shown in place of the session's own
};

}  // namespace tolmi
