#include "app/Startup.h"

#include "app/Environment.h"
#include "app/MonitoringRun.h"
#include "app/Settings.h"
#include "app/WindowCommands.h"
#include "monitor/FieldSnapshot.h"
#include "monitor/MonitorLog.h"
#include "monitor/Texts.h"
#include "platform/PlatformTexts.h"
#include "platform/Text.h"
#include "store/RunStoreSteps.h"

namespace tolmi {

bool AdmitInstance(int instanceCount, MessageBox& messageBox) {
    if (instanceCount <= kMaxCopies) return true;
    messageBox.Show(T().tooManyCopies, mb::kIconExclamation, T().errorTitle);
    return false;
}

void LoadStep(MainWindowModel& model, StoreServices& services, WindowHost& window,
              const LoadInputs& inputs) {
    services.pointer.SetHourglass(true);

    FormProgramDirectory(model, inputs.programDirectory);
    ReadWindowPosition(model, services.profile);
    // Before the window shows: every caption and box from here on speaks its language.
    ReadLanguageSetting(model, services.profile);
    window.ShowWindow();
    ReadOptionSettings(model, services.profile);

    FindWindowsDirectory(model, services.fs);
    ReadBackupSettings(model, services.profile);
    if (model.paths.FirstCopy()) ResolveSystemFiles(model, services.fs);
    ReadStoreSettings(model, services.profile);
    const WinePrefix* prefix = services.fs.Drives().winePrefix();
    ReadRegistrySetting(model, services.profile, prefix != nullptr ? prefix->dir() : std::string());
    ReadEditorCommand(model, services.profile);
    ReadLogFileName(model, services.profile);
    // A copy killed while it appended to the log may have left half an entry there.
    services.fs.FinishInterruptedAppend(model.paths.logFilePath);
    LoadPatternList(model, services.profile);
    window.SetListTabStops(kTabStop1, kTabStop2);

    // A run left open by the last session comes first; once it is resumed, a start asked
    // for on the command line would stop it at once, so the command line waits.
    if (!ResumeRun(model, services)) HandleCommandLine(model, services, inputs.commandLine);

    services.pointer.SetHourglass(false);
}

bool ResumeRun(MainWindowModel& model, StoreServices& services) {
    // The stop takes its snapshot with the pattern in the combo box, as after any start.
    return OfferToResume(model.session, model.paths, services, [&model] {
        model.input.patternText = model.session.pattern;
        AddSearchPattern(model.input.patterns, model.session.pattern);
    });
}

std::string CommandLinePattern(const std::string& commandLine) {
    std::string args = text::Lower(text::TrimRight(commandLine));
    if (args.compare(0, 2, "/f") != 0) return {};
    return text::TrimLeft(std::string_view(args).substr(2));
}

void HandleCommandLine(MainWindowModel& model, StoreServices& services,
                       const std::string& commandLine) {
    std::string pattern = CommandLinePattern(commandLine);
    if (pattern.empty()) return;

    model.input.patternText = pattern;
    services.yield.DoEvents();
    // The user may have closed the window while it was being painted; a run started now
    // would belong to no window and its report would reach no one.
    if (model.session.closed) return;
    ToggleMonitoring(model, services);
}

void ClosingStep(MainWindowModel& model, StoreServices& services) {
    // A window is closed once; a second request (the system asking again while the first
    // is still saving) must not stop or save anything twice.
    if (model.session.closed) return;
    model.session.closed = true;
    services.help.WinHelp(HelpViewer::HELP_QUIT, 0);
    // A run suspended on purpose stays open in the store for the next start.
    if (!model.session.idle && !model.session.store.suspending) {
        model.session.closing = true;
        ToggleMonitoring(model, services);
        // A stop that could not read its directory leaves the run open in the store, to be
        // offered at the next start; the log learns now why this session has no report.
        if (!model.session.idle && model.options.logAtStop) {
            AppendUnstoppedLogEntry(model.session, model.paths, services,
                                    CannotStopMessage(model.session.working, model.session.pattern, JapaneseTexts(),
                                                      JapanesePlatformTexts()));
        }
    }
    // A run left open, or the stop just recorded, is on the disk before the program ends.
    FinishStoreWork(model.session, model.paths, services);
    // The settings were the user's to keep: losing them silently (no writable directory,
    // a full disk) would surprise at the next start, so the one failure is told now.
    SaveResult saved = SaveSettings(model, services.profile);
    if (!saved.saved) {
        services.messageBox.Show(
            T().settingsFailed + "\n" + model.paths.settingsPath + "\n" + saved.reason,
            mb::kOk + mb::kIconExclamation);
    }
}

}  // namespace tolmi
