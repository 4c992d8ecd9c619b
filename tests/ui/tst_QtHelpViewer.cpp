// The help window over real help files.
#include <QApplication>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "platform/qt/QtHelpViewer.h"
#include "tests/TempDir.h"

using namespace tolmi;
using tolmi::testing::TempDir;

namespace {

const char* const kSmallHelp =
    "notes before the first topic\n"
    "#topic 0 Contents\n"
    "<p>main page, see <a href=\"topic:1\">editor</a></p>\n"
    "#topic 1 Editor\r\n"
    "<p>use #line here</p>\r\n"
    "#line is not a marker\n";

}  // namespace

class TestQtHelpViewer : public QObject {
    Q_OBJECT

  private slots:
    void parseSplitsTopicsAtMarkers() {
        HelpDocument doc = QtHelpViewer::Parse(kSmallHelp);
        QCOMPARE(doc.size(), size_t(2));
        QCOMPARE(doc[0].title, std::string("Contents"));
        QCOMPARE(doc[0].body,
                 std::string("<p>main page, see <a href=\"topic:1\">editor</a></p>\n"));
        QCOMPARE(doc[1].title, std::string("Editor"));
        QCOMPARE(doc[1].body, std::string("<p>use #line here</p>\n#line is not a marker\n"));
    }

    void shippedDocumentHasBothTopics() {
        // The document in the source tree, two levels above this file.
        std::filesystem::path source =
            std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "help" /
            "tolmi.hlp";
        std::ifstream in(source, std::ios::binary);
        QVERIFY2(in, source.c_str());
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        HelpDocument doc = QtHelpViewer::Parse(bytes);
        QVERIFY(doc.count(0) && doc.count(1));
        QVERIFY(doc[1].body.find("#line") != std::string::npos);
        // The contents page also says, in Japanese and English, what to do when the default
        // pattern finds nothing; the editor topic how Windows editors start.
        for (const char* word :
             {"削除", "追加", "更新", "tolmi.ini", "TOLMI_DRIVES", "ファイルが見つからないとき",
              "When the default pattern finds nothing", "~/Documents/*.txt", "/etc/*.conf",
              "wineboot", "--help"}) {
            QVERIFY2(doc[0].body.find(word) != std::string::npos, word);
        }
        for (const char* word : {"Wine", "winepath -w", "Windows editors"}) {
            QVERIFY2(doc[1].body.find(word) != std::string::npos, word);
        }
        // The first steps, which the status line links to: where a pattern looked and what
        // to do when that is not the place meant; reached from the contents too.
        QVERIFY(doc.count(2));
        QCOMPARE(doc[2].title, std::string("初めて使うとき"));
        for (const char* word : {"ファイルが見つかりません", "探した場所 (このコンピュータ): ",
                                 "探した場所はありません: ", "TOLMI_DRIVES", "First use",
                                 "topic:0"}) {
            QVERIFY2(doc[2].body.find(word) != std::string::npos, word);
        }
        QVERIFY(doc[0].body.find("<a href=\"topic:2\">") != std::string::npos);
    }

