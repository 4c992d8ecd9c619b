// The hook program as apt runs it: a real process, with a stand-in tolmi-cli on PATH that
// records each call and does what the test tells it (a status, a report, a hang, a crash).
// Whatever the stand-in, the configuration or the disk does, the hook exits 0, prints at
// most one line, reads no input but apt's stream, and outlives no limit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/PlatformTexts.h"
#include "platform/SystemJournal.h"
#include "platform/Text.h"
#include "tests/TempDir.h"
#include "tests/hook/HookRun.h"

namespace tolmi::testing {
namespace {

const std::string kStandIn = R"SH(#!/bin/sh
# A stand-in for tolmi-cli: every call recorded; what a command does is told by files.
d='@DIR@'
cmd="$3"
printf '%s\n' "$*" >> "$d/calls"
printf '%s %s\n' "$(cut -d' ' -f19 /proc/$$/stat)" "$(ionice -p $$)" >> "$d/priorities"
case "$(cat "$d/do-$cmd" 2>/dev/null)" in
  hang) sleep 1000 & echo $! >> "$d/pids"; echo $$ >> "$d/pids"; wait; exit 0;;
  crash) kill -SEGV $$;;
esac
[ -f "$d/out-$cmd" ] && cat "$d/out-$cmd"
# Several statuses: one call each, the last one for every call after.
set -- $(cat "$d/status-$cmd" 2>/dev/null || echo 0)
first=$1
if [ $# -gt 1 ]; then shift; echo "$*" > "$d/status-$cmd"; fi
exit $first
)SH";

const std::string kReport =
    R"({"format":"tolmi","version":1,"field":"/etc/**/*","rows":[)"
    R"({"kind":"added","name":"etc\\hello.conf"},{"kind":"deleted","name":"etc\\old.conf"},)"
    R"({"kind":"updated","name":"etc\\ld.so.conf"}],"incomplete":false})";

const std::string kStream =
    "VERSION 3\nAPT::Architecture=amd64\nCommandLine::AsString=apt-get%20install%20hello\n\n"
    "hello - - none < 2.10-3 amd64 foreign /var/cache/apt/archives/hello_2.10-3_amd64.deb\n"
    "hello - - none < 2.10-3 amd64 foreign **CONFIGURE**\n";

QJsonObject ReadJson(const std::string& path) {
    const std::string bytes = TempDir::Read(path);
    return QJsonDocument::fromJson(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())))
        .object();
}

std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> lines;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A process that has ended and been reaped, or is only a zombie nobody reaps.
bool Ended(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), {});
    const std::size_t close = content.rfind(')');
    return content.empty() || (close != std::string::npos && content.substr(close + 2, 1) == "Z");
}

// A signal is delivered when the killed process is next scheduled, which on a busy machine
// can be a moment after the hook has returned; a process still running after that is one
// the hook left behind.
bool Gone(const std::string& pid) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Ended(pid)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The fixture's state is public: the table of faults arranges it from outside.
class HookProgramTest : public ::testing::Test {
  public:
    HookProgramTest()
        : bin_(dir_.Dir("bin")), store_(dir_ / "var/apt"), conf_(dir_ / "apt-hook.conf") {
        std::string script = kStandIn;
        script.replace(script.find("@DIR@"), 5, dir_.path());
        dir_.File("bin/tolmi-cli", script);
        std::filesystem::permissions(bin_ + "/tolmi-cli", std::filesystem::perms::owner_all);
        // A machine without a run left open, where a start works and a stop finds three rows.
        Set("out-stop", kReport);
        Set("status-stop", "5");
    }

    void Set(const std::string& name, const std::string& bytes) { dir_.File(name, bytes); }
    std::string Get(const std::string& name) const { return TempDir::Read(dir_ / name); }

    ProcessRun Hook(const std::string& mode, ProcessRun run = {}) const {
        run.argv = {TOLMI_APT_HOOK_BIN, "--store", store_, "--conf", conf_, mode};
        run.env.emplace_back("PATH", path_);
        return run.Run();
    }

