#include <QApplication>
#include <QIcon>
#include <QString>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/MainWindowModel.h"
#include "app/ProgramRequest.h"
#include "app/Startup.h"
#include "app/WindowView.h"
#include "monitor/Texts.h"
#include "platform/DriveTable.h"
#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "platform/HostLauncher.h"
#include "platform/InstanceSlots.h"
#include "platform/Profile.h"
#include "platform/ProgramFacts.h"
#include "platform/Text.h"
#include "platform/TimeText.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtEventYield.h"
#include "platform/qt/QtHelpViewer.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtMousePointer.h"
#include "platform/qt/QtWindowLook.h"
#include "store/RunStore.h"
#include "store/StoreServices.h"
#include "ui/Pictures.h"
#include "ui/PlatformStartGuard.h"
#include "ui/ProgramLanguage.h"
#include "ui/ScreenshotScript.h"
#include "ui/TerminationSignals.h"
#include "ui/frmTolmi.h"

using namespace tolmi;

namespace {

// --help and --version need no window, so they answer without a display too.
int Print(ProgramRequest request, int argc, char** argv) {
    std::string text = VersionText();
    if (request == ProgramRequest::PrintUsage) {
        std::string executableDir = ProgramFacts::ExecutableDirectory();
        if (executableDir.empty()) {
            QCoreApplication core(argc, argv);
            executableDir = QCoreApplication::applicationDirPath().toStdString();
        }
        const std::string help = QtHelpViewer::FindHelpFile(executableDir);
        text = UsageText(std::filesystem::is_regular_file(help) ? help : std::string());
    }
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Every argument after the program name is command-line text, "-reverse", "-style x" or
    // "-platform y" included: Qt sees the program name alone, so it neither takes them out
    // of the text nor acts on them.
    const std::vector<std::string> args =
        argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
    if (ProgramRequest request = RequestOf(args); request != ProgramRequest::OpenWindow) {
        return Print(request, argc, argv);
    }
    int qtArgc = argc > 0 ? 1 : 0;
    PlatformStartGuard noDisplay;
    QApplication app(qtArgc, argv);
    noDisplay.Passed();
    QApplication::setWindowIcon(PictureIcon(Picture::Monitoring));
    QGuiApplication::setDesktopFileName(QStringLiteral(TOLMI_APP_ID));
    // Every window of the program in one font, whatever window Qt opens on its own.
    QApplication::setFont(ProgramFont());

    MainWindowModel model;
    frmTolmi* window = nullptr;
    QtMessageBox messageBox([&model] { return ViewOf(model).title; },
                            [&window] {
                                if (window != nullptr) window->Refresh();
                            });
    // Set up before the slot, the settings and the window, so that a logout or a kill at
    // any later moment reaches the closing step instead of ending the program with its
    // settings and a running run's log entry unwritten.
    TerminationSignals termination([&window] {
        if (window != nullptr) window->close();
    });

    // The slot is held until the program ends.
    InstanceSlots copies;
    model.paths.instanceCount = copies.Acquire();
    if (!AdmitInstance(model.paths.instanceCount, messageBox)) return 1;

    std::string drivesProblem;
    FileSystem fs(DriveTable::FromEnvironment(&drivesProblem));
    if (!drivesProblem.empty()) {
        // The program still runs on the usable part of the table, but the user must know
        // that some drives may be missing or wrong.
        messageBox.Show(T().drivesProblem + "\n" + text::FromUtf8(drivesProblem),
                        mb::kIconExclamation, T().errorTitle);
    }
    Profile profile(fs);
    HostLauncher launcher(fs);
    QtClipboard clipboard;
    QtMousePointer pointer;
    QtEventYield yield([&window] {
        if (window != nullptr) window->Refresh();
    });
    SystemClock clock;

    std::string executableDir = ProgramFacts::ExecutableDirectory();
    if (executableDir.empty()) executableDir = QCoreApplication::applicationDirPath().toStdString();
    const std::string hostProgramDir = ProgramFacts::HostProgramDirectory(executableDir);
    const std::string programDir = ProgramFacts::ProgramDirectory(fs.Drives(), hostProgramDir);
    // The program's own files are reached in exactly this directory, whatever its DOS form.
    fs.SetProgramDirectory(programDir, hostProgramDir);
    QtHelpViewer help(QtHelpViewer::FindHelpFile(executableDir));
    // Japanese until the settings say otherwise; Qt's own words in Japanese too.
    ProgramLanguage::FindTranslations(executableDir);
    ProgramLanguage::Apply(Language::Japanese);

    StoreServices services{
        {fs, profile, messageBox, clipboard, help, pointer, yield, launcher, clock}};
    // The run store beside the settings and the backups; it belongs to the first copy.
    HostCompressedFiles compressed;
    RunStore store(compressed, hostProgramDir);
    if (model.paths.instanceCount == 1) services.store = &store;

    LoadInputs inputs{programDir, ProgramFacts::CommandLineText(args)};

    frmTolmi main(model, services);
    window = &main;
    main.OnLanguageChanged([&help, &executableDir](Language language) {
        help.UseFile(
            QtHelpViewer::FindHelpFile(executableDir, ProgramLanguage::HelpFileName(language)));
    });
    ScreenshotScript screenshots(main);
    main.Load(inputs);
    // Closed while the load step let events run: the last window is gone already, so the
    // event loop would wait for a close that has happened.
    if (!model.session.closed) app.exec();
    window = nullptr;
    return 0;
}
