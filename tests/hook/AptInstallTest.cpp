// The hook under apt itself: apt-get installs a small .deb built here, into a root of its
// own (its own dpkg database, state, cache and log), with the hook's lines as the package
// ships them, the hook of this build and a stand-in tolmi-cli. The machine's own dpkg
// database and apt state are never touched. Needs root (dpkg's --root still wants it) and
// apt; skipped elsewhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/TempDir.h"
#include "tests/hook/HookRun.h"

namespace tolmi::testing {
namespace {

std::string Replaced(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
        s.replace(at, from.size(), to);
    return s;
}

bool Found(const char* program) {
    for (const char* dir : {"/usr/bin/", "/bin/", "/usr/sbin/", "/sbin/"})
        if (::access((std::string(dir) + program).c_str(), X_OK) == 0) return true;
    return false;
}

class AptInstallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "apt-get install needs root: the hook under apt was not tested";
        for (const char* p : {"apt-get", "dpkg", "dpkg-deb", "dpkg-query"})
            if (!Found(p))
                GTEST_SKIP() << p << " is not installed: the hook under apt was not tested";

        // The package: one file, no dependency, no maintainer script.
        t_.File("pkg/DEBIAN/control",
                "Package: tolmi-hook-test\nVersion: 1.0\nArchitecture: all\n"
                "Maintainer: TOLMI developers <developers@tolmi.org>\n"
                "Description: a package the hook's test installs\n");
        t_.File("pkg/usr/share/tolmi-hook-test/hello", "hello\n");
        deb_ = t_ / "tolmi-hook-test_1.0_all.deb";
        ProcessRun build;
        build.argv = {"/usr/bin/dpkg-deb", "--root-owner-group", "--build", t_ / "pkg", deb_};
        build.Run();
        ASSERT_EQ(build.status, 0) << build.err;

        root_ = t_.Dir("root");
        for (const char* d : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"})
            t_.Dir(std::string("root/") + d);
        t_.File("root/var/lib/dpkg/status");
        t_.File("root/var/lib/dpkg/available");
        for (const char* d :
             {"state/lists/partial", "cache/archives/partial", "log", "parts", "empty"})
            t_.Dir(d);

        // The hook's lines as installed, naming this build's hook, its own store and settings.
        std::string lines = TempDir::Read(TOLMI_APT_LINES);
        ASSERT_NE(lines.find("DPkg::Pre-Invoke"), std::string::npos);
        const std::string places = " --store " + (t_ / "store") + " --conf " + (t_ / "hook.conf");
        for (const char* mode : {" before", " after", " packages"})
            lines = Replaced(lines, std::string(TOLMI_APT_HOOK_INSTALLED) + mode,
                             std::string(TOLMI_APT_HOOK_INSTALLED) + places + mode);
        hookLines_ = lines;

        t_.File("apt.conf", "Dir::Etc::parts \"" + (t_ / "parts") +
                                "\";\n"
                                "Dir::Etc::main \"/dev/null\";\n"
                                "Dir::Etc::sourcelist \"/dev/null\";\n"
                                "Dir::Etc::sourceparts \"" +
                                (t_ / "empty") +
                                "\";\n"
                                "Dir::Etc::preferencesparts \"" +
                                (t_ / "empty") +
                                "\";\n"
                                "Dir::State \"" +
                                (t_ / "state") +
                                "\";\n"
                                "Dir::State::status \"" +
                                root_ +
                                "/var/lib/dpkg/status\";\n"
                                "Dir::Cache \"" +
                                (t_ / "cache") +
                                "\";\n"
                                "Dir::Log \"" +
                                (t_ / "log") +
                                "\";\n"
                                "DPkg::Options { \"--root=" +
                                root_ + "\"; \"--log=" + (t_ / "log/dpkg.log") +
                                "\"; };\n"
                                "APT::Sandbox::User \"root\";\n");

        // The stand-in: every call recorded; its statuses told by files.
        t_.File("bin/tolmi-cli",
                "#!/bin/sh\nd='" + t_.path() +
                    "'\nprintf '%s\\n' \"$3\" >> \"$d/calls\"\n"
                    "[ -f \"$d/crash\" ] && kill -SEGV $$\n"
                    "[ \"$3\" = stop ] && printf "
                    "'{\"rows\":[{\"kind\":\"added\",\"name\":\"hello\"}]}'\n"
                    "exit $(cat \"$d/status-$3\" 2>/dev/null || echo 0)\n");
        std::filesystem::permissions(t_ / "bin/tolmi-cli", std::filesystem::perms::owner_all);
    }

    // apt-get install of the package with the hook's lines naming `hook`.
    ProcessRun Install(const std::string& hook,
                       std::vector<std::pair<std::string, std::string>> env = {}) {
        t_.File("parts/80tolmi", Replaced(hookLines_, TOLMI_APT_HOOK_INSTALLED, hook));
        ProcessRun apt;
        apt.argv = {"/usr/bin/apt-get", "install", "-y", "-q", deb_};
        apt.env = {{"APT_CONFIG", t_ / "apt.conf"},
                   {"DEBIAN_FRONTEND", "noninteractive"},
                   {"PATH", (t_ / "bin") + ":/usr/sbin:/usr/bin:/sbin:/bin"}};
        apt.env.insert(apt.env.end(), env.begin(), env.end());
        return apt.Run();
    }

    void Purge() {
        ProcessRun dpkg;
        dpkg.argv = {"/usr/bin/dpkg", "--root=" + root_, "--purge", "tolmi-hook-test"};
        dpkg.Run();
        ASSERT_EQ(dpkg.status, 0) << dpkg.err;
        std::filesystem::remove(t_ / "calls");
    }