    // Every run of the hook: status 0, not a signal, one line at most, nothing on stderr.
    static void ExpectHarmless(const ProcessRun& r) {
        EXPECT_TRUE(r.exited) << "ended by signal " << r.status;
        EXPECT_EQ(r.status, 0);
        EXPECT_LE(Lines(r.out).size(), 1u) << r.out;
        EXPECT_EQ(r.err, "");
    }

    TempDir dir_;
    std::string bin_;
    std::string store_;
    std::string conf_;
    std::string path_ = bin_ + ":/usr/bin:/bin";
};

TEST_F(HookProgramTest, ARunKeepsAptsCommandLineAndPackagesWithTheReport) {
    const ProcessRun before = Hook("before");
    ExpectHarmless(before);
    EXPECT_EQ(before.out, "");
    ProcessRun packages;
    packages.input = kStream;
    ExpectHarmless(Hook("packages", packages));
    const ProcessRun after = Hook("after");
    ExpectHarmless(after);
    EXPECT_EQ(after.out, "tolmi: 3 件の変更を記録しました\n");

    // One process before dpkg when no run was left open: the start itself would have told.
    EXPECT_EQ(Get("calls"), "--store " + store_ + " start --owner hook -p /etc/**/*\n--store " +
                                store_ + " stop --format json\n");
    // Each call ran niced and at the lowest best-effort I/O priority.
    for (const std::string& line : Lines(Get("priorities")))
        EXPECT_EQ(line, "10 best-effort: prio 7");

    const QJsonObject last = ReadJson(store_ + "/hook/last.json");
    EXPECT_EQ(last.value("state").toString(), "recorded");
    EXPECT_EQ(last.value("field").toString(), "/etc/**/*");
    EXPECT_EQ(last.value("cli_status").toInt(), 5);
    const QJsonArray commands = last.value("commands").toArray();
    ASSERT_EQ(commands.size(), 1);
    const QJsonObject command = commands[0].toObject();
    EXPECT_EQ(command.value("command_line").toString(), "apt-get install hello");
    const QJsonArray pkgs = command.value("packages").toArray();
    ASSERT_EQ(pkgs.size(), 2);
    EXPECT_EQ(pkgs[0].toObject().value("name").toString(), "hello");
    EXPECT_EQ(pkgs[0].toObject().value("old_version").toString(), "-");
    EXPECT_EQ(pkgs[0].toObject().value("new_version").toString(), "2.10-3");
    EXPECT_EQ(last.value("report").toObject().value("rows").toArray().size(), 3);
    EXPECT_FALSE(std::filesystem::exists(store_ + "/hook/current.json"));

    // Every user may read it; only root (the hook's user) writes it.
    struct stat st {};
    for (const std::string& d : {store_, store_ + "/hook"}) {
        ASSERT_EQ(::lstat(d.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0755u) << d;
    }
    ASSERT_EQ(::lstat((store_ + "/hook/last.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(HookProgramTest, EachStopSendsOneJournalEntry) {
    Hook("before");
    ExpectHarmless(Hook("after"));
    const QJsonObject last = ReadJson(store_ + "/hook/last.json");
    if (!SystemJournal::Available()) {
        EXPECT_FALSE(last.value("journal").toBool());
        EXPECT_EQ(last.value("journal_note").toString().toStdString(),
                  text::ToUtf8(PT().journalMissing));
        GTEST_SKIP() << "no systemd journal runs here: the hook's entry was not read back";
    }
    EXPECT_TRUE(last.value("journal").toBool());
    const std::string run = store_ + " " + last.value("started").toString().toStdString();
    std::string out;
    for (int attempt = 0; attempt < 50 && out.empty(); ++attempt) {
        ProcessRun journalctl;
        journalctl.argv = {"/usr/bin/journalctl",
                           "-o",
                           "json",
                           "--no-pager",
                           std::string("MESSAGE_ID=") + SystemJournal::kMessageId,
                           "TOLMI_RUN=" + run};
        out = journalctl.Run().out;
        if (out.empty()) ::usleep(100000);
    }
    const QJsonObject entry = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
    EXPECT_EQ(entry.value("TOLMI_FIELD").toString(), "/etc/**/*");
    EXPECT_EQ(entry.value("TOLMI_ADDED").toString(), "1");
    EXPECT_EQ(entry.value("TOLMI_DELETED").toString(), "1");
    EXPECT_EQ(entry.value("TOLMI_UPDATED").toString(), "1");
    EXPECT_EQ(entry.value("MESSAGE").toString(),
              QString::fromUtf8("tolmi: 3 件の変更 (追加 1, 削除 1, 更新 1): /etc/**/*"));
}

TEST_F(HookProgramTest, OnlyAptsStreamIsEverRead) {
    // Before and after leave a waiting standard input alone, and do not wait for it.
    for (const char* mode : {"before", "after"}) {
        ProcessRun r;
        r.input = "y\n";
        r.leaveInputOpen = true;
        r = Hook(mode, r);
        ExpectHarmless(r);
        EXPECT_EQ(r.unreadInput, "y\n") << mode;
    }
    // The stream comes from the descriptor apt names, and standard input stays unread.
    Hook("before");
    ProcessRun packages;
    packages.input = "y\n";
    packages.leaveInputOpen = true;
    packages.streamFd = 5;
    packages.stream = kStream;
    packages.env.emplace_back("APT_HOOK_INFO_FD", "5");
    packages = Hook("packages", packages);
    ExpectHarmless(packages);
    EXPECT_EQ(packages.unreadInput, "y\n");
    const QJsonObject current = ReadJson(store_ + "/hook/current.json");
    EXPECT_EQ(current.value("commands").toArray()[0].toObject().value("command_line").toString(),
              "apt-get install hello");
}

TEST_F(HookProgramTest, ARunLeftOpenIsKeptAsInterruptedBeforeTheNextStarts) {
    Hook("before");
    ProcessRun packages;
    packages.input = kStream;
    Hook("packages", packages);
    // Apt was killed here: no after. The next installation finds the run open.
    // The start finds that run open; once it is stopped, the start works.
    Set("status-start", "17 0");
    std::filesystem::remove(dir_ / "calls");
    const ProcessRun before = Hook("before");
    ExpectHarmless(before);
    EXPECT_EQ(before.out, "tolmi: 3 件の変更を、中断された前回の監視として記録しました\n");
    const std::string start = "--store " + store_ + " start --owner hook -p /etc/**/*\n";
    EXPECT_EQ(Get("calls"), start + "--store " + store_ + " stop --format json\n" + start);
    const QJsonObject kept = ReadJson(store_ + "/hook/interrupted.json");
    EXPECT_EQ(kept.value("state").toString(), "interrupted");
    EXPECT_EQ(kept.value("state_text").toString(), "中断");
    EXPECT_EQ(kept.value("commands").toArray()[0].toObject().value("command_line").toString(),
              "apt-get install hello");
    // The new run holds nothing of the old one's apt run.
    EXPECT_TRUE(ReadJson(store_ + "/hook/current.json").value("commands").toArray().isEmpty());
}

TEST_F(HookProgramTest, AStopPastItsLimitIsKilledAndKeptIncomplete) {
    Set("apt-hook.conf", "[Hook]\nAfterSeconds=1\n");
    Hook("before");
    ProcessRun packages;
    packages.input = kStream;
    Hook("packages", packages);
    Set("do-stop", "hang");
    const ProcessRun after = Hook("after");
    ExpectHarmless(after);
    EXPECT_LT(after.seconds, 5.0);
    EXPECT_EQ(after.out,
              "tolmi: 比較が時間内に終わらないため打ち切りました。この記録は未完了です (1 秒)\n");
    // Both the stand-in and what it started were killed.
    const std::vector<std::string> pids = Lines(Get("pids"));
    ASSERT_EQ(pids.size(), 2u);
    for (const std::string& pid : pids) EXPECT_TRUE(Gone(pid)) << pid;

    const QJsonObject last = ReadJson(store_ + "/hook/last.json");
    EXPECT_EQ(last.value("state").toString(), "incomplete");
    EXPECT_TRUE(last.value("incomplete").toBool());
    EXPECT_TRUE(last.value("rows").toArray().isEmpty());
    // The run stays open with apt's words, for the next installation to keep as interrupted.
    std::filesystem::remove(dir_ / "do-stop");
    Set("status-start", "17 0");
    ExpectHarmless(Hook("before"));
    EXPECT_EQ(ReadJson(store_ + "/hook/interrupted.json")
                  .value("commands")
                  .toArray()[0]
                  .toObject()
                  .value("command_line")
                  .toString(),
              "apt-get install hello");
}

TEST_F(HookProgramTest, TheFieldsComeFromTheConfigurationInEitherEncoding) {
    Set("apt-hook.conf", "[Hook]\r\nField1=/etc/a/**/*\r\nField2=" +
                             text::FromUtf8("/srv/表/*.ini") + "\r\nField4= /srv/ソ/* \r\n");
    ExpectHarmless(Hook("before"));
    EXPECT_EQ(Lines(Get("calls")).at(0),
              "--store " + store_ + " start --owner hook -p /etc/a/**/*;/srv/表/*.ini;/srv/ソ/*");
    // A UTF-8 file with a byte order mark, as some editors save it.
    std::filesystem::remove_all(store_);
    std::filesystem::remove(dir_ / "calls");
    Set("apt-hook.conf", "\xEF\xBB\xBF[Hook]\nField1=/srv/ソ/**/*.conf\n");
    ExpectHarmless(Hook("before"));
    EXPECT_EQ(Lines(Get("calls")).at(0), "--store " + store_ + " start --owner hook -p /srv/ソ/**/*.conf");
}

// What tolmi-cli's stop says decides the one line, and whether the run's apt words stay for
// a later stop (only while the run is still open).
TEST_F(HookProgramTest, EachStatusOfTheStopIsToldInOneLine) {
    struct Case {
        const char* status;
        std::string out;
        const char* line;
        bool runStaysOpen;
    };
    const Case cases[] = {
        {"0", R"({"rows":[]})", "tolmi: 0 件の変更を記録しました", false},
        {"5", "not json",
         "tolmi: 変更を記録しましたが、tolmi-cli の報告を読めないため件数はわかりません", false},
        {"16", "", "tolmi: tolmi-cli がこのフックの指定を受け付けません", true},
        {"17", "", "tolmi: 開始した監視がないため、変更を記録しませんでした", false},
        {"18", "", "tolmi: tolmi-cli が記録場所を読み書きできません", true},
        {"19", "", "tolmi: 記録場所がほかの版のトルミのものなので、記録しません", true},
        {"20", "",
         "tolmi: 監視しているファイルを読み込めないため、変更を記録しませんでした "
         "(監視は続いています)",
         true},
        {"21", "", "tolmi: この監視はウィンドウで開始されたものなので、止めませんでした", true},
        {"99", "", "tolmi: tolmi-cli が失敗しました (終了コード 99)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        std::filesystem::remove_all(store_);
        Hook("before");
        Set("status-stop", c.status);
        Set("out-stop", c.out);
        const ProcessRun after = Hook("after");
        ExpectHarmless(after);
        EXPECT_EQ(after.out, std::string(c.line) + "\n");
        EXPECT_EQ(std::filesystem::exists(store_ + "/hook/current.json"), c.runStaysOpen);
    }
}

// Whatever fails, apt never sees it: each fault in each mode exits 0 with at most one line,
// and the line of the step that cannot do its work says why.
TEST_F(HookProgramTest, NoFaultEverReachesApt) {
    struct Fault {
        const char* what;
        std::function<void(HookProgramTest&, ProcessRun&)> arrange;
        const char* beforeSays;
        const char* afterSays;
    };
    const std::string limits = "[Hook]\nBeforeSeconds=1\nAfterSeconds=1\n";
    const Fault faults[] = {
        {"a failing tolmi-cli",
         [](HookProgramTest& t, ProcessRun&) {
             for (const char* c : {"start", "stop"})
                 t.Set(std::string("status-") + c, "18");
         },
         "tolmi-cli が記録場所を読み書きできません", "tolmi-cli が記録場所を読み書きできません"},
        {"a hanging tolmi-cli",
         [&](HookProgramTest& t, ProcessRun&) {
             t.Set("apt-hook.conf", limits);
             for (const char* c : {"start", "stop"})
                 t.Set(std::string("do-") + c, "hang");
         },
         "tolmi-cli が時間内に終わらないため止めました (1 秒)", "この記録は未完了です (1 秒)"},
        {"a crashing tolmi-cli",
         [](HookProgramTest& t, ProcessRun&) {
             for (const char* c : {"start", "stop"})
                 t.Set(std::string("do-") + c, "crash");
         },
         "異常終了しました (シグナル 11)", "異常終了しました (シグナル 11)"},
        {"no tolmi-cli", [](HookProgramTest& t, ProcessRun&) { t.path_ = t.dir_.Dir("empty"); },
         "tolmi-cli が見つからないため", "tolmi-cli が見つからないため"},
        {"an unreadable configuration file",
         [](HookProgramTest& t, ProcessRun&) { t.dir_.Dir("apt-hook.conf"); },
         "設定ファイルを読み込めないため、既定の設定で監視します", "3 件の変更を記録しました"},
        {"a store whose directory above is missing",
         [](HookProgramTest& t, ProcessRun&) { t.store_ = t.dir_ / "no/such/apt"; },
         "記録場所を使えません", "記録場所を使えません"},
        {"a store that is a link",
         [](HookProgramTest& t, ProcessRun&) {
             std::filesystem::create_symlink(t.dir_.Dir("elsewhere"), t.dir_ / "var");
             t.store_ = t.dir_ / "var";
         },
         "記録場所を使えません", "記録場所を使えません"},
        {"a full disk", [](HookProgramTest&, ProcessRun& r) { r.fileSizeLimit = 0; },
         "記録を書き込めません", "記録を書き込めません"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        HookProgramTest* self = this;
        // Each fault on a fresh store and stand-in state.
        std::filesystem::remove_all(store_);
        for (const char* name :
             {"do-start", "do-stop", "status-start", "status-stop", "apt-hook.conf", "pids"})
            std::filesystem::remove_all(dir_ / name);
        Set("status-stop", "5");
        path_ = bin_ + ":/usr/bin:/bin";
        store_ = dir_ / "var/apt";
        std::filesystem::remove_all(dir_ / "var");
        ProcessRun arranged;
        f.arrange(*self, arranged);
        for (const char* mode : {"before", "packages", "after"}) {
            SCOPED_TRACE(mode);
            ProcessRun r = arranged;
            r.input = kStream;
            r = Hook(mode, r);
            ExpectHarmless(r);
            EXPECT_LT(r.seconds, 6.0);
            const std::string says = std::string(mode) == "before"  ? f.beforeSays
                                     : std::string(mode) == "after" ? f.afterSays
                                                                    : "";
            if (!says.empty()) {
                EXPECT_NE(r.out.find(says), std::string::npos) << r.out;
            }
        }
        if (std::filesystem::exists(dir_ / "pids")) {
            for (const std::string& pid : Lines(Get("pids"))) EXPECT_TRUE(Gone(pid)) << pid;
        }
        // Nothing was written through the link.
        if (std::filesystem::exists(dir_ / "elsewhere")) {
            EXPECT_TRUE(std::filesystem::is_empty(dir_ / "elsewhere"));
        }
        std::filesystem::remove_all(dir_ / "elsewhere");
    }
}

}  // namespace
}  // namespace tolmi::testing
