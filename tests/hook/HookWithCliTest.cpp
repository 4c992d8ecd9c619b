// The hook program with the real tolmi-cli of this build: before, packages and after on a
// store and an /etc of the test's own, the field given as the hook's configuration gives
// it (a host path, or a drive path through TOLMI_DRIVES). What the hook keeps is the real
// report of what changed, the run is the hook's, and every user may read the store while
// only its owner writes it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/TempDir.h"
#include "tests/cli/CliProcess.h"
#include "tests/hook/HookRun.h"

namespace tolmi::testing {
namespace {

const std::string kStream =
    "VERSION 3\nAPT::Architecture=amd64\nCommandLine::AsString=apt-get%20install%20hello\n\n"
    "hello - - none < 2.10-3 amd64 foreign /var/cache/apt/archives/hello_2.10-3_amd64.deb\n";

QJsonObject Json(const std::string& bytes) {
    return QJsonDocument::fromJson(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())))
        .object();
}

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777u : 0xFFFFu;
}

class HookWithCliTest : public ::testing::Test {
  protected:
    HookWithCliTest() {
        t_.Dir("bin");
        std::filesystem::create_symlink(TOLMI_CLI, t_ / "bin/tolmi-cli");
        etc_ = t_.Dir("root/etc");
        t_.Dir("root/etc/apt/apt.conf.d");
        for (const char* name : {"hostname", "apt/apt.conf.d/10old", "passwd"}) Put(name);
        // The store's place as the system's: a directory everyone may pass through.
        ::chmod(t_.path().c_str(), 0755);
        t_.Dir("var/lib");
        store_ = t_ / "var/lib/tolmi/apt";
        drives_ = t_.File("drives.ini", "[Drives]\nC=fixed " + (t_ / "root") + "\n");
    }

    std::vector<std::pair<std::string, std::string>> Env() const {
        return {{"PATH", (t_ / "bin") + ":/usr/bin:/bin"},
                {"TOLMI_DRIVES", drives_},
                {"HOME", t_ / "home"},
                {"XDG_DATA_HOME", t_ / "home"},
                {"WINEPREFIX", t_ / "no-prefix"}};
    }

    ProcessRun Hook(const std::string& mode, const std::string& input = {}) const {
        ProcessRun run;
        run.argv = {TOLMI_APT_HOOK_BIN, "--store", store_, "--conf", t_ / "apt-hook.conf", mode};
        run.env = Env();
        run.input = input;
        run.Run();
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        return run;
    }

    CliProcess Cli(std::vector<std::string> args, uid_t user = 0) const {
        CliProcess p;
        p.args = {"--store", store_};
        p.args.insert(p.args.end(), args.begin(), args.end());
        p.env = Env();
        p.user = user;
        return p.Run();
    }

    // A file of /etc as it was long before the installation: a change is told by its time.
    void Put(const std::string& name) const {
        TempDir::Write(etc_ + "/" + name, "old\n");
        TempDir::SetTime(etc_ + "/" + name, LocalTime(2001, 2, 3, 4, 5, 6));
    }

    // What an installation does to /etc: one file added, one updated, one removed.
    void Install() const {
        TempDir::Write(etc_ + "/apt/apt.conf.d/80new", "new\n");
        TempDir::Write(etc_ + "/hostname", "changed\n");
        std::filesystem::remove(etc_ + "/passwd");
    }

    TempDir t_;
    std::string etc_, store_, drives_;
};

