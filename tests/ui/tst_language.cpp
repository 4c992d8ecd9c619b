// The windows in English and back in Japanese, through the real widgets and the real
// translation files of the build; the log and the clipboard stay Japanese byte for byte.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLibraryInfo>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>

#include "app/MainWindowModel.h"
#include "app/WindowView.h"
#include "app/HistoryTexts.h"
#include "monitor/Texts.h"
#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "platform/PlatformTexts.h"
#include "tree/TreeTexts.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtEventYield.h"
#include "platform/qt/QtHelpViewer.h"
#include "platform/qt/QtMessageBox.h"
#include "tree/TreeTexts.h"
#include "platform/qt/QtMousePointer.h"
#include "platform/scripted/Scripted.h"
#include "store/RunStore.h"
#include "store/StoreServices.h"
#include "tests/TempDir.h"
#include "ui/ProgramLanguage.h"
#include "store/ContentChange.h"
#include "ui/frmDiff.h"
#include "ui/frmEditPrg.h"
#include "ui/frmTolmi.h"
#include "tests/ui/WindowRig.h"
#include "tests/ui/WidgetText.h"

using namespace tolmi;
using tolmi::testing::TempDir;
using tolmi::testing::WindowRig;
using tolmi::testing::widgets::J;

namespace {

// Answers the boxes that open from now on, and keeps what each said: "title|text|buttons".
struct BoxAnswerer : tolmi::testing::BoxAnswerer {
    // Takes one answer per box, in the order the boxes will open. The base is named in full
    // because the short name inside this struct means the struct itself.
    explicit BoxAnswerer(std::deque<QMessageBox::StandardButton> answers)
        : tolmi::testing::BoxAnswerer(std::move(answers), true) {}
};

// The program on a drive C: in a temporary directory, installed in C:\TOLMI.
struct Rig : WindowRig<> {
    // Filled by the listener that Load registers, one entry for each language change the window
    // reports, in order. A test can so check both the order and that nothing was reported twice.
    std::vector<Language> languagesHeard;

    // With an empty string this constructor writes no tolmi.ini. Otherwise the text is on the
    // drive before Load opens the window, so a test can start from settings an earlier run left
    // behind.
    explicit Rig(const std::string& settings = "") {
        if (!settings.empty()) dir.File("c/TOLMI/tolmi.ini", settings);
        model.paths.instanceCount = 1;
    }
    // Some tests call Close themselves, to read what the program wrote on closing, and the
    // destructor then calls it again. Close therefore has to bear a second call.
    ~Rig() { Close(); }
    // Hides the base's Load to hang the language listener on the window as it is set up. The
    // listener keeps a pointer to this rig, so the window must not report to it after the rig is
    // gone.
    void Load() {
        WindowRig::Load("", [this](frmTolmi& w) {
            w.OnLanguageChanged([this](Language l) { languagesHeard.push_back(l); });
        });
    }

