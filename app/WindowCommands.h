#pragma once

#include "monitor/MainWindowModel.h"
#include "monitor/Services.h"

namespace tolmi {

// The commands of the main window, on its model; the widgets call one of these and then
// refresh themselves from the model.

// Enables the start button exactly while the pattern text holds more than blanks.
void UpdateStartButton(MainWindowModel& model);

// The user selected row `index` of the list (-1: no row); enables the delete button for an
// added row.
void SelectRow(MainWindowModel& model, int index);

// Asks, then deletes the file of the selected added row and marks the row.
void DeleteAddedFile(MainWindowModel& model, Services& services);

// The start time during a run, the last stop time while idle (nothing before any stop).
void TimeReport(const MainWindowModel& model, Services& services);

// Reverses a menu item's tick; a greyed item cannot be ticked.
void ToggleTick(MenuItemModel& item);

// Every row followed by CR LF, onto the clipboard.
void CopyToClipboard(const MainWindowModel& model, Services& services);

void HelpContents(Services& services);
void AboutMessage(Services& services);

}  // namespace tolmi
