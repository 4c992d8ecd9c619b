// The editor-settings dialog, driven through its real widgets.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <optional>

#include "app/MainWindowModel.h"
#include "platform/Text.h"
#include "platform/qt/QtHelpViewer.h"
#include "platform/scripted/Scripted.h"
#include "tests/TempDir.h"
#include "ui/frmEditPrg.h"

using namespace tolmi;
using tolmi::testing::TempDir;

namespace {

// Reads bytes from the model as CP932 and returns them as a QString by way of UTF-8, so that
// QCOMPARE can compare and print readable text.
QString U(const std::string& cp932) {
    return QString::fromUtf8(text::ToUtf8(cp932));
}
// The opposite direction: turns a UTF-8 literal into the bytes the model is expected to hold, so
// non-ASCII commands can be compared exactly.
std::string Cp932(const char* utf8) {
    return text::FromUtf8(utf8);
}

}  // namespace

// Each test builds its own dialog on the stack over the model, sends it mouse and key events, then
// reads the outcome from the dialog's result, the model and the recorded help calls. Qt runs
// init() before and cleanup() after every test function and every data row, so no test sees what
// another one stored.
class TestFrmEditPrg : public QObject {
    Q_OBJECT

  private:
    MainWindowModel model;
    // Records help requests as pairs in calls, so most tests can check them without a real help
    // window.
    scripted::HelpViewer help;

    // Opens the dialog window-modally and waits until it has the focus.
    void Open(frmEditPrg& dlg) {
        // open() returns at once, unlike exec(), so the calling test can go on sending events
        // itself.
        dlg.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Being exposed is not enough: focusWidget() and keyboard focus depend on the window being
        // active.
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
    }

    // Controls are looked up by object name; renaming one in the dialog makes findChild return
    // null here.
    static QLineEdit* Text(frmEditPrg& dlg) { return dlg.findChild<QLineEdit*>("txtEditProg"); }
    static QPushButton* Button(frmEditPrg& dlg, const char* name) {
        return dlg.findChild<QPushButton*>(name);
    }

  private slots:
    void init() {
        // A fresh model also resets editorChanged, which the cancel tests expect to be false at
        // the start.
        model = MainWindowModel{};
        model.paths.editorCommand = "notepad.exe";
        help.calls.clear();
    }

    // topLevelWidgets() lists hidden windows too, so a dialog or help window that outlives its
    // test fails it even when it is no longer visible.
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    // Through Qt's accessibility interface: captions without the access-key marker, the
    // edit field named and described by the instructions above it.
    void accessibleNamesAreTheCaptions() {
        frmEditPrg dlg(model, help);
        auto said = [&](const char* name, QAccessible::Text what = QAccessible::Name) {
            QAccessibleInterface* a =
                QAccessible::queryAccessibleInterface(dlg.findChild<QWidget*>(name));
            return a ? a->text(what) : QString("<none>");
        };
        QCOMPARE(said("cmdOk"), QString("OK"));
        QCOMPARE(said("cmdCancel"), QString::fromUtf8("ｷｬﾝｾﾙ"));
        QCOMPARE(said("cmdHelp"), QString::fromUtf8("ﾍﾙﾌﾟ(H)"));
        QCOMPARE(said("Label2"), QString::fromUtf8("起動パラメタに変数 #line が指定できます。"));
        QVERIFY(said("Label1").startsWith(QString::fromUtf8("行番号ジャンプ機能を持つエディタを")));
        QCOMPARE(said("txtEditProg"), QString::fromUtf8("エディタのコマンドライン"));
        QVERIFY(said("txtEditProg", QAccessible::Description).contains(QString::fromUtf8("#line")));
        QCOMPARE(said("txtEditProg", QAccessible::Value), QString("notepad.exe"));
    }