    static void ExpectMachineUntouched() {
        ProcessRun query;
        query.argv = {"/usr/bin/dpkg-query", "-W", "tolmi-hook-test"};
        query.Run();
        EXPECT_NE(query.status, 0) << "the package reached the machine's own dpkg database";
    }

    TempDir t_;
    std::string deb_, root_, hookLines_;
};

TEST_F(AptInstallTest, TheHookRunsAroundDpkgAndKeepsAptsWords) {
    const ProcessRun apt = Install(TOLMI_APT_HOOK_BIN);
    ASSERT_EQ(apt.status, 0) << apt.out << apt.err;
    EXPECT_TRUE(std::filesystem::exists(root_ + "/usr/share/tolmi-hook-test/hello"));
    // Before dpkg one process, the start, which tells of a run left open itself.
    EXPECT_EQ(TempDir::Read(t_ / "calls"), "start\nstop\n");
    EXPECT_NE(apt.out.find("tolmi: 1 件の変更を記録しました\n"), std::string::npos) << apt.out;

    const std::string bytes = TempDir::Read(t_ / "store/hook/last.json");
    const QJsonObject last =
        QJsonDocument::fromJson(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())))
            .object();
    const QJsonObject command = last.value("commands").toArray()[0].toObject();
    // Apt sent protocol version 3, as the lines ask.
    EXPECT_EQ(command.value("protocol").toInt(), 3);
    EXPECT_EQ(command.value("command_line").toString().toStdString(),
              "/usr/bin/apt-get install -y -q " + deb_);
    const QJsonObject pkg = command.value("packages").toArray()[0].toObject();
    EXPECT_EQ(pkg.value("name").toString(), "tolmi-hook-test");
    EXPECT_EQ(pkg.value("old_version").toString(), "-");
    EXPECT_EQ(pkg.value("new_version").toString(), "1.0");
    ExpectMachineUntouched();
}

// The whole chain: apt, the hook and the real tolmi-cli of this build, watching the tree
// dpkg installs into. The report kept is the package's own file, added.
TEST_F(AptInstallTest, TheRealCommandLineRecordsWhatDpkgInstalled) {
    std::filesystem::remove(t_ / "bin/tolmi-cli");
    std::filesystem::create_symlink(TOLMI_CLI, t_ / "bin/tolmi-cli");
    t_.Dir("root/usr/share/doc");
    t_.File("root/usr/share/doc/old", "old\n");
    t_.File("hook.conf", "[Hook]\nField1=" + root_ + "/usr/share/**/*\n");
    // tolmi-cli's own settings and drive table are the test's, never the machine's.
    const ProcessRun apt =
        Install(TOLMI_APT_HOOK_BIN, {{"TOLMI_DRIVES", t_.File("drives.ini", "[Drives]\nC=fixed " + root_ + "\n")},
                                     {"HOME", t_.Dir("home")},
                                     {"XDG_DATA_HOME", t_ / "home"},
                                     {"WINEPREFIX", t_ / "no-prefix"}});
    ASSERT_EQ(apt.status, 0) << apt.out << apt.err;
    EXPECT_NE(apt.out.find("tolmi: 1 件の変更を記録しました\n"), std::string::npos) << apt.out;
    const std::string bytes = TempDir::Read(t_ / "store/hook/last.json");
    const QJsonObject last =
        QJsonDocument::fromJson(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())))
            .object();
    EXPECT_EQ(last.value("state").toString(), "recorded");
    EXPECT_EQ(last.value("cli_status").toInt(), 1);
    const QJsonArray rows = last.value("report").toObject().value("rows").toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject().value("kind").toString(), "added");
    EXPECT_EQ(rows[0].toObject().value("name").toString(), "tolmi-hook-test/hello");
    EXPECT_EQ(last.value("commands").toArray()[0].toObject().value("packages").toArray()[0]
                  .toObject().value("name").toString(),
              "tolmi-hook-test");
    ExpectMachineUntouched();
}

// A failing, a crashing tolmi-cli, or no hook at all: apt installs and exits 0 all the same.
TEST_F(AptInstallTest, NothingTheHookMeetsFailsTheInstallation) {
    struct Case {
        const char* what;
        const char* fault;
        bool hookPresent;
    };
    for (const Case c :
         {Case{"a failing tolmi-cli", "failing", true}, Case{"a crashing tolmi-cli", "crash", true},
          Case{"the hook removed, its lines left", "", false}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(t_ / "crash");
        for (const char* cmd : {"start", "stop"})
            std::filesystem::remove(t_ / (std::string("status-") + cmd));
        if (std::string(c.fault) == "crash") {
            t_.File("crash");
        } else if (*c.fault) {
            for (const char* cmd : {"start", "stop"})
                t_.File(std::string("status-") + cmd, "18");
        }
        const ProcessRun apt = Install(c.hookPresent ? TOLMI_APT_HOOK_BIN : t_ / "no-such-hook");
        EXPECT_EQ(apt.status, 0) << apt.out << apt.err;
        EXPECT_TRUE(std::filesystem::exists(root_ + "/usr/share/tolmi-hook-test/hello"));
        // The hook ran before and after dpkg (or could not, without a sound).
        if (c.hookPresent) {
            EXPECT_NE(TempDir::Read(t_ / "calls").find("start\n"), std::string::npos);
            EXPECT_NE(apt.out.find("tolmi: "), std::string::npos) << apt.out;
        } else {
            EXPECT_EQ(apt.out.find("tolmi: "), std::string::npos) << apt.out;
            EXPECT_EQ(apt.err.find("no-such-hook"), std::string::npos) << apt.err;
        }
        Purge();
    }
    ExpectMachineUntouched();
}

}  // namespace
}  // namespace tolmi::testing
