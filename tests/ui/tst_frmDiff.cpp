// The diff window, driven through its real widgets, showing diffs of real bytes and of a
// real run store on a temporary directory.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <filesystem>

#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "platform/Text.h"
#include "store/ContentChange.h"
#include "store/RunStore.h"
#include "tests/StoreSnapshot.h"
#include "tests/TempDir.h"
#include "ui/DiffLineModel.h"
#include "ui/frmDiff.h"

using namespace tolmi;
using tolmi::testing::TempDir;

namespace {

QString J(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A file of `count` lines "key<n>=<n>" with CR LF, line `changed` (1-based) rewritten.
std::string IniFile(int count, int changed = 0) {
    std::string s;
    for (int i = 1; i <= count; ++i) {
        s += (i == changed ? "KEY" : "key") + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    }
    return s;
}

}  // namespace

class TestFrmDiff : public QObject {
    Q_OBJECT

  private:
    static QTreeView* List(frmDiff& w) { return w.findChild<QTreeView*>("lstDiff"); }
    static QLabel* Notes(frmDiff& w) { return w.findChild<QLabel*>("lblNotes"); }
    static QPushButton* Button(frmDiff& w, const char* name) {
        return w.findChild<QPushButton*>(name);
    }
    static QString Cell(frmDiff& w, int row, int column) {
        QAbstractItemModel* m = List(w)->model();
        return m->data(m->index(row, column)).toString();
    }

    void Open(frmDiff& w) {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }

    static ContentChange Change(const std::string& before, const std::string& after) {
        return ContentChange::FromBytes(StoredCopy{}, before, after);
    }

  private slots:
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void captionButtonsAndFont() {
        frmDiff w("win.ini", Change("a\r\n", "b\r\n"));
        QCOMPARE(w.windowTitle(), J("変更内容 - win.ini"));
        QCOMPARE(Button(w, "cmdEditor")->text(), J("エディタで開く"));
        QCOMPARE(Button(w, "cmdUndo")->text(), J("元に戻す"));
        QCOMPARE(Button(w, "cmdClose")->text(), J("閉じる"));
        QVERIFY(Button(w, "cmdClose")->isDefault());
        QCOMPARE(w.font().family(), QString("IPAGothic"));
        QCOMPARE(List(w)->font().family(), QString("IPAGothic"));
        QCOMPARE(List(w)->model()->headerData(0, Qt::Horizontal).toString(), J("開始時"));
        QCOMPARE(List(w)->model()->headerData(1, Qt::Horizontal).toString(), J("現在"));
        QCOMPARE(List(w)->model()->headerData(3, Qt::Horizontal).toString(), J("内容"));

        // A name in CP932 with a 0x5C trail byte: 表.ini.
        frmDiff kanji("\x95\x5c.ini", Change("a", "b"));
        QCOMPARE(kanji.windowTitle(), J("変更内容 - 表.ini"));
    }