    void layoutFollowsTheDesign() {
        frmEditPrg dlg(model, help);
        QCOMPARE(dlg.objectName(), QString("frmEditPrg"));
        QCOMPARE(dlg.windowTitle(), QString::fromUtf8("エディタの設定"));
        QCOMPARE(dlg.size(), QSize(409, 147));
        // Equal minimum and maximum sizes mean the user cannot resize the dialog, so the fixed
        // rectangles below stay valid.
        QCOMPARE(dlg.minimumSize(), dlg.maximumSize());

        // Rectangles are relative to the dialog's client area. For example, txtEditProg ends at 8
        // + 393 = 401 across and 112 + 27 = 139 down, which leaves a margin of 8 on both sides in
        // 409 by 147.
        struct Expected {
            const char* name;
            QRect px;
        } controls[] = {
            {"Label1", QRect(16, 8, 273, 41)},   {"txtEditProg", QRect(8, 112, 393, 27)},
            {"cmdOk", QRect(320, 8, 81, 28)},    {"cmdCancel", QRect(320, 40, 81, 28)},
            {"cmdHelp", QRect(320, 72, 81, 28)}, {"Label2", QRect(16, 56, 273, 41)}};
        for (const auto& c : controls) {
            QWidget* w = dlg.findChild<QWidget*>(c.name);
            QVERIFY2(w, c.name);
            QCOMPARE(w->geometry(), c.px);
        }
        QCOMPARE(Button(dlg, "cmdOk")->text(), QString("&OK"));
        QCOMPARE(Button(dlg, "cmdCancel")->text(), QString::fromUtf8("ｷｬﾝｾﾙ"));
        QCOMPARE(Button(dlg, "cmdHelp")->text(), QString::fromUtf8("ﾍﾙﾌﾟ(&H)"));
        QVERIFY(Button(dlg, "cmdCancel")->isDefault());
        QVERIFY(!Button(dlg, "cmdOk")->isDefault());
        // In a QDialog an autoDefault button becomes the default while it has the focus. With this
        // off, Enter stays with cmdCancel wherever the focus is.
        QVERIFY(!Button(dlg, "cmdOk")->autoDefault());
        QVERIFY(!Button(dlg, "cmdHelp")->autoDefault());
        auto* label1 = dlg.findChild<QLabel*>("Label1");
        auto* label2 = dlg.findChild<QLabel*>("Label2");
        QVERIFY(label1->wordWrap() && label2->wordWrap());
        QCOMPARE(
            label1->text(),
            QString::fromUtf8("行番号ジャンプ機能を持つエディタを\nフルパスで入力して下さい。"));
        QCOMPARE(label2->text(), QString::fromUtf8("起動パラメタに変数 #line が指定できます。"));
        QCOMPARE(label1->focusPolicy(), Qt::NoFocus);
    }

    void opensWithTheCommandSelectedAndFocused() {
        frmEditPrg dlg(model, help);
        Open(dlg);
        QCOMPARE(Text(dlg)->text(), QString("notepad.exe"));
        // With the whole text selected, the first typed key replaces the old command. The typing
        // tests below rely on this.
        QCOMPARE(Text(dlg)->selectedText(), QString("notepad.exe"));
        QCOMPARE(QApplication::focusWidget(), Text(dlg));
        dlg.reject();
    }

    void opensCentredOnTheScreen() {
        frmEditPrg dlg(model, help);
        Open(dlg);
        QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        QRect outer = dlg.frameGeometry();
        // Integer arithmetic drops the half pixel: 1511 free pixels give 22665 / 2 = 11332, then
        // 11332 / 15 = 755. The frame is measured, not the client area, so title bar and borders
        // count, and the window has to be shown first.
        QCOMPARE(outer.left(), ((screen.width() - outer.width()) * 15 / 2) / 15);
        QCOMPARE(outer.top(), ((screen.height() - outer.height()) * 15 / 2) / 15);
        dlg.reject();
    }