TEST_F(HookWithCliTest, TheRealReportIsKeptWithAptsWords) {
    struct Case {
        const char* what;
        std::string field;  // "@" stands for the /etc of the test
        std::string added, updated, deleted;
    };
    const Case cases[] = {
        {"a host path, as the default /etc/**/*", "@/**/*", "apt/apt.conf.d/80new", "hostname",
         "passwd"},
        {"a drive path through TOLMI_DRIVES, with an exclude", "c:\\etc\\**\\*;!passwd",
         "apt\\apt.conf.d\\80new", "hostname", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(t_ / "var");
        t_.Dir("var/lib");
        std::string field = c.field;
        if (field[0] == '@') field = etc_ + field.substr(1);
        t_.File("apt-hook.conf", "[Hook]\nField1=" + field + "\n");
        for (const char* name : {"hostname", "passwd"}) Put(name);
        std::filesystem::remove(etc_ + "/apt/apt.conf.d/80new");

        EXPECT_EQ(Hook("before").out, "");
        const CliProcess status = Cli({"status"});
        EXPECT_EQ(status.status, 0) << status.err;
        EXPECT_EQ(status.out.rfind("パッケージ管理 / hook\t", 0), 0u) << status.out;
        EXPECT_EQ(Hook("packages", kStream).out, "");
        Install();
        const std::string expected = c.deleted.empty() ? "2" : "3";
        EXPECT_EQ(Hook("after").out, "tolmi: " + expected + " 件の変更を記録しました\n");

        const QJsonObject last = Json(TempDir::Read(store_ + "/hook/last.json"));
        EXPECT_EQ(last.value("state").toString(), "recorded");
        EXPECT_EQ(last.value("cli_status").toInt(), c.deleted.empty() ? 1 | 4 : 1 | 2 | 4);
        const QJsonObject command = last.value("commands").toArray()[0].toObject();
        EXPECT_EQ(command.value("command_line").toString(), "apt-get install hello");
        EXPECT_EQ(command.value("packages").toArray()[0].toObject().value("new_version").toString(),
                  "2.10-3");
        const QJsonObject report = last.value("report").toObject();
        std::map<std::string, std::string> rows;
        for (const QJsonValue& row : report.value("rows").toArray())
            rows[row.toObject().value("kind").toString().toStdString()] +=
                row.toObject().value("name").toString().toStdString();
        EXPECT_EQ(rows["added"], c.added);
        EXPECT_EQ(rows["updated"], c.updated);
        EXPECT_EQ(rows["deleted"], c.deleted);

        // The same report from the store, and no run left open.
        const CliProcess shown = Cli({"show", "last", "--format", "json"});
        EXPECT_EQ(shown.status, 0) << shown.err;
        EXPECT_EQ(Json(shown.out), report);
        EXPECT_EQ(Cli({"stop"}).status, 17);
    }
}

// A run that apt's end never stopped is kept as interrupted, with its real rows, before
// the next one starts; the next is the hook's too.
TEST_F(HookWithCliTest, ARunLeftOpenIsKeptAsInterrupted) {
    t_.File("apt-hook.conf", "[Hook]\nField1=" + etc_ + "/**/*\n");
    Hook("before");
    Install();
    EXPECT_EQ(Hook("before").out, "tolmi: 3 件の変更を、中断された前回の監視として記録しました\n");
    const QJsonObject kept = Json(TempDir::Read(store_ + "/hook/interrupted.json"));
    EXPECT_EQ(kept.value("state").toString(), "interrupted");
    EXPECT_EQ(kept.value("report").toObject().value("rows").toArray().size(), 3);
    const CliProcess status = Cli({"status"});
    EXPECT_EQ(status.status, 0);
    EXPECT_EQ(status.out.rfind("パッケージ管理 / hook\t", 0), 0u) << status.out;
    EXPECT_EQ(Hook("after").out, "tolmi: 0 件の変更を記録しました\n");
}

// The store as the hook leaves it: directories 0755 and records 0644, for every user to
// read; the copies of the files (the contents of /etc, its secrets among them) and the
// locks (which a reader could otherwise hold against root) are root's alone. Another user
// reads the last report, and can neither start nor stop a run there.
TEST_F(HookWithCliTest, EveryUserReadsTheStoreOnlyItsOwnerWritesIt) {
    t_.File("apt-hook.conf", "[Hook]\nField1=" + etc_ + "/**/*\n");
    Hook("before");
    Install();
    Hook("after");
    for (const std::string dir : {"", "/hook", "/run"}) {
        SCOPED_TRACE(dir);
        EXPECT_EQ(ModeOf(store_ + dir), 0755u);
    }
    for (const std::string file : {"/run/manifest", "/run/stopped", "/last-report.json",
                                   "/last-report.log", "/last-report.key", "/hook/last.json"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(ModeOf(store_ + file), 0644u);
    }
    for (const std::string file : {"/run/copies", "/owner.lock", "/write.lock"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(ModeOf(store_ + file), 0600u);
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "not root: the store is this user's own, no other user was tried";
    if (!OthersCanRunTheCli())
        GTEST_SKIP() << "another user cannot reach tolmi-cli: a directory above the build tree is private";
    const uid_t nobody = 65534;
    const CliProcess shown = Cli({"show", "last", "--format", "json"}, nobody);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(Json(shown.out).value("rows").toArray().size(), 3);
    const CliProcess text = Cli({"show", "last"}, nobody);
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("  追加\tapt/apt.conf.d/80new\t"), std::string::npos) << text.out;
    // What the files held stays root's.
    EXPECT_EQ(Cli({"diff", "hostname"}, nobody).status, 18);
    const CliProcess start = Cli({"start", "-p", etc_ + "/**/*"}, nobody);
    EXPECT_EQ(start.status, 18);
    EXPECT_NE(start.err.find("the run store could not be written"), std::string::npos) << start.err;
    EXPECT_EQ(Cli({"status"}).status, 17);
}

}  // namespace
}  // namespace tolmi::testing