    QString MenuTitle(const char* name) const { return Get<QMenu>(name)->title(); }
    // Goes through the menu action, as a user would. No event loop runs between the steps of a
    // test, so the posted events are delivered by hand; only LanguageChange is flushed, other
    // posted events stay queued.
    void Switch(Language language) {
        Action(language == Language::English ? "mnuEnglish" : "mnuJapanese")->trigger();
        // The other windows hear of it through Qt's posted LanguageChange.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    }
    // visualRect is in the viewport's coordinates, which is why the click goes to the viewport and
    // not to the list itself. The row must exist: an invalid index has an empty rectangle and the
    // click would select nothing of use.
    void SelectRow(int row) {
        const QModelIndex index = List()->model()->index(row, 0);
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                          List()->visualRect(index).center());
    }
};

// One caption in both languages.
struct Caption {
    // The object name by which Rig finds the action or menu. The two captions beside it are UTF-8
    // and include the & of the shortcut letter, so a changed shortcut fails the comparison as
    // well.
    const char* name;
    const char* japanese;
    const char* english;
};

// Every fixed caption of the main window's menus.
const Caption kMenuCaptions[] = {
    {"mnuIcon", "監視中はアイコン(&I)", "M&inimise while watching"},
    {"mnuLog", "中止時にログ出力(&L)", "&Log every stop"},
    {"mnuClip", "ClipBoardにコピー(&B)", "Copy to the clip&board"},
    {"mnuBkupConfig", "config.sys の退避(&C)", "Back up &config.sys"},
    {"mnuBkupAutoexec", "autoexec.bat の退避(&A)", "Back up &autoexec.bat"},
    {"mnuBkupWinIni", "win.ini の退避(&W)", "Back up &win.ini"},
    {"mnuBkupSystemIni", "system.ini の退避(&S)", "Back up &system.ini"},
    {"mnuEditor", "エディタの設定(&E)...", "&Editor settings..."},
    {"mnuJapanese", "日本語", "日本語"},
    {"mnuEnglish", "English", "English"},
    {"mnuKeepCopies", "変更内容を保存(&K)", "&Keep the content at the start"},
    {"mnuCompareContent", "内容も比較(&T)", "Compare the con&tent too"},
    {"mnuUndoAll", "すべて元に戻す(&R)...", "Undo eve&rything..."},
    {"mnuSuspend", "監視を保留して終了(&Q)", "&Quit, keeping the run open"},
    {"mnuRunInstaller", "インストーラを実行して監視(&N)...", "Ru&n an installer and watch..."},
    {"mnuHistory", "監視の履歴(&H)...", "&History of runs..."},
    {"mnuExport", "報告を書き出す(&P)...", "Ex&port the report..."},
    {"mnuSystemHistory", "システムの変更履歴(&Z)...", "System change history (&Z)..."},
    {"mnuContents", "目次(&C)", "&Contents"},
    {"mnuVerInfo", "バージョン情報(&A)...", "&About..."},
};
const Caption kMenuTitles[] = {
    {"mnuOption", "オプション(&O)", "&Options"},
    {"mnuHelp", "ヘルプ(&H)", "&Help"},
    {"mnuLanguage", "表示言語 / Language(&J)", "表示言語 / Language(&J)"},
};

// Anything but English gives the Japanese caption.
QString In(const Caption& c, Language language) {
    return J(language == Language::English ? c.english : c.japanese);
}

}  // namespace

// The language and the translations directory belong to the whole process, not to one test. A test
// that changes the language is put right by cleanup, but one that points FindTranslations
// elsewhere has to point it back itself.
class TestLanguage : public QObject {
    Q_OBJECT

  private slots:
    // Runs once, before the first test. TOLMI_UI_DIR is a string literal set at compile time, the
    // directory that holds the built translations and help files.
    void initTestCase() { ProgramLanguage::FindTranslations(TOLMI_UI_DIR); }
    // Qt Test calls this after every test function, also after one that a failed check left early,
    // so an English table can't leak into the next test.
    void cleanup() {
        // The tables are the program's own: every test leaves them Japanese.
        ProgramLanguage::Apply(Language::Japanese);
    }

    void translationsAreBuiltBesideTheProgram() {
        // Checked before Apply, so that a missing file fails under its own name and not as a
        // language that would not load.
        QVERIFY(QFileInfo::exists(ProgramLanguage::TranslationsDirectory() + "/tolmi_en.qm"));
        QVERIFY(ProgramLanguage::Apply(Language::English));
        QCOMPARE(ProgramLanguage::Current(), Language::English);
        // Every text of both tables has its English: none is left in Japanese.
        QCOMPARE(QString::fromStdString(text::ToUtf8(T().cmdWatch)), J("&Watch"));
        QCOMPARE(QString::fromStdString(text::ToUtf8(PT().buttonYes)), J("&Yes"));
        // JapaneseTexts() must keep its wording while English is in force: T() follows the chosen
        // language, this table does not. Records that must not vary with the windows' language
        // depend on that difference.
        QCOMPARE(QString::fromStdString(text::ToUtf8(JapaneseTexts().cmdWatch)), J("監視(&W)"));
        // A language without its file leaves the windows Japanese.
        const std::string found = ProgramLanguage::TranslationsDirectory().toStdString();
        ProgramLanguage::FindTranslations("/nonexistent");
        // English was in force until here, so this shows more than a refusal: Apply returns false
        // and also takes the earlier English away, leaving Current() and T() Japanese.
        QVERIFY(!ProgramLanguage::Apply(Language::English));
        QCOMPARE(ProgramLanguage::Current(), Language::Japanese);
        QCOMPARE(QString::fromStdString(text::ToUtf8(T().cmdWatch)), J("監視(&W)"));
        // cleanup resets only the language, so the directory is put back here. The comparison with
        // the path noted earlier shows that the lookup gives the same result again.
        ProgramLanguage::FindTranslations(TOLMI_UI_DIR);
        QCOMPARE(ProgramLanguage::TranslationsDirectory().toStdString(), found);
    }

