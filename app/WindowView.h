#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/MainWindowModel.h"

namespace tolmi {

enum class Picture { Idle, Monitoring };

// The menu items that tick an option, in the order of the menu.
enum class Tick {
    Icon,
    Log,
    BkupConfig,
    BkupAutoexec,
    BkupWinIni,
    BkupSystemIni,
    KeepCopies,
    CompareContent,
    WatchRegistry,
};
inline constexpr std::array<Tick, 9> kTicks = {
    Tick::Icon,       Tick::Log,           Tick::BkupConfig, Tick::BkupAutoexec,
    Tick::BkupWinIni, Tick::BkupSystemIni, Tick::KeepCopies, Tick::CompareContent,
    Tick::WatchRegistry,
};

// The option a tick shows.
bool& TickedOption(Options& options, Tick tick);
bool TickedOption(const Options& options, Tick tick);

struct MenuItemView {
    bool checked = false;
    bool enabled = true;
};

// Everything the main window shows, named after its controls; texts CP932.
struct WindowView {
    std::string title;
    Picture icon = Picture::Idle;
    Picture imgOnOff = Picture::Idle;
    std::string imgOnOffState;  // what a screen reader hears of the picture
    bool lblFileEnabled = true;
    bool cboSchDirEnabled = true;
    std::string cboSchDirText;
    std::vector<std::string> cboSchDirItems;
    std::string cmdOnOffCaption;
    bool cmdOnOffEnabled = false;
    bool cmdDelEnabled = false;
    bool lstStatusVisible = true;
    int lstStatusSelected = -1;
    bool lblMessageVisible = false;
    std::string lblMessageCaption;
    std::string lblMessageToolTip;
    std::array<MenuItemView, kTicks.size()> ticks;
    MenuItemView mnuClip, mnuUndoAll, mnuSuspend;
    MenuItemView mnuExcluded;  // what the excludes of the last tree walk took out
    MenuItemView mnuRegistry;  // the registry changes of the last run
    MenuItemView mnuRunInstaller;
    bool cmdStopWaitingVisible = false;  // 待つのをやめる, in the status line
    MenuItemView mnuCalibrate;  // the field watched around a no-op, for its excludes
    MenuItemView mnuHistory, mnuExport, mnuSystemHistory;  // the kept runs
    // The language the windows speak, and its two choices in the menu.
    Language language = Language::Japanese;
    MenuItemView mnuJapanese, mnuEnglish;
    WindowState windowState = WindowState::Normal;
    // The one line below the client area: the notices that stand beside the window's own
    // look, each a rule of its own (StatusLineOf), joined in a fixed order; empty when
    // there is none.
    std::string statusLine;
    // The status line ends with the link to the help's first steps.
    bool statusLineFirstUseLink = false;

    const MenuItemView& Item(Tick tick) const { return ticks[static_cast<std::size_t>(tick)]; }
};

// The selected row of the rows shown now, -1 when none is.
int SelectedRow(const MainWindowModel& model);

// The look of the main window in every state of its model: each caption, picture and
// enabled, visible or ticked state has its one rule here.
WindowView ViewOf(const MainWindowModel& model);

}  // namespace tolmi
