// The registry's windows on their real widgets, offscreen: the window of a run's registry
// changes with its export, the registry view inside a registry file's diff window, the menu
// items and status line of the main window, and the box before a registry file is put back.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

#include "app/WindowCommands.h"
#include "app/WindowView.h"
#include "monitor/Texts.h"
#include "platform/HostCompressedFiles.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "store/RegistryRun.h"
#include "tests/PrefixMachine.h"
#include "tests/TempDir.h"
#include "ui/RegistryChangeModel.h"
#include "ui/RegistryChangeView.h"
#include "ui/RegistryUndoBox.h"
#include "ui/frmDiff.h"
#include "ui/frmRegistry.h"
#include "ui/frmTolmi.h"

using namespace tolmi;
using tolmi::testing::TempDir;

namespace {

// A registry file as Wine wrote it, from the recorded pairs in tests/data/wine-registry.
std::string RecordedRegistry(const std::string& name) {
    QProcess xz;
    xz.start(QStringLiteral("xz"),
             {QStringLiteral("-dc"), QString::fromStdString(TOLMI_REGISTRY_DATA "/" + name + ".xz")});
    if (!xz.waitForFinished(60000) || xz.exitCode() != 0) qFatal("cannot read %s", name.c_str());
    return xz.readAllStandardOutput().toStdString();
}

QString U(const std::string& cp932) {
    return FromCp932(cp932);
}

// A registry file as Wine writes it, with the keys and values given.
std::string Hive(const std::string& body) {
    return "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0\n\n"
           "#arch=win64\n\n" +
           body;
}

RegistryFileChange Change(const std::string& before, const std::string& after,
                          const std::string& name = "user.reg") {
    StoredCopy copy;
    copy.index = 1;
    RegistryFileChange change = RegistryFileChange::FromBytes(copy, before, after);
    change.name = name;
    return change;
}

// Clicks the button named `name` of the next box that opens, once.
void ClickInNextBox(const QString& name) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        if (auto* button = box->findChild<QPushButton*>(name)) button->click();
        timer->deleteLater();
    });
    timer->start();
}

}  // namespace

class tst_registry : public QObject {
    Q_OBJECT

  private slots:
    // Each value's data as a reader takes it: a string as text, a number as a number, binary
    // data as bytes; the key under its root, sorted by path.
    void theViewShowsKeysAndDecodedValues() {
        const std::string before = Hive(
            "[Software\\\\B] 1\n#time=1\n\"Count\"=dword:00000001\n\"Gone\"=\"bye\"\n\n"
            "[Software\\\\Old] 1\n#time=1\n@=\"x\"\n\n");
        const std::string after = Hive(
            "[Software\\\\A] 2\n#time=2\n\"Bytes\"=hex:01,02,ff\n"
            "\"Path\"=str(2):\"%SystemRoot%\\\\x\"\n\n"
            "[Software\\\\B] 2\n#time=2\n\"Count\"=dword:0000002a\n\n");
        RegistryChangeView view(Change(before, after), RegistryChangeView::Lines::Own);
        RegistryChangeModel* model = view.Model();
        QVERIFY(model != nullptr);
        const Texts& t = T();
        QCOMPARE(model->rowCount(), 7);
        QCOMPARE(model->Text(0, RegistryChangeModel::Kind), U(t.registryKeyAdded));
        QCOMPARE(model->Text(0, RegistryChangeModel::Key), QStringLiteral("HKEY_CURRENT_USER\\Software\\A"));
        QCOMPARE(model->Text(1, RegistryChangeModel::Value), QStringLiteral("Bytes"));
        QCOMPARE(model->Text(1, RegistryChangeModel::After), QStringLiteral("01 02 ff"));
        QCOMPARE(model->Text(1, RegistryChangeModel::Type), QStringLiteral("REG_BINARY"));
        QCOMPARE(model->Text(2, RegistryChangeModel::After), QStringLiteral("%SystemRoot%\\x"));
        QCOMPARE(model->Text(2, RegistryChangeModel::Type), QStringLiteral("REG_EXPAND_SZ"));
        QCOMPARE(model->Text(3, RegistryChangeModel::Kind), U(t.registryValueChanged));
        QCOMPARE(model->Text(3, RegistryChangeModel::Before), QStringLiteral("0x00000001 (1)"));
        QCOMPARE(model->Text(3, RegistryChangeModel::After), QStringLiteral("0x0000002a (42)"));
        QCOMPARE(model->Text(4, RegistryChangeModel::Kind), U(t.registryValueRemoved));
        QCOMPARE(model->Text(4, RegistryChangeModel::Before), QStringLiteral("bye"));
        QCOMPARE(model->Text(5, RegistryChangeModel::Kind), U(t.registryKeyRemoved));
        QCOMPARE(model->Text(6, RegistryChangeModel::Value), U(t.registryDefaultValue));
        // The stamps of B are hidden and counted.
        auto* notes = view.findChild<QLabel*>(QStringLiteral("lblRegistryNotes"));
        QVERIFY(notes->text().contains(U(t.diffHiddenStamps) + "2"));

        // The switch to the plain line diff and back.
        view.show();
        auto* registry = view.findChild<QTreeView*>(QStringLiteral("lstRegistry"));
        auto* lines = view.findChild<QTreeView*>(QStringLiteral("lstLines"));
        auto* plain = view.findChild<QCheckBox*>(QStringLiteral("chkPlainDiff"));
        QVERIFY(registry->isVisible() && !lines->isVisible());
        plain->click();
        QVERIFY(!registry->isVisible() && lines->isVisible());
        plain->click();
        QVERIFY(registry->isVisible() && !lines->isVisible());
    }

