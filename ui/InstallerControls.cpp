/*
 * Ties the installer run to the main window's menu and status bar. Build must come first, since
 * Refresh and Retranslate use the action and button it creates. Commands pass through run_, and
 * the end of the wait arrives from the other thread as a queued call to Finish, which tries again
 * until the run can be ended.
 */
#include "ui/InstallerControls.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <utility>

#include "monitor/Texts.h"
#include "platform/qt/QtText.h"
#include "ui/frmRunInstaller.h"

namespace tolmi {

namespace {

// How soon a finish that had to wait for a press or a box is tried again.
constexpr int kFinishRetryMs = 100;

}  // namespace

// installer_ is built from runner_ and wineServer_, so these must stay declared before it. The
// callback touches nothing but the queue; with this as the receiver, a call still queued when the
// object is destroyed is dropped.
InstallerControls::InstallerControls(QWidget& window, MainWindowModel& model,
                                     StoreServices& services, Runner run)
    : QObject(&window),
      window_(window),
      model_(model),
      services_(services),
      run_(std::move(run)),
      installer_(runner_, wineServer_, [this] {
          // On the waiting thread: the finish is the window thread's.
          QMetaObject::invokeMethod(this, [this] { Finish(); }, Qt::QueuedConnection);
      }) {}

// The installer's wait ends with its member, before the object it calls back goes.
InstallerControls::~InstallerControls() = default;

void InstallerControls::Build(QMenu* menu, QStatusBar* statusBar) {
    // Both controls start without text; Retranslate gives it to them, at the start as after a
    // change of language.
    mnuRunInstaller_ = menu->addAction(QString());
    mnuRunInstaller_->setObjectName(QStringLiteral("mnuRunInstaller"));
    connect(mnuRunInstaller_, &QAction::triggered, this, &InstallerControls::Choose);

    cmdStopWaiting_ = new QPushButton(statusBar);
    cmdStopWaiting_->setObjectName(QStringLiteral("cmdStopWaiting"));
    cmdStopWaiting_->setAutoDefault(false);
    statusBar->addPermanentWidget(cmdStopWaiting_);
    cmdStopWaiting_->hide();
    connect(cmdStopWaiting_, &QPushButton::clicked, this,
            [this] { run_([this] { installer_.GiveUpWaiting(model_); }); });
}

void InstallerControls::Refresh(const WindowView& view) {
    mnuRunInstaller_->setEnabled(view.mnuRunInstaller.enabled);
    // Asked relative to the parent, so a button meant to be shown counts as visible even while the
    // window itself is hidden; setVisible is then called only on a real change.
    if (cmdStopWaiting_->isVisibleTo(cmdStopWaiting_->parentWidget()) != view.cmdStopWaitingVisible)
        cmdStopWaiting_->setVisible(view.cmdStopWaitingVisible);
}

void InstallerControls::Retranslate() {
    mnuRunInstaller_->setText(FromCp932(T().mnuRunInstaller));
    cmdStopWaiting_->setText(FromCp932(T().cmdStopWaiting));
}

void InstallerControls::Choose() {
    run_([this] {
        // Looked up anew from the model, because the menu item shows the state of the last
        // Refresh.
        if (!ViewOf(model_).mnuRunInstaller.enabled) return;
        frmRunInstaller dialog(&window_);
        if (dialog.exec() != QDialog::Accepted) return;
        installer_.Start(model_, services_, dialog.HostFile(), dialog.Arguments());
    });
}

void InstallerControls::Finish() {
    if (model_.session.closed) return;
    // Starts as Later so that a command that never ran, because a modal box was open or run_
    // declined it, leads to another try.
    InstallerRun::Finished finished = InstallerRun::Finished::Later;
    if (QApplication::activeModalWidget() == nullptr)
        run_([&] { finished = installer_.Finish(model_, services_); });
    // With this as its context, a pending retry ends with the object.
    if (finished == InstallerRun::Finished::Later)
        QTimer::singleShot(kFinishRetryMs, this, [this] { Finish(); });
}

}  // namespace tolmi
