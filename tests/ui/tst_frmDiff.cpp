// The diff window, driven through its real widgets, showing diffs of real bytes and of a
// real run store on a temporary directory.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sys/stat.h>

#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWindowLook.h"
#include "store/ContentChange.h"
#include "store/RunStore.h"
#include "tests/StoreSnapshot.h"
#include "tests/TempDir.h"
#include "tests/ui/WidgetText.h"
#include "ui/DiffLineDelegate.h"
#include "ui/DiffLineModel.h"
#include "ui/frmDiff.h"

using namespace tolmi;
using tolmi::testing::TempDir;
using tolmi::testing::widgets::J;

namespace {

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
    static QComboBox* Combo(frmDiff& w, const char* name) { return w.findChild<QComboBox*>(name); }
    static DiffLineModel* Model(frmDiff& w) {
        return qobject_cast<DiffLineModel*>(List(w)->model());
    }

    // The pixels of the list as drawn, and where characters of a row's text lie in them.
    static QImage Drawn(frmDiff& w) { return List(w)->viewport()->grab().toImage(); }
    static QRect Span(frmDiff& w, int row, int start, int length) {
        QStyleOptionViewItem option;
        option.rect = List(w)->visualRect(List(w)->model()->index(row, DiffLineModel::Text));
        option.font = List(w)->font();
        option.widget = List(w);
        return DiffLineDelegate::SpanRect(option, Model(w)->LineText(row), start, length);
    }
    static int Count(const QImage& image, const QRect& rect, const QColor& colour) {
        int n = 0;
        const QRect inside = rect.intersected(image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x)
                n += image.pixelColor(x, y).rgb() == colour.rgb();
        }
        return n;
    }

  private slots:
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void captionButtonsAndFont() {
        frmDiff w("win.ini", Change("a\r\n", "b\r\n"));
        QCOMPARE(w.windowTitle(), J("変更内容 - win.ini"));
        QCOMPARE(Button(w, "cmdEditor")->text(), J("エディタで開く(&E)"));
        QCOMPARE(Button(w, "cmdUndo")->text(), J("元に戻す(&U)"));
        QCOMPARE(Button(w, "cmdClose")->text(), J("閉じる(&C)"));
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

    // The red and green of removed and added lines are tinted from the palette: under a
    // dark palette (as a dark theme or a dark Fusion palette gives) the ground stays dark
    // and the text light, each kind readable (a contrast of at least 4.5 to 1) and told
    // apart from the other, as under the light one; a palette changed while the window is
    // open tints its lines anew.
    void coloursFollowTheStylesPalette() {
        auto luminance = [](const QColor& c) {
            auto channel = [](double v) {
                v /= 255.0;
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) +
                   0.0722 * channel(c.blue());
        };
        auto contrast = [&](const QColor& a, const QColor& b) {
            const double la = luminance(a), lb = luminance(b);
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Base, QColor(0x23, 0x23, 0x23));
        dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
        dark.setColor(QPalette::HighlightedText, Qt::white);
        QPalette light;
        light.setColor(QPalette::Base, Qt::white);
        light.setColor(QPalette::Text, Qt::black);
        for (const bool isDark : {false, true}) {
            const QPalette& p = isDark ? dark : light;
            struct Kind {
                QColor text, ground;
            } kinds[] = {{DiffLineModel::RemovedText(p), DiffLineModel::RemovedBackground(p)},
                         {DiffLineModel::AddedText(p), DiffLineModel::AddedBackground(p)}};
            for (const Kind& k : kinds) {
                QVERIFY2(contrast(k.text, k.ground) >= 4.5,
                         qPrintable(k.text.name() + " on " + k.ground.name()));
                QCOMPARE(luminance(k.ground) < 0.2, isDark);
            }
            QVERIFY(DiffLineModel::RemovedBackground(p) != DiffLineModel::AddedBackground(p));
            QVERIFY(DiffLineModel::RemovedBackground(p).red() >
                    DiffLineModel::RemovedBackground(p).green());
            QVERIFY(DiffLineModel::AddedBackground(p).green() >
                    DiffLineModel::AddedBackground(p).red());
        }

        frmDiff w("win.ini", Change("a\r\nb\r\n", "a\r\nc\r\n"));
        QAbstractItemModel* m = List(w)->model();
        w.setPalette(dark);
        QCOMPARE(m->data(m->index(1, 3), Qt::BackgroundRole).value<QColor>(),
                 DiffLineModel::RemovedBackground(dark));
        QCOMPARE(m->data(m->index(1, 3), Qt::ForegroundRole).value<QColor>(),
                 DiffLineModel::RemovedText(dark));
        QCOMPARE(m->data(m->index(2, 3), Qt::ForegroundRole).value<QColor>(),
                 DiffLineModel::AddedText(dark));
    }

    // The window fits the screen it opens on: on a screen smaller than its usual size it
    // is made smaller, lies wholly on the screen, and 閉じる stays in reach.
    void windowFitsTheScreen() {
        frmDiff w("win.ini", Change("a\r\n", "b\r\n"));
        const QRect area = w.screen()->availableGeometry();
        FitOnScreen(w, area.size() * 2);
        Open(w);
        QVERIFY2(area.contains(w.frameGeometry()),
                 qPrintable(QString("%1,%2 %3x%4").arg(w.x()).arg(w.y()).arg(w.width()).arg(w.height())));
        const QPushButton* close = Button(w, "cmdClose");
        QVERIFY(area.contains(QRect(close->mapToGlobal(QPoint()), close->size())));
        // An ordinary size is kept where the screen has room for it.
        FitOnScreen(w, QSize(520, 300));
        QCOMPARE(w.size(), QSize(520, 300));
        QVERIFY(area.contains(w.frameGeometry()));
        w.close();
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
        const QPalette palette = List(w)->palette();
        QCOMPARE(m->data(m->index(1, 3), Qt::BackgroundRole).value<QColor>(),
                 DiffLineModel::RemovedBackground(palette));
        QCOMPARE(m->data(m->index(2, 3), Qt::BackgroundRole).value<QColor>(),
                 DiffLineModel::AddedBackground(palette));
        QVERIFY(!m->data(m->index(0, 3), Qt::BackgroundRole).isValid());
        QVERIFY(DiffLineModel::RemovedBackground(palette) !=
                DiffLineModel::AddedBackground(palette));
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
        QCOMPARE(Combo(w, "cboOldEncoding")->currentText(), J("シフトJIS"));
        QCOMPARE(Combo(w, "cboNewEncoding")->currentText(), J("UTF-8"));
    }

    // Files from a real run: UTF-8 of two-byte letters (Debian's ca-certificates.conf) is
    // read as UTF-8 and says so; one file's window reads a side in the other encoding and
    // leaves every other window as it was.
    void encodingIsShownAndSwitchedForOneFile() {
        TempDir t;
        HostCompressedFiles files;
        RunStore store(files, t.Dir("program"));
        RunManifest run;
        const std::string netLock =
            "mozilla/NetLock_Arany_=Class_Gold=_F\xc5\x91tan\xc3\xbas\xc3\xadtv\xc3\xa1ny.crt";
        const std::string certificates =
            "mozilla/Microsec_e-Szigno_Root_CA_2009.crt\n" + netLock + "\n";
        const Snapshot start =
            testing::FilesSnapshot(t, "windows",
                                   {{"win.ini", "[windows]\r\n\x95\x5c\x8e\xa6=1\r\n"},
                                    {"ca-certificates.conf", certificates}});
        QVERIFY(store.Begin(run, start).saved);
        t.File("windows/ca-certificates.conf", "!" + certificates);
        t.File("windows/win.ini", "[windows]\r\n\x95\x5c\x8e\xa6=2\r\n");
        auto change = [&](std::size_t i) {
            return ContentChange::Of(store, i, files, start.HostPath(i));
        };

        frmDiff certs("ca-certificates.conf", change(1));
        frmDiff ini("win.ini", change(0));
        Open(certs);
        QCOMPARE(Combo(certs, "cboOldEncoding")->currentText(), J("UTF-8"));
        QCOMPARE(Combo(certs, "cboNewEncoding")->currentText(), J("UTF-8"));
        QCOMPARE(Combo(ini, "cboOldEncoding")->currentText(), J("シフトJIS"));
        QCOMPARE(Combo(ini, "cboNewEncoding")->currentText(), J("シフトJIS"));
        QCOMPARE(Cell(certs, 0, 2), QString("-"));
        QCOMPARE(Cell(certs, 2, 3), J("mozilla/NetLock_Arany_=Class_Gold=_Főtanúsítvány.crt"));
        QCOMPARE(Cell(ini, 2, 3), J("表示=2"));

        // The current file read as Shift JIS, as it was shown before: the removed line keeps
        // its reading.
        Combo(certs, "cboNewEncoding")->setFocus();
        QTest::keyClick(Combo(certs, "cboNewEncoding"), Qt::Key_Up);
        QCOMPARE(Combo(certs, "cboNewEncoding")->currentText(), J("シフトJIS"));
        QCOMPARE(Model(certs)->NewEncoding(), TextEncoding::Cp932);
        QCOMPARE(Cell(certs, 2, 3), FromCp932(netLock));
        QVERIFY(Cell(certs, 2, 3) != J("mozilla/NetLock_Arany_=Class_Gold=_Főtanúsítvány.crt"));
        QCOMPARE(Cell(certs, 0, 3), J("mozilla/Microsec_e-Szigno_Root_CA_2009.crt"));
        QCOMPARE(Model(certs)->OldEncoding(), TextEncoding::Utf8);
        QCOMPARE(Cell(ini, 2, 3), J("表示=2"));

        // Shift JIS read as UTF-8 shows what is no character as U+FFFD.
        Combo(ini, "cboOldEncoding")->setCurrentIndex(1);
        QCOMPARE(Cell(ini, 1, 3), QString(QChar(0xFFFD)) + J("\\") + QString(QChar(0xFFFD)) +
                                      QString(QChar(0xFFFD)) + J("=1"));
        QCOMPARE(Cell(ini, 2, 3), J("表示=2"));
        QTest::keyClick(Combo(certs, "cboNewEncoding"), Qt::Key_Down);
        QCOMPARE(Cell(certs, 2, 3), J("mozilla/NetLock_Arany_=Class_Gold=_Főtanúsítvány.crt"));
        certs.reject();
    }

    // A blank that went, or a tab that became spaces: the characters that changed are on a
    // deeper shade, and a changed line's tabs and trailing blanks are drawn as marks. An
    // unchanged line keeps its blanks blank.
    void changedCharactersAndBlanksAreMarked() {
        frmDiff w("win.ini", Change("key=1  \r\na\tb\r\nsame  \r\nx=\x95\x5c\x81\x40\r\n",
                                    "key=1\r\na       b\r\nsame  \r\nx=\x95\x5c\r\n"));
        DiffLineModel* m = Model(w);
        QCOMPARE(m->rowCount(), 7);
        using Marker = DiffLineModel::Marker;
        struct Expect {
            QString text;
            std::vector<std::pair<int, int>> changed;
            std::vector<std::pair<int, Marker::Kind>> markers;
        };
        const Expect rows[] = {
            {"key=1  ", {{5, 2}}, {{5, Marker::Blank}, {6, Marker::Blank}}},
            {"a       b", {{1, 7}}, {{1, Marker::Tab}}},
            {"key=1", {}, {}},
            {"a       b", {{1, 7}}, {}},
            {"same  ", {}, {}},
            {J("x=表　"), {{3, 1}}, {{3, Marker::WideBlank}}},
            {J("x=表"), {}, {}},
        };
        QCOMPARE(Cell(w, 5, 2), QString("-"));
        for (int r = 0; r < m->rowCount(); ++r) {
            const DiffLineModel::LineLook look = m->Look(r);
            QCOMPARE(look.text, rows[r].text);
            QCOMPARE(look.changed, rows[r].changed);
            std::vector<std::pair<int, Marker::Kind>> markers;
            for (const Marker& marker : look.markers)
                markers.emplace_back(marker.start, marker.kind);
            QCOMPARE(markers, rows[r].markers);
        }
        QCOMPARE(m->Look(1).markers[0].length, 7);

        Open(w);
        List(w)->selectionModel()->clearCurrentIndex();
        const QImage drawn = Drawn(w);
        const QColor mark =
            DiffLineDelegate::MarkerColour(List(w)->palette(), QPalette::Active, false);
        const QPalette palette = List(w)->palette();
        const QColor removedShade = DiffLineDelegate::ChangedBackground(
            DiffLineModel::RemovedText(palette), DiffLineModel::RemovedBackground(palette));
        const QColor addedShade = DiffLineDelegate::ChangedBackground(
            DiffLineModel::AddedText(palette), DiffLineModel::AddedBackground(palette));
        auto top = [&](const QRect& r) { return drawn.pixelColor(r.center().x(), r.top() + 1); };
        // The blanks that went: shaded, with a mark each; the rest of the line as it was.
        QVERIFY(Count(drawn, Span(w, 0, 5, 2), mark) > 0);
        QCOMPARE(top(Span(w, 0, 5, 2)).rgb(), removedShade.rgb());
        QCOMPARE(Count(drawn, Span(w, 0, 0, 5), mark), 0);
        QCOMPARE(top(Span(w, 0, 0, 5)).rgb(), DiffLineModel::RemovedBackground(palette).rgb());
        // The tab, and the spaces in its place.
        QVERIFY(Count(drawn, Span(w, 1, 1, 7), mark) > 0);
        QCOMPARE(top(Span(w, 3, 1, 7)).rgb(), addedShade.rgb());
        QCOMPARE(Count(drawn, Span(w, 3, 0, 9), mark), 0);
        // The unchanged line and its trailing blanks.
        QCOMPARE(Count(drawn, Span(w, 4, 0, 6), mark), 0);
        QVERIFY(Count(drawn, Span(w, 4, 0, 6), addedShade) == 0);
        QVERIFY(Count(drawn, Span(w, 5, 3, 1), mark) > 0);
        w.reject();
    }

    // Every line whose end alone changed carries a mark that says how, and the notes name
    // them all; the last line's end lost with a change of text is told as well.
    void everyLineWhoseEndChangedIsPointedAt() {
        frmDiff w("system.ini", Change("a\r\nb\r\nc\r\nd\r\ne\r\n", "a\r\nb\nc\r\nd\ne\r\n"));
        QAbstractItemModel* m = List(w)->model();
        const QString marks[] = {"", "~", "", "~", ""};
        for (int r = 0; r < 5; ++r) QCOMPARE(Cell(w, r, 2), marks[r]);
        QCOMPARE(m->data(m->index(1, 2), Qt::ToolTipRole).toString(), J("改行コード: CR LF → LF"));
        QCOMPARE(m->data(m->index(3, 2), Qt::AccessibleTextRole).toString(),
                 J("改行コード: CR LF → LF"));
        QVERIFY(!m->data(m->index(0, 2), Qt::ToolTipRole).isValid());
        QVERIFY2(Notes(w)->text().contains(J("改行コードだけが変わった行: 2, 4")),
                 qPrintable(Notes(w)->text()));
        Open(w);
        QCOMPARE(List(w)->currentIndex().row(), 1);
        w.reject();

        frmDiff lost("win.ini", Change("[windows]\r\nload=\r\n", "[windows]\r\nload=x"));
        QVERIFY(Notes(lost)->text().contains(J("最後の行の改行がなくなりました")));
        QVERIFY(Notes(lost)->text().contains(J("改行コードも変わりました")) == false);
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
        QCOMPARE(QApplication::focusWidget(), Combo(w, "cboOldEncoding"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Combo(w, "cboNewEncoding"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), List(w));
        // The labels' access keys reach the encodings.
        QTest::keyClick(&w, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), Combo(w, "cboOldEncoding"));
        QTest::keyClick(&w, Qt::Key_N, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), Combo(w, "cboNewEncoding"));
        List(w)->setFocus();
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

        testing::DamageFirstCopy(t / "program/run");
        frmDiff damaged("win.ini", change(0));
        QVERIFY(!Button(damaged, "cmdUndo")->isEnabled());
        QVERIFY(List(damaged)->isHidden());
        damaged.SetUndoEnabled(true);
        QVERIFY(Button(damaged, "cmdUndo")->isEnabled());
        damaged.SetEditorEnabled(false);
        QVERIFY(!Button(damaged, "cmdEditor")->isEnabled());
    }

    // F7 and Alt+Down go to the next change, Shift+F7 and Alt+Up to the previous one, from
    // wherever the focus is in the window, and never past the first or the last; the status
    // line says which change the current line is in, and how many there are.
    void nextAndPreviousChange() {
        // Lines 5 and 6 changed together, then 20, then 35: three changes.
        std::string after = IniFile(40, 5);
        after.replace(after.find("key6="), 3, "KEY");
        after.replace(after.find("key20="), 3, "KEY");
        after.replace(after.find("key35="), 3, "KEY");
        frmDiff w("system.ini", Change(IniFile(40), after));
        Open(w);
        QLabel* status = w.findChild<QLabel*>("lblChange");
        QVERIFY(status && status->isVisible());
        auto line = [&] { return Cell(w, List(w)->currentIndex().row(), 3); };
        QCOMPARE(status->text(), J("変更 1 / 3"));
        QCOMPARE(line(), J("key5=5"));
        const struct {
            QKeyCombination key;
            const char* says;
            const char* line;  // the first line of the change, as the start had it
        } steps[] = {
            {Qt::Key_F7, "変更 2 / 3", "key20=20"},
            {Qt::AltModifier | Qt::Key_Down, "変更 3 / 3", "key35=35"},
            {Qt::Key_F7, "変更 3 / 3", "key35=35"},  // the last one stays
            {Qt::ShiftModifier | Qt::Key_F7, "変更 2 / 3", "key20=20"},
            {Qt::AltModifier | Qt::Key_Up, "変更 1 / 3", "key5=5"},
            {Qt::AltModifier | Qt::Key_Up, "変更 1 / 3", "key5=5"},  // the first one stays
            {Qt::AltModifier | Qt::Key_Down, "変更 2 / 3", "key20=20"},
        };
        for (const auto& step : steps) {
            QTest::keyClick(QApplication::focusWidget(), step.key.key(), step.key.keyboardModifiers());
            QCOMPARE(status->text(), J(step.says));
            QCOMPARE(line(), J(step.line));
            QCOMPARE(Cell(w, List(w)->currentIndex().row(), 2), QString("-"));
            QVERIFY(List(w)->viewport()->rect().contains(List(w)->visualRect(List(w)->currentIndex())));
        }
        // Between changes the line is in none; the keys go on from it. From a button too.
        QTest::keyClick(List(w), Qt::Key_Down);
        QTest::keyClick(List(w), Qt::Key_Down);
        QCOMPARE(line(), J("key21=21"));
        QCOMPARE(status->text(), J("変更 3 か所"));
        Button(w, "cmdClose")->setFocus();
        QTest::keyClick(Button(w, "cmdClose"), Qt::Key_F7, Qt::ShiftModifier);
        QCOMPARE(line(), J("key20=20"));
        QCOMPARE(QApplication::focusWidget(), List(w));
        // Inside a change, back is to its own first line.
        QTest::keyClick(List(w), Qt::Key_Down);
        QCOMPARE(status->text(), J("変更 2 / 3"));
        QTest::keyClick(List(w), Qt::Key_F7, Qt::ShiftModifier);
        QCOMPARE(line(), J("key20=20"));
        w.reject();

        // A window without lines has no changes to go to, and no status line.
        frmDiff none("a.ini", Change("a\r\n", "a\r\n"));
        Open(none);
        QVERIFY(!none.findChild<QLabel*>("lblChange")->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
        QVERIFY(none.isVisible());
        none.reject();
    }

    // Ctrl+C copies the text of the selected lines, as the file holds them (tabs kept, the
    // encoding chosen for their side), in their order, whatever order they were selected in;
    // without a selection the current line. No line number, no mark.
    void ctrlCCopiesTheLinesText() {
        frmDiff w("a.ini", Change("one\r\n\x95\x5c\t=1\r\nthree\r\n", "one\r\n\x95\x5c\t=2\r\nthree\r\n"));
        Open(w);
        QTreeView* list = List(w);
        QItemSelectionModel* selection = list->selectionModel();
        auto select = [&](std::initializer_list<int> rows) {
            selection->clearSelection();
            for (int row : rows)
                selection->select(list->model()->index(row, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        };
        const struct {
            std::initializer_list<int> rows;
            QString copied;
        } cases[] = {
            {{2}, J("表\t=2")},
            {{3, 0, 1}, J("one\n表\t=1\nthree")},
            {{2, 1}, J("表\t=1\n表\t=2")},
            {{}, J("表\t=1")},  // the current line, where the window opened
        };
        for (const auto& c : cases) {
            QGuiApplication::clipboard()->setText("before");
            select(c.rows);
            QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QGuiApplication::clipboard()->text(), c.copied);
        }
        // Shift+Down selects the lines as the keyboard goes.
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), J("one\n表\t=1"));
        w.reject();
    }

    // A selected line is drawn in the selection's colours but for its mark ("-", "+"),
    // which keeps the red or green of its kind, under a light and a dark palette.
    void aSelectedLineKeepsItsColourMark_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void aSelectedLineKeepsItsColourMark() {
        QFETCH(bool, dark);
        frmDiff w("win.ini", Change("a\r\nb\r\nc\r\n", "a\r\nB\r\nc\r\n"));
        if (dark) {
            QPalette p;
            p.setColor(QPalette::Base, QColor(0x23, 0x23, 0x23));
            p.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
            p.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
            p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
            p.setColor(QPalette::HighlightedText, Qt::white);
            w.setPalette(p);
        }
        Open(w);
        QTreeView* list = List(w);
        // The current line elsewhere, so that no focus frame is drawn over the ones looked at.
        list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::Clear);
        for (int row : {1, 2})
            list->selectionModel()->select(list->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QPalette palette = list->palette();
        const QImage drawn = Drawn(w);
        auto ground = [&](int row, int column) {
            const QRect cell = list->visualRect(list->model()->index(row, column));
            return drawn.pixelColor(cell.left() + 2, cell.top() + 2).rgb();
        };
        const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
        QCOMPARE(ground(1, DiffLineModel::Mark), DiffLineModel::RemovedBackground(palette).rgb());
        QCOMPARE(ground(2, DiffLineModel::Mark), DiffLineModel::AddedBackground(palette).rgb());
        for (int row : {1, 2}) {
            QCOMPARE(ground(row, DiffLineModel::Text), highlight.rgb());
            QCOMPARE(ground(row, DiffLineModel::NewLine), highlight.rgb());
        }
        // The mark itself is drawn, in its kind's colour: red over green on its ground.
        const QRect mark = list->visualRect(list->model()->index(1, DiffLineModel::Mark));
        int drawnInRed = 0;
        for (int y = mark.top(); y <= mark.bottom(); ++y) {
            for (int x = mark.left(); x <= mark.right(); ++x) {
                const QColor c = drawn.pixelColor(x, y);
                if (c.rgb() == DiffLineModel::RemovedBackground(palette).rgb()) continue;
                QVERIFY(c.red() > c.green());
                ++drawnInRed;
            }
        }
        QVERIFY(drawnInRed > 0);
        w.reject();
    }

    // What a screen reader is told: the table by its name, and on every cell of a changed
    // line what became of it.
    void screenReadersHearTheKindOfEachLine() {
        frmDiff w("win.ini", Change("a\r\nb\r\nc\r\n", "a\r\nB\r\nc\n"));
        Open(w);
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(List(w));
        QVERIFY(table && table->tableInterface());
        QCOMPARE(table->text(QAccessible::Name), J("行ごとの変更"));
        const QString said[] = {"", J("削除"), J("追加"), J("改行コード: CR LF → LF")};
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < DiffLineModel::ColumnCount; ++column) {
                QAccessibleInterface* cell = table->tableInterface()->cellAt(row, column);
                QVERIFY(cell);
                QCOMPARE(cell->text(QAccessible::Description), said[row]);
            }
        }
        w.reject();
    }

    // The access keys of the buttons and labels, each one letter of its own in the window.
    void accessKeysOfTheButtons() {
        frmDiff w("win.ini", Change(IniFile(10), IniFile(10, 3)));
        QSignalSpy editor(&w, &frmDiff::openEditorRequested);
        QSignalSpy undo(&w, &frmDiff::undoRequested);
        Open(w);
        QStringList keys;
        for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
            keys << QKeySequence::mnemonic(b->text()).toString();
        for (QLabel* l : w.findChildren<QLabel*>())
            if (l->buddy()) keys << QKeySequence::mnemonic(l->text()).toString();
        keys.sort();
        QCOMPARE(keys, (QStringList{"Alt+C", "Alt+E", "Alt+N", "Alt+S", "Alt+U"}));
        // A button's access key presses it as a click seen on the screen: a moment later.
        QTest::keyClick(&w, Qt::Key_E, Qt::AltModifier);
        QTRY_COMPARE(editor.count(), 1);
        QTest::keyClick(&w, Qt::Key_U, Qt::AltModifier);
        QTRY_COMPARE(undo.count(), 1);
        QTest::keyClick(&w, Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(editor.count(), 1);
    }

    // 内容の表示 of an added file, from the real file: every line added, from the file as
    // it is now; a link in its place is never followed, and what cannot be shown is said.
    void anAddedFilesContent_data() {
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("says");
        QTest::addColumn<bool>("lines");
        QTest::newRow("text") << "text" << J("すべての行を追加された行として表示します") << true;
        QTest::newRow("empty") << "empty" << J("空のファイルです。") << false;
        QTest::newRow("binary") << "binary" << J("テキストではないため、内容は表示できません。")
                                << false;
        QTest::newRow("too large") << "large" << J("ファイルが大きすぎるため、内容は表示できません。")
                                   << false;
        QTest::newRow("link") << "link" << J("シンボリックリンクのため、表示しません。") << false;
        QTest::newRow("dangling link") << "dangling" << J("シンボリックリンクのため、表示しません。")
                                       << false;
        QTest::newRow("gone") << "gone" << J("ファイルは現在ありません。") << false;
        QTest::newRow("directory") << "directory" << J("通常のファイルではありません") << false;
        QTest::newRow("fifo") << "fifo" << J("通常のファイルではありません") << false;
    }
    void anAddedFilesContent() {
        QFETCH(QString, make);
        QFETCH(QString, says);
        QFETCH(bool, lines);
        TempDir t;
        const std::string secret = t.File("home/.bashrc", "export SECRET=1\n");
        const std::string path = t / "windows/new.ini";
        t.Dir("windows");
        if (make == "text") t.File("windows/new.ini", "[new]\r\n\x95\x5c=1\r\n");
        if (make == "empty") t.File("windows/new.ini", "");
        if (make == "binary") t.File("windows/new.ini", std::string("MZ\0\1", 4));
        if (make == "large") {
            t.File("windows/new.ini", "x");
            std::filesystem::resize_file(path, ContentDiff::kMaxBytes + 1);
        }
        if (make == "link") std::filesystem::create_symlink(secret, path);
        if (make == "dangling") std::filesystem::create_symlink(t / "nowhere", path);
        if (make == "directory") t.Dir("windows/new.ini");
        if (make == "fifo") QCOMPARE(::mkfifo(path.c_str(), 0600), 0);

        HostCompressedFiles files;
        frmDiff w("new.ini", ContentChange::OfAdded(files, path, FileSystem::HostEntryAt(path)));
        Open(w);
        QCOMPARE(w.windowTitle(), J("内容 - new.ini"));
        QVERIFY2(Notes(w)->text().contains(says), qPrintable(Notes(w)->text()));
        QVERIFY(!Notes(w)->text().contains("SECRET"));
        // An added file has no start side and nothing to undo.
        QVERIFY(Button(w, "cmdUndo")->isHidden());
        QCOMPARE(List(w)->isVisible(), lines);
        QCOMPARE(Button(w, "cmdEditor")->isEnabled(), make != "gone");
        if (!lines) return;
        QVERIFY(List(w)->isColumnHidden(DiffLineModel::OldLine));
        QVERIFY(Combo(w, "cboOldEncoding")->isHidden());
        QVERIFY(Combo(w, "cboNewEncoding")->isVisible());
        QCOMPARE(List(w)->model()->rowCount(), 2);
        const QStringList rows[] = {{"", "1", "+", "[new]"}, {"", "2", "+", J("表=1")}};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c) QCOMPARE(Cell(w, r, c), rows[r][c]);
        QVERIFY(Notes(w)->text().contains(J("改行コード: CR LF")));
        QCOMPARE(w.findChild<QLabel*>("lblChange")->text(), J("変更 1 / 1"));
        QCOMPARE(w.EditorLine(), 1);
        w.reject();
    }
};

QTEST_MAIN(TestFrmDiff)
#include "tst_frmDiff.moc"