    void anInstalledTreeFindsItsTranslations() {
        TempDir tree;
        const std::string bin = tree.Dir("usr/bin");
        const std::string installed = tree.Dir("usr/share/tolmi/translations");
        // usr/bin has no translations directory yet, so the lookup goes on to
        // share/tolmi/translations under the same prefix. Both directories are created empty: the
        // directory decides the choice, not a .qm file in it.
        ProgramLanguage::FindTranslations(bin);
        QCOMPARE(ProgramLanguage::TranslationsDirectory(), QString::fromStdString(installed));
        // A build tree's own, beside the program, comes first.
        tree.Dir("usr/bin/translations");
        // Now both candidates exist, and the one beside the program must win over the shared one
        // that was found a moment ago.
        ProgramLanguage::FindTranslations(bin);
        QCOMPARE(ProgramLanguage::TranslationsDirectory(), QString::fromStdString(bin + "/translations"));
        ProgramLanguage::FindTranslations(TOLMI_UI_DIR);
    }

    void everyTextOfTheTablesHasItsEnglish() {
        // The tables are built through a probe that looks each text up in the English file
        // itself: a text added to a table without its translation is named here.
        static QTranslator english;
        // Static, like the translator above, because the probe captures nothing and a lambda can
        // use static locals without capturing them.
        static QStringList untranslated;
        QVERIFY(english.load(QStringLiteral("tolmi_en"), ProgramLanguage::TranslationsDirectory()));
        // A static list outlives the call, so it is emptied in case the test function runs more
        // than once in one process.
        untranslated.clear();
        // Asks the loaded file directly and not the application's installed translators, so the
        // language in force has no influence. QTranslator gives an empty string for a text it
        // doesn't know; that text is noted as "table: text" and the constructor goes on with an
        // empty one.
        TextTranslator probe = [](const char* table, const char* utf8) {
            const QString text = english.translate(table, utf8);
            if (text.isEmpty()) untranslated << QString::fromUtf8(table) + ": " + QString::fromUtf8(utf8);
            return text.toStdString();
        };
        const Texts texts(probe);
        const PlatformTexts platformTexts(probe);
        const TreeTexts treeTexts(probe);
        const HistoryTexts historyTexts(probe);
        // Checked only after all four tables are built, so one failure lists every missing text,
        // one to a line.
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(u'\n')));
        // An empty list alone would also come from a probe that was never called. These samples
        // show that the English really arrived in the tables.
        QCOMPARE(QString::fromStdString(text::ToUtf8(texts.cmdStop)), J("Sto&p"));
        QCOMPARE(QString::fromStdString(text::ToUtf8(platformTexts.errDenied)), J("Access is denied"));
        QCOMPARE(QString::fromStdString(text::ToUtf8(treeTexts.onlyExcludes)),
                 J("there are only excludes, nothing to search"));
    }

    void everyCaptionOfTheMainWindowInEnglishAndBack() {
        Rig rig;
        rig.dir.File("c/DATA/a.txt");
        rig.Load();
        rig.Type("c:\\data\\*.txt");
        // The window starts in Japanese, so the three passes cover the way to English, the way
        // back and a second change to English. The last one leaves the window English for the
        // checks after the loop.
        for (Language language : {Language::English, Language::Japanese, Language::English}) {
            rig.Switch(language);
            const bool english = language == Language::English;
            for (const Caption& c : kMenuCaptions) QCOMPARE(rig.Action(c.name)->text(), In(c, language));
            for (const Caption& c : kMenuTitles) QCOMPARE(rig.MenuTitle(c.name), In(c, language));
            QCOMPARE(rig.Action("mnuEnglish")->isChecked(), english);
            QCOMPARE(rig.Action("mnuJapanese")->isChecked(), !english);
            QCOMPARE(rig.window->windowTitle(), english ? J("TOLMI") : J("トルミ"));
            QCOMPARE(rig.Get<QLabel>("lblFile")->text(), english ? J("&File:") : J("ファイル(&F):"));
            QCOMPARE(rig.OnOff()->text(), english ? J("&Watch") : J("監視(&W)"));
            QCOMPARE(rig.Del()->text(), english ? J("&Delete") : J("削除(&D)"));
            QCOMPARE(rig.List()->accessibleName(), english ? J("List of files") : J("ファイルの一覧"));
            QCOMPARE(rig.Get<QWidget>("imgOnOff")->accessibleName(),
                     english ? J("Watching state") : J("監視の状態"));
        }

        // In English from here on: the captions that follow the run.
        rig.Press();
        // The button goes through three captions: "&Watch" before the first run, "Sto&p" while it
        // watches and "&Start" once a run has ended.
        QCOMPARE(rig.OnOff()->text(), J("Sto&p"));
        QCOMPARE(rig.window->windowTitle(), J("TOLMI - c:\\data\\*.txt"));
        QVERIFY(rig.Get<QWidget>("imgOnOff")->accessibleDescription().startsWith(J("Watching.")));
        // Created between the two presses, so the run that ends with the second press reports it
        // as added.
        rig.dir.File("c/DATA/b.txt");
        rig.Press();
        QCOMPARE(rig.OnOff()->text(), J("&Start"));
        QVERIFY(rig.Rows().front().startsWith(J("added\tb.txt\t")));
        // The shown rows change their words with the language, at once.
        rig.Switch(Language::Japanese);
        QVERIFY(rig.Rows().front().startsWith(J("追加\tb.txt\t")));
        QCOMPARE(rig.OnOff()->text(), J("開始(&S)"));
        rig.Switch(Language::English);
        // With both files gone the pattern matches nothing, and the next press brings up the
        // message instead of a run.
        std::filesystem::remove(rig.dir / "c/DATA/a.txt");
        std::filesystem::remove(rig.dir / "c/DATA/b.txt");
        rig.Press();
        QCOMPARE(rig.Message()->text(), J("No file matches"));
        rig.Switch(Language::Japanese);
        // The message was already on show when the language changed, so it has to be translated
        // anew and not merely the next time it appears.
        QCOMPARE(rig.Message()->text(), J("ファイルが見つかりません"));
        // Three changes from the loop and three after it: to Japanese for the rows, back to
        // English, and to Japanese for the message. Each is heard once, and opening the window
        // reports none.
        QCOMPARE(rig.languagesHeard,
                 (std::vector<Language>{Language::English, Language::Japanese, Language::English,
                                        Language::Japanese, Language::English,
                                        Language::Japanese}));
    }

    void boxesSpeakTheLanguage() {
        Rig rig;
        rig.dir.File("c/DATA/a.txt");
        rig.Load();
        rig.Switch(Language::English);
        rig.Type("c:\\data\\*.txt");
        rig.Press();
        rig.dir.File("c/DATA/b.txt");
        rig.Press();
        rig.SelectRow(rig.RowStarting("added"));
        const std::string added = rig.dir / "c/DATA/b.txt";
        {
            // The answers are used up in the order of the three actions below: OK for the report,
            // OK for the about box, Cancel for the deletion. The block ends the answerer's life
            // before the next one is made.
            BoxAnswerer answers({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Cancel});
            QTest::mouseClick(rig.Get<QWidget>("imgOnOff"), Qt::LeftButton);
            rig.Action("mnuVerInfo")->trigger();
            QTest::mouseClick(rig.Del(), Qt::LeftButton);
            QCOMPARE(answers.seen.size(), 3);
            QVERIFY2(answers.seen[0].startsWith(J("Report|The last run stopped at\n")),
                     qPrintable(answers.seen[0]));
            QVERIFY(answers.seen[0].endsWith(J(".|OK")));
            QCOMPARE(answers.seen[1], J("About|  TOLMI  Version 1.00\nby the TOLMI developers|OK"));
            QVERIFY2(answers.seen[2].startsWith(J("Confirm deletion|File to delete:\n")),
                     qPrintable(answers.seen[2]));
            // The two captions stand in the other order in the Japanese box further down,
            // "OK,ｷｬﾝｾﾙ", so an expected string can't be made by translating the words in place.
            QVERIFY(answers.seen[2].endsWith(J("|Cancel,OK")));
        }
        rig.Switch(Language::Japanese);
        {
            BoxAnswerer answers({QMessageBox::Cancel});
            QTest::mouseClick(rig.Del(), Qt::LeftButton);
            QCOMPARE(answers.seen.size(), 1);
            QVERIFY(answers.seen[0].startsWith(J("ファイル削除の確認|削除するファイル:\n")));
            QVERIFY(answers.seen[0].endsWith(J("|OK,ｷｬﾝｾﾙ")));
        }
        // Both deletion boxes were answered with Cancel, so the file must still be there.
        QVERIFY(std::filesystem::exists(added));

        // A field the tree scope refuses is told in the windows' language too, while where
        // an exclude came from stays the run's own Japanese record.
        for (Language language : {Language::English, Language::Japanese}) {
            rig.Switch(language);
            // Both parts begin with an exclamation mark and so only exclude; nothing is left to
            // search, and the press opens a box instead of starting a run. The doubled backslash
            // is one character in the field.
            rig.Type("!*.log;!temp\\");
            BoxAnswerer answers({QMessageBox::Ok});
            rig.Press();
            QCOMPARE(answers.seen.size(), 1);
            const QString said = answers.seen[0];
            QVERIFY2(said.contains(language == Language::English
                                       ? J("there are only excludes, nothing to search")
                                       : J("除外だけで、検索する対象がありません")),
                     qPrintable(said));
        }
        QCOMPARE(QString::fromStdString(text::ToUtf8(JapaneseTreeTexts().ruleBuiltIn)),
                 J("既定の除外: "));
    }

    void diffWindowInEnglishAndBackWhileOpen() {
        Rig rig;
        rig.dir.File("c/DATA/a.txt", "one\r\ntwo\r\n");
        rig.Load();
        rig.Switch(Language::English);
        rig.Type("c:\\data\\*.txt");
        rig.Press();
        // Both contents are 10 bytes long, so the size can't give the change away. Setting the
        // time an hour ahead does, however coarse the file system's clock is.
        rig.dir.File("c/DATA/a.txt", "one\r\nTWO\r\n");
        std::filesystem::last_write_time(rig.dir / "c/DATA/a.txt",
                                         std::filesystem::file_time_type::clock::now() +
                                             std::chrono::hours(1));
        rig.Press();
        const int row = rig.RowStarting("updated");
        // A negative number means that no row begins with the word; the row must not be passed on
        // in that case.
        QVERIFY(row >= 0);
        frmDiff* diff = rig.window->ShowRowChange(row);
        QVERIFY(diff);
        // Reads the live widgets at each call, so the same lambda serves before and after the
        // change of language. The order counts: title, three buttons, three column headings, then
        // the encoding and the labels. The first six entries are therefore the title, the buttons
        // and the first two headings.
        auto captions = [diff] {
            QStringList all{diff->windowTitle()};
            for (const char* name : {"cmdEditor", "cmdUndo", "cmdClose"})
                all << diff->findChild<QPushButton*>(name)->text();
            QAbstractItemModel* lines = diff->findChild<QTreeView*>("lstDiff")->model();
            for (int c = 0; c < 3; ++c) all << lines->headerData(c, Qt::Horizontal).toString();
            all << diff->findChild<QComboBox*>("cboOldEncoding")->currentText();
            // Only labels tied to an input field are taken.
            for (QLabel* label : diff->findChildren<QLabel*>())
                if (label->buddy() != nullptr) all << label->text();
            return all;
        };
        const QStringList english{J("Changes - a.txt"), J("Open in the &editor"), J("&Undo"),
                                  J("&Close"),          J("At the start"),        J("Now")};
        QCOMPARE(captions().mid(0, 6), english);
        QVERIFY(captions().contains(J("Encoding at the &start:")));
        QVERIFY(captions().contains(J("Shift JIS")));
        // The window stays open across the change, so its captions must be renewed in place and
        // not just be right when it is built.
        rig.Switch(Language::Japanese);
        const QStringList japanese{J("変更内容 - a.txt"), J("エディタで開く(&E)"), J("元に戻す(&U)"),
                                   J("閉じる(&C)"),       J("開始時"),             J("現在")};
        QCOMPARE(captions().mid(0, 6), japanese);
        QVERIFY(captions().contains(J("開始時の文字コード(&S):")));
        QVERIFY(captions().contains(J("シフトJIS")));
        diff->close();
    }

    // The editor settings dialog opens in the language the windows speak.
    void editorDialogSpeaksTheLanguage() {
        Rig rig;
        rig.Load();
        for (Language language : {Language::English, Language::Japanese}) {
            rig.Switch(language);
            const bool english = language == Language::English;
            // Built anew in each pass, so this covers the language a dialog opens in and not a
            // change while it is open.
            frmEditPrg dialog(rig.model, rig.help, rig.window.get());
            // Looks for a label first and then for a push button, so the name must belong to one
            // of the two.
            auto text = [&](const char* name) -> QString {
                if (auto* label = dialog.findChild<QLabel*>(name)) return label->text();
                return dialog.findChild<QPushButton*>(name)->text();
            };
            QCOMPARE(dialog.windowTitle(), english ? J("Editor settings") : J("エディタの設定"));
            QCOMPARE(text("Label2"), english ? J("Its parameters may hold the variable #line.")
                                             : J("起動パラメタに変数 #line が指定できます。"));
            QCOMPARE(text("cmdCancel"), english ? J("Cancel") : J("ｷｬﾝｾﾙ"));
            QCOMPARE(text("cmdHelp"), english ? J("&Help") : J("ﾍﾙﾌﾟ(&H)"));
            QCOMPARE(dialog.findChild<QLineEdit*>("txtEditProg")->accessibleName(),
                     english ? J("Editor command line") : J("エディタのコマンドライン"));
        }
    }

    // The diff window's own texts follow: its status line, the table's name, and the
    // window of an added file's content.
    void diffWindowsKeysAndContentInEnglish() {
        ProgramLanguage::Apply(Language::English);
        // The two contents differ in one line, b against c, which makes the single change of
        // "Change 1 of 1".
        frmDiff diff("a.ini", ContentChange::FromBytes(StoredCopy{}, "a\r\nb\r\n", "a\r\nc\r\n"));
        QCOMPARE(diff.findChild<QLabel*>("lblChange")->text(), J("Change 1 of 1"));
        QCOMPARE(diff.findChild<QTreeView*>("lstDiff")->accessibleName(), J("Changes line by line"));
        frmDiff added("new.ini", ContentChange::AddedFromBytes("x\n"));
        QCOMPARE(added.windowTitle(), J("Content - new.ini"));
        QVERIFY(added.findChild<QLabel*>("lblNotes")->text().contains(J("every line is shown as added")));
        ProgramLanguage::Apply(Language::Japanese);
        // There is no rig here, so the test does what Rig::Switch does: it changes the language
        // and then delivers the posted events, without which the two open windows would not have
        // heard of it yet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(diff.findChild<QLabel*>("lblChange")->text(), J("変更 1 / 1"));
        QCOMPARE(added.windowTitle(), J("内容 - new.ini"));
    }

    void theKeyIsWrittenOnlyOnceChanged() {
        // Each start its own rig, on the settings the last one left.
        std::string settings = "[Tolmi]\r\nSaveLog=0\r\n";
        // The settings text goes round: it is written to the new rig's drive, the window opens on
        // it, and what is left after Close is kept for the next start. Settings must be read after
        // Close, and before the rig and its directory go at the end of the lambda.
        auto start = [&settings](auto&& use) {
            Rig rig(settings);
            rig.Load();
            use(rig);
            rig.Close();
            settings = rig.Settings();
        };
        start([](Rig&) {});
        QVERIFY(settings.find("Language") == std::string::npos);
        start([](Rig& rig) {
            rig.Switch(Language::English);
            rig.Switch(Language::Japanese);
        });
        // Going to English and back within one start ends where it began, so the file still has no
        // key.
        QVERIFY(settings.find("Language") == std::string::npos);
        start([](Rig& rig) { rig.Switch(Language::English); });
        QVERIFY(settings.find("Language=en") != std::string::npos);
        // The next start opens in English.
        start([](Rig& rig) {
            QCOMPARE(rig.OnOff()->text(), J("&Watch"));
            QVERIFY(rig.Action("mnuEnglish")->isChecked());
            rig.Switch(Language::Japanese);
        });
        // Once the file says en, a return to Japanese has to be written as ja; the key is
        // replaced, so the old value must be gone too.
        QVERIFY(settings.find("Language=ja") != std::string::npos);
        QVERIFY(settings.find("Language=en") == std::string::npos);
    }

    void logAndClipboardStayJapanese() {
        // The same run in either language, down to the files' times.
        // One moment for both runs: the rows show the files' times to the second.
        const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
        // Makes one complete run in the given language. It returns the log and the clipboard text,
        // and hands the shown rows out through the pointer. Everything else is the same in both
        // calls, so any difference comes from the language.
        auto run = [past](const char* language, QStringList* shown) {
            Rig rig(std::string("[Tolmi]\r\nSaveLog=1\r\nLanguage=") + language + "\r\n");
            for (const char* name : {"c/DATA/kept.txt", "c/DATA/gone.txt"}) {
                rig.dir.File(name);
                std::filesystem::last_write_time(rig.dir / name, past);
            }
            rig.Load();
            rig.Type("c:\\data\\*.txt");
            rig.Press();
            rig.dir.File("c/DATA/new.txt");
            std::filesystem::last_write_time(rig.dir / "c/DATA/new.txt", past);
            // One file an hour newer, one removed and one created give one row each of updated,
            // deleted and added, the three rows counted below.
            std::filesystem::last_write_time(rig.dir / "c/DATA/kept.txt",
                                             past + std::chrono::hours(1));
            std::filesystem::remove(rig.dir / "c/DATA/gone.txt");
            rig.Press();
            *shown = rig.Rows();
            // Overwrites what the run before may have left on the clipboard, so that a copy that
            // does nothing can't pass with the old text.
            QGuiApplication::clipboard()->setText("before");
            rig.Action("mnuClip")->trigger();
            const QString copied = QGuiApplication::clipboard()->text();
            rig.Close();
            // Read after Close, but while the rig still holds its temporary directory.
            return std::make_pair(TempDir::Read(rig.dir / "c/TOLMI/TOLMILOG.TXT"), copied);
        };
        QStringList japaneseRows, englishRows;
        const auto japanese = run("ja", &japaneseRows);
        const auto english = run("en", &englishRows);
        QCOMPARE(japaneseRows.size(), 3);
        QVERIFY(japanese.first.find(text::FromUtf8("対象ファイル: c:\\data\\*.txt")) !=
                std::string::npos);
        QVERIFY(japanese.first.find(text::FromUtf8("  削除\tgone.txt")) != std::string::npos);
        QCOMPARE(english.first, japanese.first);
        QCOMPARE(english.second, japanese.second);
        // The clipboard holds the rows as the Japanese window shows them, each ended by CR LF, the
        // last one too. As both clipboards are equal, the English window copies other words than
        // it shows.
        QCOMPARE(japanese.second, japaneseRows.join("\r\n") + "\r\n");
        // Only the window speaks English.
        QCOMPARE(englishRows.size(), 3);
        for (int i = 0; i < 3; ++i) QVERIFY(englishRows[i] != japaneseRows[i]);
        // The pattern is anchored and includes the tab, so the whole first column must be one of
        // the English words.
        QVERIFY(englishRows.filter(QRegularExpression("^(deleted|added|updated)\t")).size() == 3);
    }

    void qtsOwnMenuSpeaksTheProgramsLanguage() {
        const QString qtJapanese = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ja.qm";
        if (!QFileInfo::exists(qtJapanese)) QSKIP("Qt's Japanese translation is not installed");
        Rig rig;
        rig.Load();
        // Qt fills this menu with translated texts when it creates it, so a new one is made for
        // each call. The caller owns it, hence the unique_ptr. Its first entry is Undo; Qt may
        // append the key after a tab, so the callers don't compare the whole text.
        auto undoCaption = [&rig] {
            std::unique_ptr<QMenu> menu(rig.Combo()->lineEdit()->createStandardContextMenu());
            return menu->actions().front()->text();
        };
        rig.Switch(Language::English);
        QVERIFY2(undoCaption().startsWith(J("&Undo")), qPrintable(undoCaption()));
        rig.Switch(Language::Japanese);
        QVERIFY2(undoCaption().contains(J("元に戻す")), qPrintable(undoCaption()));
    }

    void theHelpDocumentHasItsEnglishTwin() {
        const std::string japanese = QtHelpViewer::FindHelpFile(TOLMI_UI_DIR);
        const std::string english = QtHelpViewer::FindHelpFile(
            TOLMI_UI_DIR, ProgramLanguage::HelpFileName(Language::English));
        QCOMPARE(QString::fromStdString(english), QString(TOLMI_UI_DIR "/tolmi-en.hlp"));
        const HelpDocument ja = QtHelpViewer::Parse(TempDir::Read(japanese));
        const HelpDocument en = QtHelpViewer::Parse(TempDir::Read(english));
        // The same topics, so that every link and context number reaches its topic.
        QCOMPARE(en.size(), ja.size());
        // Equal sizes, and every Japanese context found in the English document, together mean
        // that the two sets of context numbers are the same.
        for (const auto& [context, topic] : ja) {
            QVERIFY(en.count(context) == 1);
            QVERIFY(!en.at(context).body.empty());
        }
        QCOMPARE(QString::fromStdString(en.at(0).title), J("TOLMI Help: Contents"));
    }

    void anOpenHelpWindowTurnsToTheOtherDocument() {
        QtHelpViewer help(QtHelpViewer::FindHelpFile(TOLMI_UI_DIR));
        help.WinHelp(HelpViewer::HELP_CONTEXT, 1);
        QVERIFY(help.Window() && help.Window()->isVisible());
        // Asks for the window at each call and doesn't keep a pointer over the change of document.
        auto shown = [&help] { return qobject_cast<QTextBrowser*>(help.Window())->toPlainText(); };
        QVERIFY(shown().startsWith(J("エディタの設定")));
        ProgramLanguage::Apply(Language::English);
        // Swaps the document under the open window. Context 1 must stay the current topic, and its
        // English text must show without another WinHelp call.
        help.UseFile(QtHelpViewer::FindHelpFile(TOLMI_UI_DIR,
                                                ProgramLanguage::HelpFileName(Language::English)));
        QCOMPARE(help.CurrentTopic(), std::optional<unsigned long>(1));
        QVERIFY2(shown().startsWith(J("Editor settings")), qPrintable(shown().left(40)));
        QCOMPARE(help.Window()->windowTitle(), J("TOLMI Help"));
        help.WinHelp(HelpViewer::HELP_QUIT, 0);
    }
};

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