    void aFileThatDoesNotParseShowsItsLinesWithANote() {
        const std::string good = Hive("[Software\\\\A] 1\n\"x\"=\"1\"\n");
        RegistryChangeView view(Change(good, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n"),
                                RegistryChangeView::Lines::Own);
        view.show();
        QVERIFY(view.Model() == nullptr);
        auto* plain = view.findChild<QCheckBox*>(QStringLiteral("chkPlainDiff"));
        QVERIFY(plain->isChecked() && !plain->isEnabled());
        QVERIFY(view.findChild<QTreeView*>(QStringLiteral("lstLines"))->isVisible());
        const QString notes = view.findChild<QLabel*>(QStringLiteral("lblRegistryNotes"))->text();
        QVERIFY2(notes.startsWith(U(T().registryPlainOnly + T().registryInFile + T().registryNotWine)),
                 qPrintable(notes));
    }

    // A registry file's diff window shows the registry's view in place of its lines; a
    // file changed in its stamps alone says so.
    void theDiffWindowOfARegistryRowShowsTheRegistry() {
        const std::string before = RecordedRegistry("user.reg-update.before");
        const std::string after = RecordedRegistry("user.reg-update.after");
        RegistryFileChange change = Change(before, after);
        QVERIFY(change.parsed && change.diff.StampsOnly());
        frmDiff diff("user.reg", change.lines);
        AttachRegistryView(diff, change);
        diff.show();
        auto* notes = diff.findChild<QLabel*>(QStringLiteral("lblRegistryNotes"));
        QCOMPARE(notes->text(), QStringLiteral("時刻の記録だけが変わりました"));
        auto* lines = diff.findChild<QTreeView*>(QStringLiteral("lstDiff"));
        QVERIFY(!lines->isVisible());
        diff.findChild<QCheckBox*>(QStringLiteral("chkPlainDiff"))->click();
        QVERIFY(lines->isVisible());
        QVERIFY(diff.findChild<QTreeView*>(QStringLiteral("lstRegistry"))->isHidden());
    }

    void theRegistryWindowExportsTheRun() {
        TempDir dir;
        RegistryRunChange changes;
        changes.files.push_back(Change(RecordedRegistry("user.reg-regadd.before"),
                                       RecordedRegistry("user.reg-regadd.after")));
        changes.files.push_back(Change(RecordedRegistry("system.reg-win98.before"),
                                       RecordedRegistry("system.reg-win98.after"), "system.reg"));
        HostCompressedFiles files;
        scripted::MessageBox box;
        frmRegistry window(changes, files, box);
        window.show();
        QCOMPARE(window.FileCount(), 2);
        auto* file = window.findChild<QComboBox*>(QStringLiteral("cboRegistryFile"));
        QCOMPARE(file->itemText(1), QStringLiteral("system.reg"));
        file->setCurrentIndex(1);
        QVERIFY(window.View(1)->isVisible() && !window.View(0)->isVisible());
        QCOMPARE(window.View(0)->Model()->Text(0, RegistryChangeModel::Key),
                 QStringLiteral("HKEY_CURRENT_USER\\Software\\Tolmi Test"));

        const QString path = QString::fromStdString(dir / "out.reg");
        window.SetPathChooser([path] { return path; });
        window.findChild<QPushButton*>(QStringLiteral("cmdExport"))->click();
        const std::string bytes = TempDir::Read(dir / "out.reg");
        QVERIFY(bytes.size() > 2 && bytes.substr(0, 2) == "\xff\xfe");
        QVERIFY(box.shown.empty());
        // A place that cannot be written is said, naming it.
        QVERIFY(!window.ExportTo(QString::fromStdString(dir / "none/out.reg")));
        QCOMPARE(box.shown.size(), std::size_t{1});
        QVERIFY(box.shown[0].text.find(T().registryExportFailed) == 0);
    }

    // The main window: the option ticked on a prefix's drives, the registry's changes in the
    // status line and its menu item enabled after the stop.
    void theMainWindowTellsTheRegistryChanges() {
        tolmi::testing::PrefixMachine m;
        m.Write("system.reg", RecordedRegistry("system.reg-win98.before"), 1714550000);
        m.Write("user.reg", RecordedRegistry("user.reg-regadd.before"), 1714550000);
        frmTolmi window(m.model, m.services);
        window.show();
        auto* watch = window.findChild<QAction*>(QStringLiteral("mnuWatchRegistry"));
        auto* item = window.findChild<QAction*>(QStringLiteral("mnuRegistry"));
        QVERIFY(watch != nullptr && item != nullptr);
        QVERIFY(watch->isChecked());
        QCOMPARE(item->text(), U(T().mnuRegistry));
        QVERIFY(!item->isEnabled());
        m.model.input.patternText = "c:\\windows\\*.ini";
        window.Refresh();
        auto* onOff = window.findChild<QPushButton*>(QStringLiteral("cmdOnOff"));
        onOff->click();
        QVERIFY(!m.model.session.idle);
        m.store.Finish();  // the registry's copies, made a moment after the start
        m.Write("user.reg", RecordedRegistry("user.reg-regadd.after"), 1714551000);
        onOff->click();
        QVERIFY(m.model.session.idle);
        QVERIFY(item->isEnabled());
        auto* status = window.findChild<QLabel*>(QStringLiteral("lblStatus"));
        QVERIFY2(status->text().contains(U(T().registryChangedKeys + "1" + T().registryKeysSuffix)),
                 qPrintable(status->text()));
        watch->trigger();
        QVERIFY(!m.model.options.watchRegistry);
    }

    // Before a registry file is put back: wait for the wineserver, or end it; a server that
    // will not end leaves the file as it is.
    void theBoxOffersToWaitForOrEndTheServer() {
        tolmi::testing::PrefixMachine m;
        m.Write("user.reg", RecordedRegistry("user.reg-regadd.before"), 1714550000);
        m.model.input.patternText = "d:\\*.reg";
        ToggleMonitoring(m.model, m.services);
        m.store.Finish();
        m.Write("user.reg", RecordedRegistry("user.reg-regadd.after"), 1714551000);
        ToggleMonitoring(m.model, m.services);
        QCOMPARE(m.model.session.rows.size(), std::size_t{1});

        QVERIFY(MayRestoreRegistry(nullptr, m.model.session, m.services, {0}));
        m.wine.running = true;
        ClickInNextBox(QStringLiteral("cmdWaitServer"));
        QVERIFY(MayRestoreRegistry(nullptr, m.model.session, m.services, {0}));
        QVERIFY(!m.wine.running);
        QCOMPARE(m.wine.calls.back(), "IsRunning " + m.prefix);

        m.wine.running = true;
        m.wine.endResult = WineServerEnd::StillRunning;
        ClickInNextBox(QStringLiteral("cmdEndServer"));
        QVERIFY(!MayRestoreRegistry(nullptr, m.model.session, m.services, {0}));
        QCOMPARE(m.box.shown.size(), std::size_t{1});
        QVERIFY(m.box.shown[0].text.find(T().registryServerStill) == 0);
        QVERIFY(std::find(m.wine.calls.begin(), m.wine.calls.end(), "End " + m.prefix) !=
                m.wine.calls.end());

        ClickInNextBox(QStringLiteral("cmdCancel"));
        const std::size_t calls = m.wine.calls.size();
        QVERIFY(!MayRestoreRegistry(nullptr, m.model.session, m.services, {0}));
        // Only asked: nothing waited for or ended.
        QCOMPARE(m.wine.calls.size(), calls + 1);
    }
};

QTEST_MAIN(tst_registry)
#include "tst_registry.moc"
