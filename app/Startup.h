#pragma once

#include <string>

#include "app/MainWindowModel.h"
#include "platform/MessageBox.h"
#include "store/StoreServices.h"

namespace tolmi {

// The parts of the load step that only the window itself can do.
class WindowHost {
  public:
    virtual ~WindowHost() = default;
    // Shows the window at the model's position; it stays visible from here on.
    virtual void ShowWindow() = 0;
    // The list's tab stops, in dialog template units (quarters of the average char width).
    virtual void SetListTabStops(int first, int second) = 0;
};

// What the program knows before its window loads.
struct LoadInputs {
    std::string programDirectory;  // DOS path of the program's directory
    std::string commandLine;       // the whole argument text, CP932
};

inline constexpr int kMaxCopies = 20;
inline constexpr int kTabStop1 = 20;
inline constexpr int kTabStop2 = 84;

// false when too many copies run: the error box has then been shown and the copy must end
// without a window and without touching the settings.
bool AdmitInstance(int instanceCount, MessageBox& messageBox);

// The window's load step, in its fixed order. `model.paths.instanceCount` must be set.
void LoadStep(MainWindowModel& model, StoreServices& services, WindowHost& window,
              const LoadInputs& inputs);

// A run left open by the last session, offered at load (see OfferToResume); once resumed,
// the window shows it as a start leaves it. true when it was resumed.
bool ResumeRun(MainWindowModel& model, StoreServices& services);

// The pattern that a "/f" command line asks for; empty when it asks for none.
std::string CommandLinePattern(const std::string& commandLine);

// "/f pattern": puts the pattern into the combo box and starts a run on it.
void HandleCommandLine(MainWindowModel& model, StoreServices& services,
                       const std::string& commandLine);

// The window's closing step: quits the help viewer, stops an active run without the
// system-file prompts (a run suspended on purpose stays open in the run store, and so does
// one whose directory cannot be read, with a log entry saying why), writes the settings and
// says so once when they could not be written. Never refuses the closing.
void ClosingStep(MainWindowModel& model, StoreServices& services);

}  // namespace tolmi
