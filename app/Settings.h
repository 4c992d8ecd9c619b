#pragma once

#include <string>

#include "app/MainWindowModel.h"
#include "platform/Profile.h"

namespace tolmi {

// The settings file tolmi.ini, read once at load and written once at close. The settings
// live in the model (options, patterns, editor command, window position).

// Also reads the size the user left the window at (ClientWidth, ClientHeight in twips),
// before the default position is worked out from it.
void ReadWindowPosition(MainWindowModel& model, const Profile& profile);
void ReadWindowSize(MainWindowModel& model, const Profile& profile);
// Places again the edges that ReadWindowPosition took from their defaults, from the
// window's outer size now: the window-manager frame may exist only once the window is shown.
void PlaceDefaultedEdges(MainWindowModel& model);
// The language of the windows (Tolmi/Language, "en" or "ja"; anything else is Japanese).
void ReadLanguageSetting(MainWindowModel& model, const Profile& profile);
void ReadOptionSettings(MainWindowModel& model, const Profile& profile);
// Reads the backup switches and extension; a later copy clears the four switches
// instead. The caller runs ResolveSystemFiles after it for the first copy.
void ReadBackupSettings(MainWindowModel& model, const Profile& profile);
// The run store's switches and limits, section Store; the first copy only (a later one
// keeps no copies).
void ReadStoreSettings(MainWindowModel& model, const Profile& profile);
// レジストリも監視 (Store/WatchRegistry); without the key, on when the drives come from a
// Wine prefix, `winePrefix` (its host directory, empty for none). The first copy only.
void ReadRegistrySetting(MainWindowModel& model, const Profile& profile,
                         const std::string& winePrefix);
void ReadEditorCommand(MainWindowModel& model, const Profile& profile);
// Also forms the log file path.
void ReadLogFileName(MainWindowModel& model, const Profile& profile);
void LoadPatternList(MainWindowModel& model, const Profile& profile);

// Whether every key reached the file; when one did not, why (CP932) the first one failed.
struct SaveResult {
    bool saved = true;
    std::string reason;
};
SaveResult SaveSettings(const MainWindowModel& model, const Profile& profile);

}  // namespace tolmi