    // Removed and added lines carry a mark as well as a colour, and both line numbers.
    void linesAreNumberedMarkedAndColoured() {
        frmDiff w("win.ini", Change("[windows]\r\nload=\r\nrun=\r\n",
                                    "[windows]\r\nload=setup.exe\r\nrun=\r\ndevice=x\r\n"));
        QAbstractItemModel* m = List(w)->model();
        QCOMPARE(m->rowCount(), 5);
        const QStringList rows[] = {
            {"1", "1", "", "[windows]"},      {"2", "", "-", "load="},
            {"", "2", "+", "load=setup.exe"}, {"3", "3", "", "run="},
            {"", "4", "+", "device=x"},
        };
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 4; ++c) QCOMPARE(Cell(w, r, c), rows[r][c]);
        }
        QCOMPARE(m->data(m->index(1, 3), Qt::BackgroundRole).value<QColor>(),
                 DiffLineModel::RemovedBackground());
        QCOMPARE(m->data(m->index(2, 3), Qt::BackgroundRole).value<QColor>(),
                 DiffLineModel::AddedBackground());
        QVERIFY(!m->data(m->index(0, 3), Qt::BackgroundRole).isValid());
        QVERIFY(DiffLineModel::RemovedBackground() != DiffLineModel::AddedBackground());
        QCOMPARE(m->data(m->index(1, 2), Qt::AccessibleTextRole).toString(), J("削除"));
        QCOMPARE(m->data(m->index(2, 2), Qt::AccessibleTextRole).toString(), J("追加"));
        QVERIFY(Notes(w)->isHidden());
    }

    void textIsDecodedAndTabsExpanded() {
        // 表示\tあ in CP932 before, あい in UTF-8 now.
        frmDiff w("a.ini",
                  Change("\x95\x5c\x8e\xa6\t\x82\xa0\r\n", "\xe3\x81\x82\xe3\x81\x84\r\n"));
        QCOMPARE(Cell(w, 0, 3), J("表示    あ"));
        QCOMPARE(Cell(w, 1, 3), J("あい"));
        // Tabs stop at every eighth column, a Japanese character two columns wide.
        frmDiff utf8("a.ini", Change("x\r\n", "\xe3\x81\x82\t|\r\nab\tc\t|\r\n"));
        QCOMPARE(Cell(utf8, 1, 3), J("あ      |"));
        QCOMPARE(Cell(utf8, 2, 3), J("ab      c       |"));
        QVERIFY(Notes(w)->text().contains(J("文字コード: シフトJIS → UTF-8")));
    }

    void opensAtTheFirstDifference() {
        frmDiff w("system.ini", Change(IniFile(2000), IniFile(2000, 1500)));
        Open(w);
        QTreeView* list = List(w);
        QCOMPARE(list->currentIndex().row(), 1499);
        QCOMPARE(Cell(w, 1499, 2), QString("-"));
        QVERIFY(list->viewport()->rect().contains(list->visualRect(list->currentIndex())));
        QVERIFY(list->verticalScrollBar()->value() > 0);
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(w.EditorLine(), 1500);
        w.reject();
    }

    void buttonsAskTheMainWindow() {
        frmDiff w("win.ini", Change(IniFile(10), IniFile(10, 7)));
        QSignalSpy editor(&w, &frmDiff::openEditorRequested);
        QSignalSpy undo(&w, &frmDiff::undoRequested);
        Open(w);
        QTest::mouseClick(Button(w, "cmdEditor"), Qt::LeftButton);
        QCOMPARE(editor.count(), 1);
        QCOMPARE(editor.at(0).at(0).toInt(), 7);
        QTest::mouseClick(Button(w, "cmdUndo"), Qt::LeftButton);
        QCOMPARE(undo.count(), 1);
        QVERIFY(w.isVisible());
        QTest::mouseClick(Button(w, "cmdClose"), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    // Tab walks the list and the three buttons; Enter presses the button that has the
    // focus, and 閉じる from the list; Esc closes.
    void keyboardAlone() {
        frmDiff w("win.ini", Change(IniFile(10), IniFile(10, 3)));
        QSignalSpy editor(&w, &frmDiff::openEditorRequested);
        QSignalSpy undo(&w, &frmDiff::undoRequested);
        Open(w);
        QCOMPARE(QApplication::focusWidget(), List(w));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Button(w, "cmdEditor"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(editor.count(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Button(w, "cmdUndo"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(undo.count(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Button(w, "cmdClose"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), List(w));
        QVERIFY(w.isVisible());
        QTest::keyClick(List(w), Qt::Key_Return);
        QVERIFY(!w.isVisible());
        QCOMPARE(editor.count(), 1);
        QCOMPARE(undo.count(), 1);

        frmDiff esc("win.ini", Change("a", "b"));
        Open(esc);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!esc.isVisible());
    }

    // Without lines the window says why, with the focus on 閉じる.
    void messagesInPlaceOfLines_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("says");
        QTest::newRow("identical")
            << QByteArray("a\r\n") << QByteArray("a\r\n") << J("変わったのは日時だけです");
        QTest::newRow("binary") << QByteArray("MZ\0\1", 4) << QByteArray("MZ\0\2", 4)
                                << J("最初に違うバイトの位置: 3 (0x3)");
    }
    void messagesInPlaceOfLines() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QString, says);
        frmDiff w("a.ini", Change(before.toStdString(), after.toStdString()));
        Open(w);
        QVERIFY(List(w)->isHidden());
        QVERIFY(Notes(w)->isVisible());
        QVERIFY2(Notes(w)->text().contains(says), qPrintable(Notes(w)->text()));
        QCOMPARE(QApplication::focusWidget(), Button(w, "cmdClose"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!w.isVisible());
    }

    // From a real store: a file without a copy cannot be undone, a damaged copy shows
    // nothing of itself, a deleted file cannot be opened in the editor.
    void buttonsFollowWhatIsThere() {
        TempDir t;
        HostCompressedFiles files;
        RunStore store(files, t.Dir("program"));
        RunManifest run;
        run.limits = {true, 20, 1 << 20};
        const Snapshot start = testing::FilesSnapshot(t, "windows",
                                                      {{"win.ini", "[windows]\r\n"},
                                                       {"system.ini", "[boot]\r\n"},
                                                       {"big.ini", std::string(50, 'x')}});
        QVERIFY(store.Begin(run, start).saved);
        auto change = [&](std::size_t i) {
            return ContentChange::Of(store, i, files, start.HostPath(i));
        };

        frmDiff noCopy("big.ini", change(2));
        QVERIFY(!Button(noCopy, "cmdUndo")->isEnabled());
        QVERIFY(Button(noCopy, "cmdEditor")->isEnabled());
        QVERIFY(Notes(noCopy)->text().contains(J("開始時の内容は保存されていません")));

        std::filesystem::remove(t / "windows/system.ini");
        frmDiff deleted("system.ini", change(1));
        QVERIFY(!Button(deleted, "cmdEditor")->isEnabled());
        QVERIFY(Button(deleted, "cmdUndo")->isEnabled());

        t.File("program/run/1.zst", "damaged");
        frmDiff damaged("win.ini", change(0));
        QVERIFY(!Button(damaged, "cmdUndo")->isEnabled());
        QVERIFY(List(damaged)->isHidden());
        damaged.SetUndoEnabled(true);
        QVERIFY(Button(damaged, "cmdUndo")->isEnabled());
        damaged.SetEditorEnabled(false);
        QVERIFY(!Button(damaged, "cmdEditor")->isEnabled());
    }
};

QTEST_MAIN(TestFrmDiff)
#include "tst_frmDiff.moc"