    void okStoresTheTextAsTyped() {
        frmEditPrg dlg(model, help);
        Open(dlg);
        // QTest types Latin-1 only; the Japanese part goes in as an input method would.
        QTest::keyClicks(Text(dlg), "/opt/");
        Text(dlg)->insert(QString::fromUtf8("エディタ"));
        QTest::keyClicks(Text(dlg), "/ed -l#line ");
        QTest::mouseClick(Button(dlg, "cmdOk"), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
        // The trailing space and the #line variable must be stored as typed, neither trimmed nor
        // expanded.
        QCOMPARE(model.paths.editorCommand, Cp932("/opt/エディタ/ed -l#line "));
        QVERIFY(model.paths.editorChanged);
    }

    void altOStoresTheText() {
        frmEditPrg dlg(model, help);
        Open(dlg);
        QTest::keyClicks(Text(dlg), "vi +#line");
        // The key goes to the text box, yet the stored command must not gain an "o": the access
        // key is taken as a shortcut, not as input.
        QTest::keyClick(Text(dlg), Qt::Key_O, Qt::AltModifier);
        // An access key presses its button visibly, so the click comes a moment later.
        QTRY_COMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(model.paths.editorCommand, std::string("vi +#line"));
        QVERIFY(model.paths.editorChanged);
    }

    void okWithUnchangedOrEmptyText_data() {
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unchanged") << false << "notepad.exe";
        QTest::newRow("empty") << true << "";
    }
    void okWithUnchangedOrEmptyText() {
        QFETCH(bool, clear);
        QFETCH(QString, expected);
        frmEditPrg dlg(model, help);
        Open(dlg);
        // Delete empties the box in one stroke because everything is selected on opening.
        if (clear) QTest::keyClick(Text(dlg), Qt::Key_Delete);
        QTest::mouseClick(Button(dlg, "cmdOk"), Qt::LeftButton);
        QCOMPARE(U(model.paths.editorCommand), expected);
        // OK sets the flag even when the text is the same as before.
        QVERIFY(model.paths.editorChanged);
    }

    // Enter belongs to "ｷｬﾝｾﾙ", also when the OK button has the focus; Esc and the close
    // box cancel too. None of them stores anything.
    void cancelRoutesStoreNothing_data() {
        // The numbers are the case labels of the switch in the test below; keep both in step.
        QTest::addColumn<int>("route");
        QTest::newRow("Enter in the text box") << 0;
        QTest::newRow("Enter on OK") << 1;
        QTest::newRow("Esc") << 2;
        QTest::newRow("close") << 3;
        QTest::newRow("click") << 4;
    }
    void cancelRoutesStoreNothing() {
        QFETCH(int, route);
        frmEditPrg dlg(model, help);
        Open(dlg);
        QTest::keyClicks(Text(dlg), "emacs");
        switch (route) {
            case 0:
                QTest::keyClick(Text(dlg), Qt::Key_Return);
                break;
            case 1:
                // OK ignores Return because it is neither default nor autoDefault, so the key
                // travels up to the dialog, which clicks cmdCancel.
                Button(dlg, "cmdOk")->setFocus();
                QTest::keyClick(Button(dlg, "cmdOk"), Qt::Key_Return);
                break;
            case 2:
                QTest::keyClick(Text(dlg), Qt::Key_Escape);
                break;
            case 3:
                dlg.close();
                break;
            case 4:
                QTest::mouseClick(Button(dlg, "cmdCancel"), Qt::LeftButton);
                break;
        }
        QVERIFY(!dlg.isVisible());
        // Rejected is also the result a dialog starts with, so the visibility check above is what
        // proves that the route closed it.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(model.paths.editorCommand, std::string("notepad.exe"));
        QVERIFY(!model.paths.editorChanged);
    }

    void cancelKeepsAnEarlierChangeFlag() {
        // Cancelling must leave the flag alone, not clear it: an earlier change may still be
        // pending.
        model.paths.editorChanged = true;
        frmEditPrg dlg(model, help);
        Open(dlg);
        QTest::keyClick(Text(dlg), Qt::Key_Escape);
        QVERIFY(model.paths.editorChanged);
    }

    void helpOpensTopicOneAndStaysOpen() {
        frmEditPrg dlg(model, help);
        Open(dlg);
        QTest::keyClicks(Text(dlg), "typed");
        QTest::mouseClick(Button(dlg, "cmdHelp"), Qt::LeftButton);
        QTest::keyClick(Text(dlg), Qt::Key_H, Qt::AltModifier);
        // The mouse click is recorded at once, the access key's click only after a short delay,
        // hence the wait for two calls.
        QTRY_COMPARE(help.calls.size(), size_t(2));
        QCOMPARE(help.calls[0].first, HelpViewer::HELP_CONTEXT);
        QCOMPARE(help.calls[0].second, 1ul);
        QCOMPARE(help.calls[1], help.calls[0]);
        QVERIFY(dlg.isVisible());
        QCOMPARE(Text(dlg)->text(), QString("typed"));
        QCOMPARE(model.paths.editorCommand, std::string("notepad.exe"));
        dlg.reject();
    }

    // The help the dialog opens is read while the dialog is still open: the help window
    // takes input (here: following its link back to the contents by keyboard), while the
    // window that opened the dialog takes none.
    void helpWindowStaysUsableWhileTheDialogIsOpen() {
        TempDir tmp;
        QtHelpViewer viewer(tmp.File("tolmi.hlp",
                                     "#topic 0 Contents\n<p>main page</p>\n"
                                     "#topic 1 Editor\n<p><a href=\"topic:0\">back</a></p>\n"));
        // Declared before the dialog, its child, so that the dialog is destroyed first and not
        // deleted a second time by its parent.
        QWidget owner;
        auto* ownerEdit = new QLineEdit(&owner);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));

        // Empty until the steps below really run, so a skipped step cannot pass for topic 0.
        std::optional<unsigned long> shown, followed;
        // exec() blocks until the dialog closes, so these steps are queued to run inside its event
        // loop.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<frmEditPrg*>(QApplication::activeModalWidget());
            if (dlg == nullptr) return;
            QTest::mouseClick(Button(*dlg, "cmdHelp"), Qt::LeftButton);
            shown = viewer.CurrentTopic();
            if (QWidget* window = viewer.Window(); window && QTest::qWaitForWindowExposed(window)) {
                // Keys are sent to the native window handle, not to a widget, so Qt's modal
                // blocking applies as it does to real input. Tab reaches the link on topic 1 and
                // Return follows it to topic 0.
                QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
                QTest::keyClick(window->windowHandle(), Qt::Key_Return);
                followed = viewer.CurrentTopic();
            }
            // The dialog blocks its owner, so this "a" must not arrive; the empty ownerEdit
            // checked below shows that.
            QTest::keyClick(owner.windowHandle(), Qt::Key_A);
            // Ends exec(), so the checks after it can run.
            dlg->reject();
        });
        frmEditPrg dlg(model, viewer, &owner);
        dlg.exec();

        QCOMPARE(shown, std::optional<unsigned long>(1));
        QCOMPARE(followed, std::optional<unsigned long>(0));
        QCOMPARE(ownerEdit->text(), QString());
        viewer.WinHelp(HelpViewer::HELP_QUIT, 0);
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestFrmEditPrg)
#include "tst_frmEditPrg.moc"
