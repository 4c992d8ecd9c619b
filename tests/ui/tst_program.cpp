// The program as put together: real processes of the tolmi executable, each with a copy
// of its own and a per-user data directory of its own, so that the settings file, the log
// and the backups are ours to read wherever the program keeps them.
#include <signal.h>

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "tests/TempDir.h"
#include "ui/Pictures.h"
#include "ui/TerminationSignals.h"

using namespace tolmi;
using tolmi::testing::TempDir;

namespace {

// Everything the program sees of the world: its own directory, a drive C with a Windows
// directory, a runtime directory for the instance slots, a per-user data directory.
class Installation {
  public:
    explicit Installation(const std::string& progDir = "prog") {
        prog_ = dir_.Dir(progDir);
        std::filesystem::copy_file(TOLMI_UI_DIR "/tolmi", prog_ + "/tolmi");
        std::filesystem::copy_file(TOLMI_UI_DIR "/tolmi.hlp", prog_ + "/tolmi.hlp");
        windows_ = dir_.Dir("c/WINDOWS");
        drives_ = dir_.File("drives.ini", "[Drives]\nC=fixed " + dir_.path() +
                                              "/c\n[Windows]\nDirectory=C:\\WINDOWS\n");
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("QT_QPA_PLATFORM", "offscreen");
        env_.insert("TOLMI_DRIVES", QString::fromStdString(drives_));
        env_.insert("TOLMI_RUNTIME_DIR", QString::fromStdString(dir_.Dir("runtime")));
        env_.insert("XDG_DATA_HOME", QString::fromStdString(dir_ / "data"));
        env_.insert("TOLMI_AUTO_ANSWER", "1");
        env_.insert("TOLMI_RECORD_FILE", QString::fromStdString(RecordFile()));
        // The screenshot script is the program's own "window is up" signal: the first
        // picture is saved from the running event loop, and the script then presses the
        // button and closes the window once the go file exists.
        env_.insert("TOLMI_SCREENSHOT", QString::fromStdString(ShotPrefix()));
    }

    const std::string& ProgDir() const { return prog_; }
    std::string Prog(const std::string& name) const { return prog_ + "/" + name; }
    // The per-user program directory, used unless the program is a portable copy.
    std::string UserData(const std::string& name) const { return dir_ / ("data/tolmi/" + name); }
    std::string Windows(const std::string& name) const { return windows_ + "/" + name; }
    // WIN.INI written with `bytes` and dated `time`; its host path.
    std::string WinIni(const std::string& bytes, std::int64_t time) const {
        const std::string path = Windows("WIN.INI");
        dir_.File("c/WINDOWS/WIN.INI", bytes);
        TempDir::SetTime(path, time);
        return path;
    }
    std::string RecordFile() const { return dir_ / "record.txt"; }
    std::string ShotPrefix() const { return dir_ / "shot"; }
    const TempDir& dir() const { return dir_; }

    void SetEnv(const QString& name, const std::string& value) {
        env_.insert(name, QString::fromStdString(value));
    }

    std::unique_ptr<QProcess> Start(const QStringList& args, const std::string& cwd = {}) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env_);
        if (!cwd.empty()) p->setWorkingDirectory(QString::fromStdString(cwd));
        p->setProgram(QString::fromStdString(Prog("tolmi")));
        p->setArguments(args);
        p->start();
        return p;
    }

    // Generous: a loaded machine under the sanitizers may take its time.
    static bool WaitForFile(const std::string& path, QProcess& p) {
        for (int waited = 0; waited < 1200; ++waited) {
            if (std::filesystem::exists(path)) return true;
            if (p.state() == QProcess::NotRunning) return false;
            QTest::qWait(100);
        }
        return false;
    }

  private:
    TempDir dir_;
    std::string prog_;
    std::string windows_;
    std::string drives_;
    QProcessEnvironment env_;
};

// The non-empty lines of a CR LF file; a line without its CR LF ending fails the test.
QStringList CrLfLines(const std::string& bytes) {
    QStringList lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            lines << "<no CR LF>" + QString::fromStdString(bytes.substr(at));
            break;
        }
        const std::string line = bytes.substr(at, end - at);
        if (!line.empty()) lines << QString::fromStdString(text::ToUtf8(line));
        at = end + 2;
    }
    return lines;
}