    // Beside the executable (a portable copy, the build tree), then the installed tree's
    // share/tolmi, then the per-user and the system data directories, in that order.
    void findHelpFileLooksBesideThenInstalledThenDataDirectories() {
        TempDir tmp;
        const std::string exe = tmp.Dir("usr/bin");
        const std::string home = tmp.Dir("home-data"), system = tmp.Dir("system-data");
        const QByteArray oldHome = qgetenv("XDG_DATA_HOME"), oldDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home));
        qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(system));
        auto restore = qScopeGuard([&] {
            qputenv("XDG_DATA_HOME", oldHome);
            qputenv("XDG_DATA_DIRS", oldDirs);
        });

        QCOMPARE(QtHelpViewer::FindHelpFile(exe), exe + "/tolmi.hlp");  // none: named beside
        tmp.Dir("home-data/tolmi/tolmi.hlp");  // a directory of that name is no help file
        QCOMPARE(QtHelpViewer::FindHelpFile(exe), exe + "/tolmi.hlp");
        tmp.File("system-data/tolmi/tolmi.hlp", kSmallHelp);
        QCOMPARE(QtHelpViewer::FindHelpFile(exe), system + "/tolmi/tolmi.hlp");
        std::filesystem::remove(home + "/tolmi/tolmi.hlp");
        tmp.File("home-data/tolmi/tolmi.hlp", kSmallHelp);
        QCOMPARE(QtHelpViewer::FindHelpFile(exe), home + "/tolmi/tolmi.hlp");
        tmp.File("usr/share/tolmi/tolmi.hlp", kSmallHelp);
        QCOMPARE(QtHelpViewer::FindHelpFile(exe), tmp / "usr/share/tolmi/tolmi.hlp");
        QCOMPARE(QtHelpViewer::FindHelpFile(exe + "/"), tmp / "usr/share/tolmi/tolmi.hlp");
        tmp.File("usr/bin/tolmi.hlp", kSmallHelp);
        QCOMPARE(QtHelpViewer::FindHelpFile(exe), exe + "/tolmi.hlp");

        // A prefix whose name is not UTF-8 is found in the installed tree all the same.
        const std::string odd = tmp.Dir("opt/caf\xE9/bin");
        tmp.File("opt/caf\xE9/share/tolmi/tolmi.hlp", kSmallHelp);
        QCOMPARE(QtHelpViewer::FindHelpFile(odd), tmp / "opt/caf\xE9/share/tolmi/tolmi.hlp");
    }

    void commandsShowTopicsAndQuitCloses() {
        TempDir tmp;
        QtHelpViewer viewer(tmp.File("tolmi.hlp", kSmallHelp));
        viewer.WinHelp(HelpViewer::HELP_INDEX, 0);
        QVERIFY(viewer.Window() && viewer.Window()->isVisible());
        QCOMPARE(viewer.Window()->windowTitle(), QString::fromUtf8("トルミ ヘルプ"));
        QCOMPARE(viewer.CurrentTopic(), std::optional<unsigned long>(0));
        auto* browser = qobject_cast<QTextBrowser*>(viewer.Window());
        QVERIFY(browser->toPlainText().contains("main page"));

        viewer.WinHelp(HelpViewer::HELP_CONTEXT, 1);
        QCOMPARE(viewer.CurrentTopic(), std::optional<unsigned long>(1));
        QVERIFY(browser->toPlainText().contains("use #line here"));

        // An unknown context falls back to the contents.
        viewer.WinHelp(HelpViewer::HELP_CONTEXT, 42);
        QCOMPARE(viewer.CurrentTopic(), std::optional<unsigned long>(0));

        emit browser->anchorClicked(QUrl("topic:1"));
        QCOMPARE(viewer.CurrentTopic(), std::optional<unsigned long>(1));

        viewer.WinHelp(HelpViewer::HELP_QUIT, 0);
        QVERIFY(!viewer.Window()->isVisible());
        QVERIFY(!viewer.CurrentTopic());
    }

    // Esc and Ctrl+W close the help window, as the desktop's help windows close; the next
    // request opens it again. It opens wholly on its screen.
    void escapeAndCtrlWCloseTheWindow() {
        TempDir tmp;
        QtHelpViewer viewer(tmp.File("tolmi.hlp", kSmallHelp));
        for (QKeyCombination key : {QKeyCombination(Qt::Key_Escape),
                                    QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
            viewer.WinHelp(HelpViewer::HELP_INDEX, 0);
            QWidget* window = viewer.Window();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            QVERIFY(window->screen()->availableGeometry().contains(window->frameGeometry()));
            QTest::keyClick(window, key.key(), key.keyboardModifiers());
            QVERIFY(!window->isVisible());
        }
        viewer.WinHelp(HelpViewer::HELP_QUIT, 0);
    }

    void quitWithoutWindowDoesNothing() {
        QtHelpViewer viewer("/nonexistent/tolmi.hlp");
        viewer.WinHelp(HelpViewer::HELP_QUIT, 0);
        QVERIFY(!viewer.Window());
    }

    void missingOrEmptyFileIsReportedByName_data() {
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing") << false;
        QTest::newRow("no topics") << true;
    }
    void missingOrEmptyFileIsReportedByName() {
        QFETCH(bool, exists);
        TempDir tmp;
        std::string path = exists ? tmp.File("tolmi.hlp", "just words\n") : tmp / "tolmi.hlp";
        QtHelpViewer viewer(path);
        QString seen;
        QTimer::singleShot(0, [&seen] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    seen = box->text();
                    box->accept();
                }
            }
        });
        viewer.WinHelp(HelpViewer::HELP_CONTEXT, 1);
        QVERIFY(seen.contains("tolmi.hlp"));
        QVERIFY(seen.contains(QString::fromStdString(path)));
        QVERIFY(!viewer.Window());
    }

    void headlessRunReportsWithoutWaiting() {
        qputenv("TOLMI_AUTO_ANSWER", "1");
        QtHelpViewer viewer("/nonexistent/tolmi.hlp");
        viewer.WinHelp(HelpViewer::HELP_INDEX, 0);  // would hang on a modal box
        qunsetenv("TOLMI_AUTO_ANSWER");
        QVERIFY(!viewer.Window());
    }
};

QTEST_MAIN(TestQtHelpViewer)
#include "tst_QtHelpViewer.moc"
