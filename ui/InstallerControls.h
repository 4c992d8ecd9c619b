#pragma once

#include <QObject>
#include <functional>

#include "app/InstallerRun.h"
#include "app/MainWindowModel.h"
#include "app/WindowView.h"
#include "store/StoreServices.h"
#include "platform/HostProgramRunner.h"
#include "platform/HostWineServer.h"

class QAction;
class QMenu;
class QPushButton;
class QStatusBar;
class QWidget;

namespace tolmi {

// The main window's run around an installer: its menu item, the dialog that chooses the
// file, and 待つのをやめる in the status line. The wait runs on a thread of its own
// (InstallerRun); its end comes back to the window's thread as a queued call, so the window
// paints and takes its buttons all the while.
class InstallerControls final : public QObject {
    Q_OBJECT
  public:
    // Runs a command as the window runs its own (never while it refreshes), then refreshes.
    using Runner = std::function<void(const std::function<void()>&)>;

    InstallerControls(QWidget& window, MainWindowModel& model, StoreServices& services,
                      Runner run);
    ~InstallerControls() override;

    // The menu item goes at the end of `menu`, the button at the right of `statusBar`.
    void Build(QMenu* menu, QStatusBar* statusBar);
    void Refresh(const WindowView& view);
    void Retranslate();

  private:
    void Choose();
    // The wait is over: the run stops as the button stops it, once no press is under way
    // and no box is open.
    void Finish();

    QWidget& window_;
    MainWindowModel& model_;
    StoreServices& services_;
    Runner run_;
    HostProgramRunner runner_;
    HostWineServer wineServer_{runner_};
    InstallerRun installer_;
    QAction* mnuRunInstaller_ = nullptr;
    QPushButton* cmdStopWaiting_ = nullptr;
};

}  // namespace tolmi