// The times of WIN.INI before a run and after an installer changed it.
constexpr std::int64_t kBefore = 1577872800;
constexpr std::int64_t kChanged = 1577872900;

bool Finished(QProcess& p) {
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit;
}

}  // namespace

class TestProgram : public QObject {
    Q_OBJECT
  private slots:
    // Before any window: --help and --version answer on standard output and exit 0,
    // display or not. Every other command line needs a window, and without a display the
    // program says so in one line and exits 1 instead of Qt's abort.
    void commandLineBeforeAnyWindow() {
        TempDir dir;
        QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            noDisplay.remove(name);
        noDisplay.insert("TOLMI_RUNTIME_DIR", QString::fromStdString(dir.Dir("runtime")));
        noDisplay.insert("XDG_DATA_HOME", QString::fromStdString(dir / "data"));
        struct Outcome {
            int code = -1;
            QString out, err;
        };
        auto run = [](const QStringList& args, const QProcessEnvironment& env) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(TOLMI_UI_DIR "/tolmi", args);
            Outcome o;
            if (!Finished(p)) return o;
            o.code = p.exitCode();
            o.out = QString::fromUtf8(p.readAllStandardOutput());
            o.err = QString::fromUtf8(p.readAllStandardError());
            return o;
        };

        const Outcome version = run({"--version"}, noDisplay);
        QCOMPARE(version.code, 0);
        QCOMPARE(version.out, QString("tolmi 1.00\n"));
        QCOMPARE(version.err, QString());

        const Outcome help = run({"--help"}, noDisplay);
        QCOMPARE(help.code, 0);
        QCOMPARE(help.err, QString());
        for (const char* said : {"使い方: tolmi [/f パターン]", "Usage: tolmi [/f PATTERN]",
                                 "--version", "man tolmi"}) {
            QVERIFY2(help.out.contains(QString::fromUtf8(said)), qPrintable(help.out));
        }
        QVERIFY2(
            help.out.endsWith(QString::fromUtf8("ヘルプ / Help: " TOLMI_UI_DIR "/tolmi.hlp\n")),
            qPrintable(help.out));

