#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "app/MainWindowModel.h"
#include "app/WindowView.h"
#include "platform/DriveTable.h"
#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "platform/Profile.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtEventYield.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtMousePointer.h"
#include "platform/scripted/Scripted.h"
#include "store/RunStore.h"
#include "store/StoreServices.h"
#include "tests/TempDir.h"
#include "ui/frmTolmi.h"

namespace tolmi::testing {

// Answers the message boxes that open from now on, one answer each, and keeps what they
// said: "title|text", or "title|text|buttons" (their captions, sorted) when asked to.
class BoxAnswerer {
  public:
    explicit BoxAnswerer(std::deque<QMessageBox::StandardButton> answers, bool withButtons = false)
        : answers_(std::move(answers)), withButtons_(withButtons) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }
    QStringList seen;
    std::size_t Pending() const { return answers_.size(); }

  private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box == last_ || answers_.empty()) return;
        last_ = box;
        QString said = box->windowTitle() + "|" + box->text();
        if (withButtons_) {
            QStringList buttons;
            for (QAbstractButton* b : box->buttons()) buttons << b->text();
            buttons.sort();
            said += "|" + buttons.join(",");
        }
        seen << said;
        QAbstractButton* button = box->button(answers_.front());
        answers_.pop_front();
        if (button != nullptr) {
            button->click();
        } else {
            box->reject();
        }
    }
    std::deque<QMessageBox::StandardButton> answers_;
    const bool withButtons_;
    QPointer<QMessageBox> last_;
    QTimer timer_;
};

// What a test's window rig differs in; each setter returns the options for the next.
struct WindowRigOptions {
    // The drive table, made once the directory exists; by default the directory's own.
    std::function<DriveTable(TempDir&)> drives;
    // The host directory of drive C:, relative to the directory; the program is in its TOLMI.
    std::string driveC = "c";
    // Whether the window is given the run store (the program gives it to its first copy).
    bool withStore = true;

    WindowRigOptions& Drives(std::function<DriveTable(TempDir&)> made) {
        drives = std::move(made);
        return *this;
    }
    WindowRigOptions& DriveC(std::string hostDir) {
        driveC = std::move(hostDir);
        return *this;
    }
    WindowRigOptions& WithStore(bool given) {
        withStore = given;
        return *this;
    }
};

// The real main window of the program installed in C:\TOLMI on a drive table in a temporary
// directory, with the services it is built with: boxes and clipboard (Qt's unless a test
// scripts them), Qt's pointer and event yield (which repaint the shown window), scripted
// help, launcher and a clock at a fixed moment, and a run store on `Files`. It owns the directory, the services, the store and
// the window, and closes the window before the rest goes. A rig whose own members the
// window uses closes it in its own destructor.
template <typename Box = QtMessageBox, typename Clip = QtClipboard,
          typename Files = HostCompressedFiles>
struct WindowRig {
    TempDir dir;
    const std::string driveC;
    FileSystem fs;
    Profile profile{fs};
    MainWindowModel model;
    frmTolmi* shown = nullptr;
    Box box = BoxFor(this);
    Clip clipboard;
    scripted::HelpViewer help;
    QtMousePointer pointer;
    QtEventYield yield{[this] {
        if (shown) shown->Refresh();
    }};
    scripted::Launcher launcher;
    scripted::Clock clock;
    StoreServices services{{fs, profile, box, clipboard, help, pointer, yield, launcher, clock}};
    // The host's store files; a test may hold the store's background work on purpose.
    Files compressed;
    RunStore store{compressed, dir.Dir(driveC + "/TOLMI")};
    std::unique_ptr<frmTolmi> window;

    explicit WindowRig(const WindowRigOptions& options = {})
        : driveC(options.driveC), fs(options.drives ? options.drives(dir) : dir.Drives()) {
        if (options.withStore) services.store = &store;
        clock.now = 1'700'000'000;
    }
    ~WindowRig() { Close(); }
    WindowRig(const WindowRig&) = delete;
    WindowRig& operator=(const WindowRig&) = delete;

    // Opens the window as the program starts it; `beforeLoad` hooks into it first.
    void Load(const std::string& commandLine = "",
              const std::function<void(frmTolmi&)>& beforeLoad = {}) {
        window = std::make_unique<frmTolmi>(model, services);
        shown = window.get();
        if (beforeLoad) beforeLoad(*window);
        window->Load({"C:\\TOLMI", commandLine});
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void Close() {
        if (window) window->close();
        window.reset();
        shown = nullptr;
    }

    template <typename W>
    W* Get(const char* name) const {
        W* w = window->findChild<W*>(QString::fromLatin1(name));
        if (w == nullptr) qFatal("no widget %s", name);
        return w;
    }
    QComboBox* Combo() const { return Get<QComboBox>("cboSchDir"); }
    QPushButton* OnOff() const { return Get<QPushButton>("cmdOnOff"); }
    QPushButton* Del() const { return Get<QPushButton>("cmdDel"); }
    QListView* List() const { return Get<QListView>("lstStatus"); }
    QLabel* Message() const { return Get<QLabel>("lblMessage"); }
    QAction* Action(const char* name) const { return Get<QAction>(name); }

    void Type(const QString& pattern) {
        Combo()->lineEdit()->selectAll();
        QTest::keyClicks(Combo()->lineEdit(), pattern);
    }
    void Press() { QTest::mouseClick(OnOff(), Qt::LeftButton); }

    QStringList Rows() const {
        QStringList rows;
        auto* m = List()->model();
        for (int i = 0; i < m->rowCount(); ++i) rows << m->index(i, 0).data().toString();
        return rows;
    }
    int RowStarting(const QString& start) const {
        const QStringList rows = Rows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].startsWith(start)) return i;
        return -1;
    }
    std::string Settings() const { return TempDir::Read(dir / driveC + "/TOLMI/tolmi.ini"); }

  private:
    // Qt's box names the window it belongs to and repaints it after; a scripted one needs
    // neither.
    static Box BoxFor(WindowRig* rig) {
        if constexpr (std::is_same_v<Box, QtMessageBox>) {
            return QtMessageBox{[rig] { return ViewOf(rig->model).title; },
                                [rig] {
                                    if (rig->shown) rig->shown->Refresh();
                                }};
        } else {
            return Box{};
        }
    }
};

}  // namespace tolmi::testing