        QProcessEnvironment unreachable = noDisplay;
        unreachable.insert("DISPLAY", ":9999");
        QProcessEnvironment unknownPlatform = noDisplay;
        unknownPlatform.insert("QT_QPA_PLATFORM", "no-such-platform");
        const struct {
            QStringList args;
            const QProcessEnvironment& env;
        } windowed[] = {
            {{}, noDisplay},
            {{"/f", "c:\\temp\\*.txt"}, noDisplay},
            {{"--help", "twice"}, noDisplay},
            {{"--HELP"}, noDisplay},
            {{}, unreachable},
            {{}, unknownPlatform},
        };
        for (const auto& w : windowed) {
            if (w.env.contains("DISPLAY") && std::filesystem::exists("/tmp/.X11-unix/X9999"))
                continue;
            const Outcome o = run(w.args, w.env);
            const QString what = w.args.join(' ') + ": " + o.err;
            QVERIFY2(o.code == 1, qPrintable(what));
            QCOMPARE(o.out, QString());
            QVERIFY2(o.err.count('\n') == 1 && o.err.endsWith('\n'), qPrintable(what));
            QVERIFY2(o.err.contains("QT_QPA_PLATFORM=offscreen"), qPrintable(what));
            QVERIFY2(o.err.contains(QString::fromUtf8("グラフィカルなセッション")),
                     qPrintable(what));
        }
    }

    // First start without settings: closing writes the keys of a fresh file, and the next
    // start brings the position and the pattern list back. An installed program without a
    // tolmi.ini of its own keeps them in the user's data directory, never beside itself.
    void settingsSurviveARestart() {
        Installation inst;
        // The go file exists from the start: the script closes the window right after
        // its first picture (the button is disabled with no pattern, so no run starts).
        inst.dir().File("shot.go");
        auto first = inst.Start({});
        QVERIFY(Finished(*first));
        QCOMPARE(first->exitCode(), 0);
        QVERIFY(!std::filesystem::exists(inst.Prog("tolmi.ini")));
        QStringList keys = CrLfLines(TempDir::Read(inst.UserData("tolmi.ini")));
        QCOMPARE(keys.size(), 8);
        QCOMPARE(keys[0], "[Window]");
        QVERIFY2(keys[1].contains(QRegularExpression("^PosX=-?\\d+$")), qPrintable(keys[1]));
        QVERIFY2(keys[2].contains(QRegularExpression("^PosY=-?\\d+$")), qPrintable(keys[2]));
        QCOMPARE(keys.mid(3), QStringList({"[Tolmi]", "SaveLog=0", "BreakIcon=0",
                                           "BackupFlags=0000", "SearchDir1=c:\\windows\\*.ini"}));

        // Whole pixels, so that the position survives the trip through the screen.
        inst.dir().File("data/tolmi/tolmi.ini",
                        "[Window]\r\nPosX=300\r\nPosY=150\r\n[Tolmi]\r\nSearchDir1=c:\\a\\*."
                        "txt\r\nSearchDir2=c:\\b\\*.txt\r\n");
        auto second = inst.Start({});
        QVERIFY(Finished(*second));
        QCOMPARE(second->exitCode(), 0);
        keys = CrLfLines(TempDir::Read(inst.UserData("tolmi.ini")));
        QVERIFY2(keys.contains("PosX=300") && keys.contains("PosY=150"),
                 qPrintable(keys.join('|')));
        // The list came back in its order, so it is written back turned round.
        QVERIFY2(
            keys.contains("SearchDir1=c:\\b\\*.txt") && keys.contains("SearchDir2=c:\\a\\*.txt"),
            qPrintable(keys.join('|')));
    }

    // A run started from the command line, stopped by the button: the backup, the report
    // in the log, the question about the changed WIN.INI answered Yes, the editor started
    // on the host file.
    void runFromTheCommandLineStoppedByTheButton() {
        Installation inst;
        const std::string winIni = inst.WinIni("[windows]\r\nload=\r\nrun=\r\n", kBefore);
        inst.dir().File("prog/tolmi.ini",
                        "[Tolmi]\r\nSaveLog=1\r\nBackupFlags=0010\r\nEditProgCmd=" TOLMI_TOOLS_DIR
                        "/record_args -n#line\r\n");
        auto p = inst.Start({"/f", "c:\\windows\\*.ini"});
        QVERIFY(Installation::WaitForFile(inst.Prog("win.BAK"), *p));
        inst.WinIni("[windows]\r\nload=setup.exe\r\nrun=\r\n", kChanged);
        inst.dir().File("c/WINDOWS/NEW.INI", "x\r\n");
        inst.dir().File("shot.go");
        QVERIFY(Finished(*p));
        QCOMPARE(p->exitCode(), 0);

        const QString said = QString::fromUtf8(p->readAllStandardError());
        QVERIFY2(said.contains(QString::fromUtf8(
                     "[トルミ] C:\\WINDOWS\\win.ini の 2行以降で変更箇所を検出しました。\n"
                     "エディタで確認しますか ?")),
                 qPrintable(said));
        // The editor is never waited for; it records soon after.
        QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(inst.RecordFile()), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(TempDir::Read(inst.RecordFile()), "-n2\n" + winIni + "\n", 60000);

        const std::string logBytes = TempDir::Read(inst.Prog("TOLMILOG.TXT"));
        const QStringList log = CrLfLines(logBytes);
        QCOMPARE(log.size(), 5);
        const char* time = "\\d\\d/\\d\\d\\((Sun|Mon|Tue|Wed|Thu|Fri|Sat)\\) \\d\\d:\\d\\d";
        QVERIFY2(log[0].contains(QRegularExpression(QString("^%1 . %1$").arg(time))),
                 qPrintable(log[0]));
        // The wave dash between the two times, as the code page has it.
        QVERIFY(logBytes.find(" \x81\x60 ") == 16);
        QCOMPARE(log[1], QString::fromUtf8("対象ファイル: c:\\windows\\*.ini"));
        QVERIFY2(log[2].startsWith(QString::fromUtf8("  更新\twin.ini\t")), qPrintable(log[2]));
        QVERIFY2(log[3].startsWith(QString::fromUtf8("  追加\tnew.ini\t")), qPrintable(log[3]));
        QCOMPARE(log[4], QString(78, '-'));

        const QStringList keys = CrLfLines(TempDir::Read(inst.Prog("tolmi.ini")));
        QVERIFY2(keys.contains("SaveLog=1") && keys.contains("BackupFlags=0010") &&
                     keys.contains("SearchDir1=c:\\windows\\*.ini"),
                 qPrintable(keys.join('|')));
    }

    // The real program on a screen of pixel ratio 2 (QT_SCALE_FACTOR=2): its window is
    // twice as large in pixels, and its state picture is the 64 x 64 drawing, not the 32 x 32
    // picture with each pixel doubled.
    void picturesAtPixelRatioTwoAreDrawnForIt() {
        QImage shots[2];
        for (int scale : {1, 2}) {
            Installation inst;
            inst.dir().File("c/WINDOWS/WIN.INI", "[windows]\r\n");
            inst.SetEnv("QT_SCALE_FACTOR", std::to_string(scale));
            auto p = inst.Start({"/f", "c:\\windows\\*.ini"});
            const std::string running = inst.ShotPrefix() + "-running.png";
            QVERIFY(Installation::WaitForFile(running, *p));
            // Read once it is written whole.
            QTRY_VERIFY_WITH_TIMEOUT(!QImage(QString::fromStdString(running)).isNull(), 20000);
            inst.dir().File("shot.go");
            QVERIFY(Finished(*p));
            shots[scale - 1] = QImage(QString::fromStdString(running))
                                   .convertToFormat(QImage::Format_ARGB32);
            QVERIFY(!shots[scale - 1].isNull());
        }
        QCOMPARE(shots[1].size(), shots[0].size() * 2);

        // Where the monitoring picture lies in the window at scale 1: every opaque pixel of
        // the 16-colour picture matches there.
        const QImage one = PictureAtSize(Picture::Monitoring, 32);
        QPoint at(-1, -1);
        for (int y = 0; y + 32 <= shots[0].height() && at.x() < 0; ++y) {
            for (int x = 0; x + 32 <= shots[0].width() && at.x() < 0; ++x) {
                bool same = true;
                for (int py = 0; py < 32 && same; ++py)
                    for (int px = 0; px < 32 && same; ++px)
                        if (qAlpha(one.pixel(px, py)) == 255)
                            same = shots[0].pixel(x + px, y + py) == one.pixel(px, py);
                if (same) at = QPoint(x, y);
            }
        }
        QVERIFY2(at.x() >= 0, "the picture is not in the window at scale 1");
        const QImage doubled = shots[0].copy(QRect(at, QSize(32, 32)))
                                   .scaled(64, 64, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QImage sharp = shots[1].copy(QRect(at * 2, QSize(64, 64)));
        const QImage drawn = PictureAtSize(Picture::Monitoring, 64);
        int differing = 0, drawnMatches = 0, opaque = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                differing += sharp.pixel(x, y) != doubled.pixel(x, y);
                if (qAlpha(drawn.pixel(x, y)) == 255) {
                    ++opaque;
                    drawnMatches += sharp.pixel(x, y) == drawn.pixel(x, y);
                }
            }
        }
        QVERIFY2(differing > 64 * 64 / 10, qPrintable(QString::number(differing)));
        QVERIFY2(drawnMatches == opaque,
                 qPrintable(QString("%1 of %2").arg(drawnMatches).arg(opaque)));
    }

    // A portable copy (a tolmi.ini beside the program) keeps its settings, its log and its
    // backups in its own directory, also when the directory's name has characters without
    // a CP932 form: they are shown with a substitute but reached in exactly that directory.
    void portableCopyKeepsItsFilesBesideItself() {
        Installation inst("prog andr\xC3\xA9 \xED\x95\x9C\xEA\xB8\x80");  // andré 한글
        inst.dir().File("c/WINDOWS/WIN.INI", "[windows]\r\n");
        const std::string before = "; mine\r\n[Tolmi]\r\nSaveLog=1\r\nBackupFlags=0010\r\n";
        TempDir::Write(inst.Prog("tolmi.ini"), before);
        inst.dir().File("shot.go");
        auto p = inst.Start({"/f", "c:\\windows\\*.ini"});
        QVERIFY(Finished(*p));
        QCOMPARE(p->exitCode(), 0);
        QCOMPARE(TempDir::Read(inst.Prog("win.BAK")), std::string("[windows]\r\n"));
        const QStringList log = CrLfLines(TempDir::Read(inst.Prog("TOLMILOG.TXT")));
        QVERIFY2(log.size() == 4 && log[2] == QString::fromUtf8("  変更なし"),
                 qPrintable(log.join('|')));
        const std::string settings = TempDir::Read(inst.Prog("tolmi.ini"));
        QVERIFY2(settings.rfind(before, 0) == 0 &&
                     settings.find("SearchDir1=c:\\windows\\*.ini\r\n") != std::string::npos,
                 settings.c_str());
        QVERIFY(!std::filesystem::exists(inst.dir() / "data"));
    }

    // A portable copy that cannot be written (a read-only medium, a system directory): the
    // user's data directory takes over, starting from a copy of its settings, and the
    // original stays as it was.
    void readOnlyPortableCopySeedsTheUserDirectory() {
        Installation inst;
        const std::string portable = "[Tolmi]\r\nSaveLog=1\r\nSearchDir1=c:\\a\\*.txt\r\n";
        TempDir::Write(inst.Prog("tolmi.ini"), portable);
        if (!inst.dir().MakeUnwritable(inst.ProgDir()))
            QSKIP("this host cannot make a directory that cannot be written");
        inst.dir().File("shot.go");
        auto p = inst.Start({});
        QVERIFY(Finished(*p));
        QCOMPARE(p->exitCode(), 0);
        QCOMPARE(TempDir::Read(inst.Prog("tolmi.ini")), portable);
        const QStringList keys = CrLfLines(TempDir::Read(inst.UserData("tolmi.ini")));
        QVERIFY2(keys.contains("SaveLog=1") && keys.contains("SearchDir1=c:\\a\\*.txt") &&
                     keys.filter(QRegularExpression("^PosX=-?\\d+$")).size() == 1,
                 qPrintable(keys.join('|')));
    }

    // Words that Qt would take for its own options are command-line text like any other:
    // here they form the pattern of a run, a name in the current directory.
    void qtOptionsAreCommandLineText() {
        Installation inst;
        const std::string name = "-reverse -style fusion -platform offscreen";
        inst.dir().File("work/" + name, "x");
        inst.dir().File("shot.go");
        auto p = inst.Start({"/f", "-reverse", "-style", "fusion", "-platform", "offscreen"},
                            inst.dir() / "work");
        QVERIFY(Finished(*p));
        QCOMPARE(p->exitCode(), 0);
        const QStringList keys = CrLfLines(TempDir::Read(inst.UserData("tolmi.ini")));
        QVERIFY2(keys.contains(QString::fromStdString("SearchDir1=" + name)),
                 qPrintable(keys.join('|')));
    }

    // Nowhere to keep the settings: neither a portable copy nor a per-user directory that
    // can be made. Closing says so once, naming the file and the reason, and ends cleanly.
    void settingsThatCannotBeSavedAreToldOnce() {
        Installation inst;
        inst.dir().File("plain", "not a directory");
        inst.SetEnv("XDG_DATA_HOME", inst.dir() / "plain/data");
        inst.dir().File("shot.go");
        auto p = inst.Start({});
        QVERIFY(Finished(*p));
        QCOMPARE(p->exitCode(), 0);
        const QString said = QString::fromUtf8(p->readAllStandardError());
        const QString box = QString::fromUtf8("[トルミ] 設定を保存できませんでした:\n") +
                            QString::fromStdString(inst.dir() / "plain/data/tolmi/tolmi.ini") +
                            QString::fromUtf8("\nパスが見つかりません\n");
        QVERIFY2(said.count(box) == 1, qPrintable(said));
    }

    // The session logging out, kill, Ctrl+C or a closed terminal during a run: the window
    // closes as if the user had closed it. The run is stopped without any system-file
    // question, its log entry is written, the settings are saved, and the exit is clean.
    void terminationSignalClosesTheWindow_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void terminationSignalClosesTheWindow() {
        QFETCH(int, signal);
        Installation inst;
        inst.WinIni("[windows]\r\nload=\r\n", kBefore);
        inst.dir().File("prog/tolmi.ini",
                        "[Tolmi]\r\nSaveLog=1\r\nBackupFlags=0010\r\nEditProgCmd=" TOLMI_TOOLS_DIR
                        "/record_args\r\n");
        auto p = inst.Start({"/f", "c:\\windows\\*.ini"});
        // The backup is made by the start of the run, long after the handlers are set.
        QVERIFY(Installation::WaitForFile(inst.Prog("win.BAK"), *p));
        inst.WinIni("[windows]\r\nload=setup.exe\r\n", kChanged);
        QCOMPARE(::kill(static_cast<pid_t>(p->processId()), signal), 0);
        QVERIFY(Finished(*p));
        QCOMPARE(p->exitCode(), 0);

        const QString said = QString::fromUtf8(p->readAllStandardError());
        QVERIFY2(!said.contains(QString::fromUtf8("エディタで確認しますか")), qPrintable(said));
        QVERIFY(!std::filesystem::exists(inst.RecordFile()));
        const QStringList log = CrLfLines(TempDir::Read(inst.Prog("TOLMILOG.TXT")));
        QCOMPARE(log.size(), 4);
        QVERIFY2(log[2].startsWith(QString::fromUtf8("  更新\twin.ini\t")), qPrintable(log[2]));
        const QStringList keys = CrLfLines(TempDir::Read(inst.Prog("tolmi.ini")));
        QVERIFY2(keys.contains("SaveLog=1") && keys.contains("BackupFlags=0010") &&
                     keys.contains("SearchDir1=c:\\windows\\*.ini") &&
                     keys.filter(QRegularExpression("^PosX=-?\\d+$")).size() == 1,
                 qPrintable(keys.join('|')));
    }

    // Killed with SIGKILL during a run, or left with 監視を保留して終了: the run is in the
    // store, and the next start asks to go on with it (answered Yes, the default), comes up
    // monitoring with that run's listing, and its stop reports and logs what changed since
    // the first start, with that start's time.
    void runSurvivesTheEndOfTheProgram_data() {
        QTest::addColumn<bool>("killed");
        QTest::newRow("SIGKILL") << true;
        QTest::newRow("suspended") << false;
    }
    void runSurvivesTheEndOfTheProgram() {
        QFETCH(bool, killed);
        Installation inst;
        inst.WinIni("[windows]\r\nload=\r\n", kBefore);
        inst.dir().File("data/tolmi/tolmi.ini", "[Tolmi]\r\nSaveLog=1\r\n");
        auto first = inst.Start({"/f", "c:\\windows\\*.ini"});
        // The store is complete once the start has ended; the picture follows it.
        QVERIFY(Installation::WaitForFile(inst.UserData("run/manifest"), *first));
        QVERIFY(Installation::WaitForFile(inst.ShotPrefix() + "-running.png", *first));
        if (killed) {
            QCOMPARE(::kill(static_cast<pid_t>(first->processId()), SIGKILL), 0);
            QVERIFY(first->waitForFinished(120000));
            QCOMPARE(first->exitStatus(), QProcess::CrashExit);
        } else {
            inst.dir().File("shot.suspend");
            QVERIFY(Finished(*first));
            QCOMPARE(first->exitCode(), 0);
            std::filesystem::remove(inst.dir() / "shot.suspend");
            const QStringList keys = CrLfLines(TempDir::Read(inst.UserData("tolmi.ini")));
            QVERIFY2(keys.contains("SearchDir1=c:\\windows\\*.ini"), qPrintable(keys.join('|')));
        }
        QVERIFY(!std::filesystem::exists(inst.UserData("TOLMILOG.TXT")));

        // What an installer does while the program is not running.
        inst.WinIni("[windows]\r\nload=setup.exe\r\n", kChanged);
        inst.dir().File("c/WINDOWS/NEW.INI", "x\r\n");
        std::filesystem::remove(inst.ShotPrefix() + "-running.png");
        inst.dir().File("shot.go");
        auto second = inst.Start({});
        QVERIFY(Finished(*second));
        QCOMPARE(second->exitCode(), 0);

        const QString said = QString::fromUtf8(second->readAllStandardError());
        const QRegularExpression asked(QString::fromUtf8(
            "\\[トルミ\\] 前回の監視が終了していません。\n対象ファイル: "
            "c:\\\\windows\\\\\\*\\.ini\n"
            "監視開始時刻: (\\d\\d/\\d\\d\\(\\w\\w\\w\\) \\d\\d:\\d\\d)\n監視を続けますか \\?\n"));
        const QRegularExpressionMatch question = asked.match(said);
        QVERIFY2(question.hasMatch(), qPrintable(said));
        const QStringList log = CrLfLines(TempDir::Read(inst.UserData("TOLMILOG.TXT")));
        QCOMPARE(log.size(), 5);
        QVERIFY2(log[0].startsWith(question.captured(1) + " "), qPrintable(log[0]));
        QCOMPARE(log[1], QString::fromUtf8("対象ファイル: c:\\windows\\*.ini"));
        QVERIFY2(log[2].startsWith(QString::fromUtf8("  更新\twin.ini\t")), qPrintable(log[2]));
        QVERIFY2(log[3].startsWith(QString::fromUtf8("  追加\tnew.ini\t")), qPrintable(log[3]));
        // The diff window of the updated file was shown from the copy kept at the first start.
        QVERIFY(std::filesystem::exists(inst.ShotPrefix() + "-diff.png"));
        // The run was stopped: a third start asks nothing.
        QVERIFY(std::filesystem::exists(inst.UserData("run/stopped")));
    }

    // Two copies of one program directory, each with instance slots of its own (another
    // runtime directory): the second is never offered the first one's live run, works
    // without the store and says so once, and leaves the store as it was; the first then
    // stops its run as ever. A third copy after the first has ended asks nothing.
    void aLiveRunBelongsToItsCopy() {
        Installation inst;
        inst.WinIni("[windows]\r\nload=\r\n", kBefore);
        inst.dir().File("data/tolmi/tolmi.ini", "[Tolmi]\r\nSaveLog=1\r\n");
        auto first = inst.Start({"/f", "c:\\windows\\*.ini"});
        QVERIFY(Installation::WaitForFile(inst.UserData("run/manifest"), *first));
        QVERIFY(Installation::WaitForFile(inst.ShotPrefix() + "-running.png", *first));
        const std::string manifest = TempDir::Read(inst.UserData("run/manifest"));
        QVERIFY(manifest.find("state open\n") != std::string::npos);

        inst.WinIni("[windows]\r\nload=setup.exe\r\n", kChanged);
        inst.SetEnv("TOLMI_RUNTIME_DIR", inst.dir().Dir("runtime2"));
        const std::string second = inst.dir() / "second";
        inst.SetEnv("TOLMI_SCREENSHOT", second);
        inst.dir().File("second.go");
        auto other = inst.Start({"/f", "c:\\windows\\*.ini"});
        QVERIFY(Finished(*other));
        QCOMPARE(other->exitCode(), 0);
        const QString said = QString::fromUtf8(other->readAllStandardError());
        QVERIFY2(!said.contains(QString::fromUtf8("前回の監視が終了していません")),
                 qPrintable(said));
        QVERIFY2(
            said.count(QString::fromUtf8("監視の記録は、起動中の別のトルミが使用しています:")) == 1,
            qPrintable(said));
        QVERIFY2(said.contains(QString::fromUtf8("このトルミでは変更内容を保存しません。")),
                 qPrintable(said));
        // Its own run was stopped by its script: in memory alone.
        QVERIFY(std::filesystem::exists(second + "-stopped.png"));
        QCOMPARE(TempDir::Read(inst.UserData("run/manifest")), manifest);

        inst.dir().File("shot.go");
        QVERIFY(Finished(*first));
        QCOMPARE(first->exitCode(), 0);
        QVERIFY(std::filesystem::exists(inst.UserData("run/stopped")));
        // Both copies logged their own run.
        const QStringList log = CrLfLines(TempDir::Read(inst.UserData("TOLMILOG.TXT")));
        QCOMPARE(log.count(QString::fromUtf8("対象ファイル: c:\\windows\\*.ini")), 2);
        QCOMPARE(log.filter(QRegularExpression(QString::fromUtf8("^  更新\twin\\.ini\t"))).size(),
                 1);

        std::filesystem::remove(second + ".go");
        auto third = inst.Start({});
        inst.dir().File("second.go");
        QVERIFY(Finished(*third));
        const QString thirdSaid = QString::fromUtf8(third->readAllStandardError());
        QVERIFY2(!thirdSaid.contains(QString::fromUtf8("トルミが使用しています")) &&
                     !thirdSaid.contains(QString::fromUtf8("監視を続けますか")),
                 qPrintable(thirdSaid));
    }

    // A damaged store is told once, the program works without it, and its next run is kept.
    void damagedStoreIsToldAndTheProgramWorks() {
        Installation inst;
        inst.dir().File("c/WINDOWS/WIN.INI", "[windows]\r\n");
        inst.dir().File("data/tolmi/run/manifest", "TOLMI-RUN 1\nstate open\n");
        inst.dir().File("shot.go");
        auto p = inst.Start({"/f", "c:\\windows\\*.ini"});
        QVERIFY(Finished(*p));
        QCOMPARE(p->exitCode(), 0);
        const QString said = QString::fromUtf8(p->readAllStandardError());
        QVERIFY2(
            said.count(QString::fromUtf8("前回の監視の記録が壊れているため、使用できません:")) == 1,
            qPrintable(said));
        QVERIFY2(said.contains(QString::fromUtf8("記録が途中で切れています")), qPrintable(said));
        QVERIFY2(!said.contains(QString::fromUtf8("監視を続けますか")), qPrintable(said));
        QVERIFY(std::filesystem::exists(inst.UserData("run/stopped")));
    }

    // In this process: a request that arrives while a modal box is open answers the box
    // as its close button would, and the window is closed only once the box has returned.
    // A request made before any event loop runs is kept until one does. The handlers that
    // were there before come back afterwards.
    void requestWaitsForModalBoxes() {
        struct sigaction before = {};
        QCOMPARE(::sigaction(SIGTERM, nullptr, &before), 0);
        {
            int closes = 0;
            bool modalAtClose = true;
            TerminationSignals termination([&] {
                ++closes;
                modalAtClose = QApplication::activeModalWidget() != nullptr;
            });
            QVERIFY(termination.Installed());

            QCOMPARE(::raise(SIGTERM), 0);
            QTRY_COMPARE_WITH_TIMEOUT(closes, 1, 60000);
            QVERIFY(!modalAtClose);

            QMessageBox box;
            box.setText("?");
            box.addButton(QMessageBox::Yes);
            QPushButton* no = box.addButton(QMessageBox::No);
            box.setEscapeButton(no);
            QTimer::singleShot(0, [] { ::raise(SIGINT); });
            box.exec();
            QCOMPARE(box.clickedButton(), static_cast<QAbstractButton*>(no));
            QTRY_COMPARE_WITH_TIMEOUT(closes, 2, 60000);
            QVERIFY(!modalAtClose);
        }
        struct sigaction after = {};
        QCOMPARE(::sigaction(SIGTERM, nullptr, &after), 0);
        QVERIFY(after.sa_handler == before.sa_handler);
    }
};

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
