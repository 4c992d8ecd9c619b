#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ContentHash.h"
#include "platform/SystemJournal.h"
#include "platform/Text.h"
#include "tests/TempDir.h"
#include "tests/cli/CliMachine.h"
#include "tests/cli/CliStep.h"
#include "tests/cli/CliProcess.h"

namespace tolmi {
namespace {

using testing::CliProcess;
using testing::ExpectStepGave;
using testing::OthersCanRunTheCli;
using testing::LocalTime;
using testing::TempDir;

using testing::CliMachine;
using testing::kNew;
using testing::kOld;

std::string Utf8(const std::string& cp932) {
    return text::ToUtf8(cp932);
}

// Every command and status in the order a user meets them, each step on the state the
// steps before it left, on real processes.
TEST(CliCommandsTest, EveryCommandGivesItsStatus) {
    CliMachine m;
    using Step = testing::CliStep;
    const std::vector<Step> steps = {
        {"version", {"--version"}, 0, "tolmi-cli 1.00\n", ""},
        {"help", {"--help"}, 0, "Usage: tolmi-cli", ""},
        {"help in Japanese", {"--help"}, 0, "使い方", ""},
        {"unknown command", {"frobnicate"}, 16, "", "unknown command: frobnicate"},
        {"no command", {}, 16, "", "no command given"},
        {"unknown option", {"stop", "--frob"}, 16, "", "unknown option: --frob"},
        {"option of another command", {"status", "--sysfiles"}, 16, "", "unknown option"},
        {"bad format", {"stop", "--format", "xml"}, 16, "", "not a valid value"},
        {"run without --", {"run", "true"}, 16, "", "put -- before"},
        {"run with nothing after --", {"run", "--"}, 16, "", "no command after --"},
        {"bad settle", {"run", "--settle", "soon", "--", "true"}, 16, "", "not a valid value"},
        {"field that does not parse", {"start", "-p", "c:\\windows\\*.ini;!"}, 16, "",
         "the field does not parse"},
        {"show without last", {"show"}, 16, "", ""},
        {"status without a run", {"status"}, 17, "", "no run is open"},
        {"stop without a run", {"stop"}, 17, "", "no run is open"},
        {"show last without a stopped run", {"show", "last"}, 17, "", "no stopped run"},
        {"ls", {"ls"}, 0, "win.ini\t95/07/14 09:05:07\n", ""},
        {"ls of a tree names each exclude", {"ls", "-p", "c:\\windows\\**\\*.ini;!system.ini"}, 0,
         "system.ini\t除外 / excluded by: パターン: !system.ini\n", ""},
        {"start matching nothing", {"start", "-p", "c:\\windows\\*.none"}, 20, "",
         "no file matches"},
        {"start on the window's first field", {"start"}, 0, "c:\\windows\\*.ini", ""},
        {"second start", {"start"}, 17, "", "a run is open already"},
        {"status of the open run", {"status"}, 0, "cli\tc:\\windows\\*.ini\t", ""},
        {"stop with changes", {"stop"}, 1 | 4, "  更新\twin.ini\t95/07/15 18:30:00\n", "",
         [&m] {
             m.Put("WIN.INI", "[windows]\r\nload=setup.exe\r\n", kNew);
             m.Put("NEW.INI", "n\r\n", kNew);
         }},
        {"stop again", {"stop"}, 17, "", "no run is open"},
        {"show last", {"show", "last"}, 0, "  追加\tnew.ini\t95/07/15 18:30:00\n", ""},
        {"diff of the updated row", {"diff", "win.ini"}, 0, "+load=setup.exe\r\n", ""},
        {"diff of no row", {"diff", "none.ini"}, 1, "", "no row of that name"},
        {"undo of the updated row", {"undo", "win.ini"}, 0, "", ""},
        {"undo of it again", {"undo", "win.ini"}, 1, "", ""},
        {"undo of the whole run", {"undo", "--all"}, 0, "", ""},
        {"undo of the whole run again", {"undo", "--all"}, 1, "", "nothing to do"},
        {"a stop with nothing changed", {"stop"}, 0, "", "",
         [&m] { ASSERT_EQ(m.Cli({"start"}).status, 0); }},
        {"a stop that sees every file go", {"stop"}, 2, "  削除\twin.ini\t", "",
         [&m] {
             ASSERT_EQ(m.Cli({"start"}).status, 0);
             for (const auto& e : std::filesystem::directory_iterator(m.win))
                 std::filesystem::remove(e.path());
         }},
        {"run", {"run", "--format", "json", "--", "/bin/sh", "-c", "exit 3"}, 0,
         "\"command\":{\"argv\":[\"/bin/sh\",\"-c\",\"exit 3\"],\"exit\":3,\"signal\":null}}\n", "",
         [&m] { m.Put("WIN.INI", "x\r\n", kOld); }},
        {"run that adds", {"run", "--", "/bin/sh", "-c", "printf y > \"$0\"/ADD.INI"}, 1, "", "",
         [] {}},
        {"run of a command found along PATH", {"run", "--", "true"}, 0, "", ""},
        {"run of a command found nowhere", {"run", "--", "no-such-command-here"}, 18, "",
         "the command could not be started"},
        {"an owner that is none", {"start", "--owner", "root"}, 16, "", "not a valid value"},
        {"an owner for a stop", {"stop", "--owner", "hook"}, 16, "", "unknown option: --owner"},
        {"start as the hook", {"start", "--owner", "hook"}, 0, "", ""},
        {"status of the hook's run", {"status"}, 0, "パッケージ管理 / hook\tc:\\windows\\*.ini\t", ""},
        {"stop of the hook's run, its process gone", {"stop"}, 0, "", ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.before) step.before();
        std::vector<std::string> args = step.args;
        if (std::string(step.what) == "run that adds") args.push_back(m.win);
        const CliProcess p = m.Cli(args);
        ASSERT_TRUE(p.exited);
        ExpectStepGave(step, p);
        // Standard error is a pipe here: no progress line, whatever the walk took.
        EXPECT_EQ(p.err.find('\r'), std::string::npos);
    }
    EXPECT_EQ(TempDir::Read(m.win + "/ADD.INI"), "y");
    // Nothing was ever written into the window's settings.
    EXPECT_FALSE(std::filesystem::exists(m.ProgramDir() + "/tolmi.ini"));
}

// The undo put the files back as they were at the start, and deleted the added one.
TEST(CliCommandsTest, UndoPutsTheRunBack) {
    CliMachine m;
    ASSERT_EQ(m.Cli({"start"}).status, 0);
    m.Put("WIN.INI", "[windows]\r\nload=setup.exe\r\n", kNew);
    m.Put("NEW.INI", "n\r\n", kNew);
    std::filesystem::remove(m.win + "/SYSTEM.INI");
    ASSERT_EQ(m.Cli({"stop"}).status, 1 | 2 | 4);
    EXPECT_EQ(m.Cli({"undo", "--all"}).status, 0);
    EXPECT_EQ(TempDir::Read(m.win + "/WIN.INI"), "[windows]\r\nload=\r\n");
    EXPECT_EQ(TempDir::Read(m.win + "/SYSTEM.INI"), "[boot]\r\n");
    EXPECT_FALSE(std::filesystem::exists(m.win + "/NEW.INI"));
}

// The three formats of one run: the log format is the log entry's bytes exactly, the text
// format the same lines in UTF-8 with LF, and show last prints each as stop printed it.
TEST(CliCommandsTest, TheThreeFormatsByteForByte) {
    CliMachine m;
    ASSERT_EQ(m.Cli({"start"}).status, 0);
    m.Put("WIN.INI", "[windows]\r\nload=setup.exe\r\n", kNew);
    m.Put("\x95\x5c.INI", "n\r\n", kNew);  // 表.INI, not UTF-8 on the host
    const CliProcess stopped = m.Cli({"stop", "--format", "log", "--log"});
    ASSERT_EQ(stopped.status, 1 | 4) << stopped.err;
    const std::string log = TempDir::Read(m.ProgramDir() + "/TOLMILOG.TXT");
    EXPECT_EQ(stopped.out, log);
    EXPECT_NE(log.find("\r\n"), std::string::npos);
    EXPECT_EQ(m.Cli({"show", "last", "--format", "log"}).out, log);

    std::string text;
    for (char c : Utf8(log))
        if (c != '\r') text += c;
    EXPECT_EQ(m.Cli({"show", "last"}).out, text);
    EXPECT_EQ(m.Cli({"show", "last", "--format", "text"}).out, text);

    const std::string json = m.Cli({"show", "last", "--format", "json"}).out;
    EXPECT_EQ(json.rfind("{\"format\":\"tolmi-report\",\"version\":1,\"field\":\"c:\\\\windows\\\\*.ini\"", 0), 0u) << json;
    EXPECT_NE(json.find("\"host_path_hex\":\""), std::string::npos);
    EXPECT_NE(json.find("{\"kind\":\"updated\",\"name\":\"win.ini\",\"time\":\"95/07/15 18:30:00\""),
              std::string::npos);
    EXPECT_EQ(json.back(), '\n');

    // The kept reports reach the disk after the stop: one cut short (a crash of the machine
    // before they did) fails its key's checksum and is never shown; the report is formed
    // again from the stopped run instead.
    const std::string kept = m.ProgramDir() + "/last-report.log";
    ASSERT_EQ(TempDir::Read(kept), log);
    TempDir::Write(kept, log.substr(0, log.size() / 2));
    EXPECT_EQ(m.Cli({"show", "last", "--format", "log"}).out, log);
}

// A tree of its own below drive C: files at two depths, a log, and a directory to prune.
struct TreeMachine : CliMachine {
    std::string etc = tmp.Dir("c/etc");
    TreeMachine() {
        tmp.Dir("c/etc/a/b");
        tmp.Dir("c/etc/skip");
        for (const char* name : {"x.conf", "a/b/y.conf", "a/z.log", "skip/s.conf"}) {
            TempDir::Write(etc + "/" + name, "old\n");
            TempDir::SetTime(etc + "/" + name, kOld);
        }
    }
    // What an installation does to it: one file updated, two added, one deleted.
    std::string Changes() const {
        return "printf new > '" + etc + "/x.conf' && printf n > '" + etc + "/a/b/new.conf' && " +
               "printf n > '" + etc + "/a/new.log' && rm '" + etc + "/skip/s.conf'";
    }
};

// Every command takes a tree field as the window does: several items, "**", excludes, a
// host path as the package manager's hook gives it. ls names what start watches (the
// built-in excludes included), and stop and run report the same changes of it.
TEST(CliCommandsTest, EveryCommandTakesTheWindowsTreeFields) {
    struct Case {
        const char* what;
        std::string field;  // "@" stands for the tree's host path
        std::vector<std::string> listed;    // ls: each line's start, in order
        std::vector<std::string> excluded;  // ls: the lines of what an exclude took out
        int mask;
        std::vector<std::string> rows;  // the stop's rows, each "kind\tname"
    };
    const std::string etcEx = "除外 / excluded by: ";
    const std::vector<Case> cases = {
        {"the hook's form: a host path, every file below",
         "@/**/*",
         {"a/b/y.conf\t", "a/z.log\t", "skip/s.conf\t", "x.conf\t"},
         {},
         1 | 2 | 4,
         {"追加\ta/b/new.conf", "追加\ta/new.log", "削除\tskip/s.conf", "更新\tx.conf"}},
        {"a drive path with a bare-name exclude and a pruned directory",
         "c:\\etc\\**\\*;!*.log;!skip\\",
         {"a\\b\\y.conf\t", "x.conf\t"},
         {"a\\z.log\t" + etcEx + "パターン: !*.log", "skip\\\t" + etcEx + "パターン: !skip\\"},
         1 | 4,
         {"追加\ta\\b\\new.conf", "更新\tx.conf"}},
        {"two items, the second relative to the first",
         "c:\\etc\\*.conf; a\\**\\*.conf",
         {"a\\b\\y.conf\t", "x.conf\t"},
         {},
         1 | 4,
         {"追加\ta\\b\\new.conf", "更新\tx.conf"}},
    };
    for (const Case& c : cases) {
        for (const char* how : {"start and stop", "run"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + how);
            TreeMachine m;
            std::string field = c.field;
            if (field[0] == '@') field = m.etc + field.substr(1);
            const CliProcess ls = m.Cli({"ls", "-p", field});
            ASSERT_EQ(ls.status, 0) << ls.err;
            std::vector<std::string> lines;
            for (std::size_t at = 0, end; (end = ls.out.find('\n', at)) != std::string::npos; at = end + 1)
                lines.push_back(ls.out.substr(at, end - at));
            ASSERT_EQ(lines.size(), c.listed.size() + c.excluded.size()) << ls.out;
            for (std::size_t i = 0; i < c.listed.size(); ++i)
                EXPECT_EQ(lines[i].rfind(c.listed[i], 0), 0u) << lines[i];
            for (std::size_t i = 0; i < c.excluded.size(); ++i)
                EXPECT_EQ(lines[c.listed.size() + i], c.excluded[i]);

            CliProcess done;
            if (std::string(how) == "run") {
                done = m.Cli({"run", "-p", field, "--", "/bin/sh", "-c", m.Changes()});
            } else {
                const CliProcess start = m.Cli({"start", "-p", field});
                ASSERT_EQ(start.status, 0) << start.err;
                const CliProcess status = m.Cli({"status"});
                EXPECT_NE(status.out.find("\t" + text::ToUtf8(text::Lower(text::FromUtf8(field))) + "\t"),
                          std::string::npos) << status.out;
                ASSERT_EQ(std::system(m.Changes().c_str()), 0);
                done = m.Cli({"stop"});
            }
            EXPECT_EQ(done.status, c.mask) << done.out << done.err;
            for (const std::string& r : c.rows) {
                EXPECT_NE(done.out.find("  " + r + "\t"), std::string::npos) << r << "\n" << done.out;
            }
            EXPECT_EQ(m.Cli({"status"}).status, 17);
        }
    }
}

// A tree's links to files out of it (the alternatives and certificates of /etc lead into
// /usr) are watched as links: a change out there is no change of the tree, a link put to
// another file is; and nothing behind them is copied into the store or read for a diff.
TEST(CliCommandsTest, LinksOutOfTheTreeAreWatchedAsLinks) {
    TreeMachine m;
    const std::string usr = m.tmp.Dir("c/usr");
    const std::string secret = "what lies outside the tree\n";
    for (const char* f : {"one", "two", "moved"}) {
        TempDir::Write(usr + "/" + f, secret);
        TempDir::SetTime(usr + "/" + f, kOld);
    }
    namespace fs = std::filesystem;
    fs::create_symlink("../usr/one", m.etc + "/alt.conf");
    fs::create_symlink(usr + "/moved", m.etc + "/moved.conf");
    fs::create_symlink("x.conf", m.etc + "/in.conf");
    for (const char* link : {"/alt.conf", "/moved.conf"}) {
        const timespec times[2] = {{kOld, 0}, {kOld, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (m.etc + link).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    const std::string field = m.etc + "/**/*";
    ASSERT_EQ(m.Cli({"start", "-p", field}).status, 0);
    // Only the store's own files may hold the outside files' bytes.
    std::size_t copies = 0;
    for (const auto& e : fs::recursive_directory_iterator(m.home)) {
        if (!e.is_regular_file()) continue;
        EXPECT_EQ(TempDir::Read(e.path()).find("lies outside"), std::string::npos) << e.path();
        ++copies;
    }
    EXPECT_GT(copies, 0u);

    // Out of the tree: both targets rewritten; in it: one link put to another file, and
    // the file an inner link leads to updated.
    TempDir::Write(usr + "/one", "changed\n");
    TempDir::SetTime(usr + "/one", kNew);
    TempDir::Write(usr + "/moved", "changed\n");
    TempDir::SetTime(usr + "/moved", kNew);
    fs::remove(m.etc + "/moved.conf");
    fs::create_symlink(usr + "/two", m.etc + "/moved.conf");
    TempDir::Write(m.etc + "/x.conf", "new\n");
    TempDir::SetTime(m.etc + "/x.conf", kNew);
    const CliProcess stopped = m.Cli({"stop"});
    EXPECT_EQ(stopped.status, 4) << stopped.out << stopped.err;
    for (const char* row : {"更新\tmoved.conf\t", "更新\tx.conf\t", "更新\tin.conf\t"})
        EXPECT_NE(stopped.out.find(row), std::string::npos) << row << "\n" << stopped.out;
    EXPECT_EQ(stopped.out.find("alt.conf"), std::string::npos) << stopped.out;

    // The inner link's diff has its file's copy; the outer one's has nothing to show.
    const CliProcess inner = m.Cli({"diff", "in.conf"});
    EXPECT_EQ(inner.status, 0) << inner.err;
    EXPECT_NE(inner.out.find("-old"), std::string::npos) << inner.out << inner.err;
    const CliProcess outer = m.Cli({"diff", "moved.conf"});
    EXPECT_EQ(outer.status, 18) << outer.out;
    EXPECT_EQ(outer.out.find("lies outside"), std::string::npos) << outer.out;
    EXPECT_EQ(outer.out.find("changed"), std::string::npos) << outer.out;
}

// Standard error on a real terminal and on a pipe: the report on standard output is the
// same byte for byte; the pipe gets no progress at all, and whatever the terminal got (a
// walk that took a second) was taken away again before the command ended. The line itself,
// past its second, is TerminalProgressTest's.
TEST(CliCommandsTest, TheProgressLineGoesOnlyToATerminalAndIsTakenAway) {
    TreeMachine m;
    for (int i = 0; i < 2000; ++i) TempDir::Write(m.etc + "/a/f" + std::to_string(i) + ".conf", "x");
    const std::string field = m.etc + "/**/*";
    std::string outs[2];
    for (bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "terminal" : "pipe");
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"ls", "-p", field}, {"start", "-p", field}, {"stop"}}) {
            SCOPED_TRACE(args.front());
            CliProcess p = m.Process(args);
            p.errOnTerminal = terminal;
            p.Run();
            ASSERT_TRUE(p.exited);
            EXPECT_EQ(p.status, 0) << p.err;
            if (args.front() == "ls") outs[terminal ? 0 : 1] = p.out;
            EXPECT_EQ(p.out.find('\033'), std::string::npos);
            if (!terminal) {
                EXPECT_EQ(p.err.find('\r'), std::string::npos) << p.err;
                EXPECT_EQ(p.err.find('\033'), std::string::npos) << p.err;
            } else if (!p.err.empty()) {
                const std::string erase = "\r\033[K";
                ASSERT_GE(p.err.size(), erase.size()) << p.err;
                EXPECT_EQ(p.err.substr(p.err.size() - erase.size()), erase) << p.err;
            }
        }
    }
    EXPECT_EQ(outs[0], outs[1]);
    EXPECT_NE(outs[0].find("a/f1999.conf\t"), std::string::npos);
}

// ls names what a start leaves out by the built-in excludes, as it names the field's own:
// the loader's cache of /etc, read where it is (only read).
TEST(CliCommandsTest, LsNamesTheBuiltInExcludesAsAStartUsesThem) {
    if (!std::filesystem::exists("/etc/ld.so.cache"))
        GTEST_SKIP() << "/etc/ld.so.cache is not there: the built-in exclude has nothing to take out";
    CliMachine m;
    const CliProcess ls = m.Cli({"ls", "-p", "/etc/**/*"});
    ASSERT_EQ(ls.status, 0) << ls.err;
    EXPECT_NE(ls.out.find("\nld.so.cache\t除外 / excluded by: "), std::string::npos);
    EXPECT_EQ(ls.out.find("\nld.so.cache\t" + std::string("\t")), std::string::npos);
    for (char digit = '0'; digit <= '9'; ++digit)
        EXPECT_EQ(ls.out.find(std::string("\nld.so.cache\t") + digit), std::string::npos);
}

// Two starts at once on one store: exactly one opens the run, the other is told 17, every
// time.
TEST(CliCommandsTest, TwoStartsAtOnceOpenOneRun) {
    CliMachine m;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        CliProcess a = m.Process({"start"});
        CliProcess b = m.Process({"start"});
        a.Begin();
        b.Begin();
        a.Finish();
        b.Finish();
        ASSERT_TRUE(a.exited && b.exited);
        EXPECT_EQ((a.status == 0) + (b.status == 0), 1) << a.err << b.err;
        EXPECT_EQ((a.status == 17) + (b.status == 17), 1);
        EXPECT_EQ(m.Cli({"stop"}).status, 0);
    }
}

// A store of a later version is never read or replaced: 19 for every command that uses it.
TEST(CliCommandsTest, AStoreOfAnotherVersionIsLeftAlone) {
    CliMachine m;
    ASSERT_EQ(m.Cli({"start"}).status, 0);
    const std::string manifest = m.ProgramDir() + "/run/manifest";
    std::string text = TempDir::Read(manifest);
    const std::size_t firstLine = text.find('\n');
    std::string body = "TOLMI-RUN 99" + text.substr(firstLine, text.rfind('\n', text.size() - 2) + 1 - firstLine);
    const std::string later = body + "checksum " + ContentHash::ToHex(ContentHash::Of(body)) + "\n";
    TempDir::Write(manifest, later);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"status"}, {"stop"}, {"start"}, {"show", "last"}}) {
        SCOPED_TRACE(args.front());
        const CliProcess p = m.Cli(args);
        EXPECT_EQ(p.status, 19) << p.err;
        EXPECT_NE(p.err.find("another version"), std::string::npos);
    }
    EXPECT_EQ(TempDir::Read(manifest), later);
}

// A disk that fills up during the stop: the stop says so, the run stays open and whole,
// and a later stop on a disk with room reports it.
TEST(CliCommandsTest, AFullDiskDuringTheStopLeavesTheRunOpen) {
    CliMachine m;
    ASSERT_EQ(m.Cli({"start"}).status, 0);
    m.Put("WIN.INI", "[windows]\r\nload=setup.exe\r\n", kNew);
    CliProcess full = m.Process({"stop"});
    full.fileSizeLimit = 64;
    full.Run();
    EXPECT_EQ(full.status, 18) << full.err;
    EXPECT_NE(full.err.find("the run stays open"), std::string::npos) << full.err;
    EXPECT_EQ(m.Cli({"status"}).status, 0);
    const CliProcess again = m.Cli({"stop"});
    EXPECT_EQ(again.status, 4) << again.err;
}

// What the shared logic says of a failure (a field's error, a store that cannot be read or
// written, the host's reason) reaches standard error in Japanese and then in English, as
// the command line's own texts do; a message of its own texts alone is not said twice.
TEST(CliCommandsTest, FailuresOfTheSharedLogicAreSaidInEnglishToo) {
    CliMachine m;
    const std::string notADirectory = m.tmp.File("store-file", "");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> lines;  // in this order on standard error
    };
    const std::vector<Case> cases = {
        {{"ls", "-p", "c:\\windows\\a**b;"},
         16,
         {"パターンが正しくありません / the field does not parse: c:\\windows\\a**b;\n",
          "「**」は \\ と \\ の間にそれだけで書いてください\n",
          "the field does not parse: c:\\windows\\a**b;\n",
          "The search pattern has a bad item: c:\\windows\\a**b\n",
          "write ** alone between two \\\n"}},
        {{"start", "-p", "c:\\nothere\\**\\*"},
         20,
         {"検索するディレクトリがありません: ファイルまたはディレクトリが見つかりません\n",
          "the directory to search is not there: No such file or directory\n",
          "ファイルが見つかりません / no file matches: c:\\nothere\\**\\*\n"}},
        {{"--store", notADirectory, "status"},
         18,
         {"監視の記録を読めません / the run store cannot be read: " + notADirectory + ": ",
          "the run store cannot be read: " + notADirectory + ": The path was not found\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const CliProcess p = m.Cli(c.args);
        EXPECT_EQ(p.status, c.status) << p.err;
        std::size_t at = 0;
        for (const std::string& line : c.lines) {
            const std::size_t found = p.err.find(line, at);
            ASSERT_NE(found, std::string::npos) << line << "\n" << p.err;
            at = found + line.size();
        }
    }
    const CliProcess own = m.Cli({"show", "last"});
    EXPECT_EQ(own.status, 17);
    EXPECT_EQ(own.err, "中止した監視がありません / no stopped run is kept\n");
}

// A store's records are as readable as the store's own directory, never writable by
// others; the copies of the files and the locks stay the owner's, whatever the directory.
TEST(CliCommandsTest, AStoresRecordsAreAsReadableAsItsDirectory) {
    struct Case {
        unsigned store, run, manifest;
    };
    for (const Case c : {Case{0700, 0700, 0600}, Case{0750, 0750, 0640}, Case{0755, 0755, 0644},
                         Case{0777, 0755, 0644}}) {
        SCOPED_TRACE(c.store);
        CliMachine m;
        const std::string store = m.tmp.Dir("store");
        ASSERT_EQ(::chmod(store.c_str(), c.store), 0);
        auto mode = [&](const std::string& rel) {
            struct stat st {};
            return ::lstat((store + rel).c_str(), &st) == 0 ? st.st_mode & 07777u : 0xFFFFu;
        };
        ASSERT_EQ(m.Cli({"--store", store, "start"}).status, 0);
        EXPECT_EQ(mode("/run"), c.run);
        EXPECT_EQ(mode("/run/manifest"), c.manifest);
        EXPECT_EQ(mode("/run/copies"), 0600u);
        ASSERT_EQ(m.Cli({"--store", store, "stop"}).status, 0);
        EXPECT_EQ(mode("/run/manifest"), c.manifest);
        EXPECT_EQ(mode("/owner.lock"), 0600u);
        EXPECT_EQ(mode("/write.lock"), 0600u);
    }
}

// A store that belongs to another user, where permissions hold: it can be read, never
// written, and a start says why with 18.
TEST(CliCommandsTest, AStoreOfAnotherUserIsOnlyRead) {
    CliMachine m;
    const std::string store = m.tmp.Dir("store");
    {
        CliProcess started = m.Process({"--store", store, "start"});
        started.Run();
        ASSERT_EQ(started.status, 0) << started.err;
        ASSERT_EQ(m.Cli({"--store", store, "stop"}).status, 0);
        // A store of its own makes nothing in the user's directory.
        EXPECT_FALSE(std::filesystem::exists(m.ProgramDir()));
    }
    CliProcess start = m.Process({"--store", store, "start"});
    if (::geteuid() == 0 && !OthersCanRunTheCli())
        GTEST_SKIP() << "another user cannot reach tolmi-cli: a directory above the build tree is private";
    if (::geteuid() == 0) {
        // Root's own store, used by another user: the way the package manager's store is.
        const uid_t nobody = 65534;
        for (const auto& e : std::filesystem::recursive_directory_iterator(m.tmp.path()))
            ::chmod(e.path().c_str(), e.is_directory() ? 0755 : 0644);
        ::chmod(m.tmp.path().c_str(), 0755);
        start.user = nobody;
        start.env.push_back({"XDG_DATA_HOME", m.tmp.Dir("nobody")});
        ASSERT_EQ(::chown((m.tmp.path() + "/nobody").c_str(), nobody, nobody), 0);
    } else {
        ::chmod(store.c_str(), 0555);
    }
    start.Run();
    EXPECT_EQ(start.status, 18) << start.err;
    CliProcess shown = m.Process({"--store", store, "show", "last"});
    shown.user = start.user;
    shown.env = start.env;
    shown.Run();
    EXPECT_EQ(shown.status, 0) << shown.err;
    ::chmod(store.c_str(), 0755);
}

// A stop that cannot read the watched directory (permissions that hold): 20, the run stays
// open, and once the directory can be read again the stop reports it.
TEST(CliCommandsTest, AStopThatCannotReadLeavesTheRunOpen) {
    CliMachine m;
    const uid_t user = ::geteuid() == 0 ? 65534 : 0;
    if (user != 0 && !OthersCanRunTheCli())
        GTEST_SKIP() << "another user cannot reach tolmi-cli: a directory above the build tree is private";
    const std::string own = m.tmp.Dir("own");
    auto as = [&](std::vector<std::string> args) {
        CliProcess p = m.Process(std::move(args));
        p.user = user;
        p.env.push_back({"XDG_DATA_HOME", own});
        return p.Run();
    };
    if (user != 0) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(m.tmp.path()))
            ASSERT_EQ(::chown(e.path().c_str(), user, user), 0);
        ASSERT_EQ(::chown(m.tmp.path().c_str(), user, user), 0);
    }
    ASSERT_EQ(as({"start"}).status, 0);
    ::chmod(m.win.c_str(), 0);
    const CliProcess refused = as({"stop"});
    ::chmod(m.win.c_str(), 0755);
    EXPECT_EQ(refused.status, 20) << refused.err;
    EXPECT_NE(refused.err.find("the run stays open"), std::string::npos) << refused.err;
    EXPECT_EQ(as({"status"}).status, 0);
    m.Put("WIN.INI", "[windows]\r\nload=setup.exe\r\n", kNew);
    if (user != 0) {
        ASSERT_EQ(::chown((m.win + "/WIN.INI").c_str(), user, user), 0);
    }
    EXPECT_EQ(as({"stop"}).status, 4);
}

// --journal: one entry for the stop, read back where a journal runs; elsewhere the stop
// says that nothing was sent and reports as ever.
TEST(CliCommandsTest, AStopWithJournalSendsOneEntry) {
    CliMachine m;
    const std::string store = m.tmp.Dir("journal-store");
    ASSERT_EQ(m.Cli({"--store", store, "start"}).status, 0);
    m.Put("WIN.INI", "[windows]\r\nload=setup.exe\r\n", kNew);
    const CliProcess stop = m.Cli({"--store", store, "stop", "--journal"});
    EXPECT_EQ(stop.status, 4) << stop.err;
    if (!SystemJournal::Available()) {
        EXPECT_NE(stop.err.find("nothing was sent to the journal"), std::string::npos) << stop.err;
        GTEST_SKIP() << "no systemd journal runs here: the entry was not sent, and not read back";
    }
    if (::system("command -v journalctl > /dev/null") != 0)
        GTEST_SKIP() << "journalctl is not installed: the entry was not read back";
    std::string entry;
    for (int attempt = 0; attempt < 50 && entry.find("TOLMI_UPDATED") == std::string::npos; ++attempt) {
        FILE* pipe = ::popen((std::string("journalctl -o json --no-pager -n 20 MESSAGE_ID=") +
                              SystemJournal::kMessageId + " 2>/dev/null").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[4096];
        std::string out;
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        ::pclose(pipe);
        if (out.find(store) != std::string::npos) entry = out.substr(out.find(store) > 2000 ? out.find(store) - 2000 : 0);
        if (entry.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_NE(entry.find("\"TOLMI_UPDATED\":\"1\""), std::string::npos) << entry;
    EXPECT_NE(entry.find("\"TOLMI_ADDED\":\"0\""), std::string::npos) << entry;
}

// SIGINT or SIGTERM while a stop reads the disk: the process ends by the signal, and the
// run stays open and whole, to be stopped again.
TEST(CliCommandsTest, ASignalDuringTheWalkLeavesTheRunOpenAndWhole) {
    CliMachine m;
    for (int i = 0; i < 8000; ++i) TempDir::Write(m.win + "/F" + std::to_string(i) + ".INI", "x");
    int landed = 0;
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        m.Put("WIN.INI", "[windows]\r\nload=\r\n", kOld);
        ASSERT_EQ(m.Cli({"start"}).status, 0);
        m.Put("WIN.INI", "[windows]\r\nload=setup.exe\r\n", kNew);
        // Earlier and earlier until the signal lands before the stop is done.
        bool signalled = false;
        for (int delayUs = 20000; delayUs > 0 && !signalled; delayUs /= 2) {
            CliProcess stop = m.Process({"stop"});
            stop.Begin();
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
            ::kill(stop.pid, sig);
            stop.Finish();
            if (stop.exited) {
                // Done before the signal: start again and try earlier.
                ASSERT_EQ(stop.status, 4);
                m.Put("WIN.INI", "[windows]\r\nload=\r\n", kOld);
                ASSERT_EQ(m.Cli({"start"}).status, 0);
                m.Put("WIN.INI", "[windows]\r\nload=setup.exe\r\n", kNew);
                continue;
            }
            EXPECT_EQ(stop.status, sig);
            if (m.Cli({"status"}).status == 17) {
                // The signal came after the stop was recorded, while the process was ending:
                // the run is rightly stopped. Start again and try earlier.
                m.Put("WIN.INI", "[windows]\r\nload=\r\n", kOld);
                ASSERT_EQ(m.Cli({"start"}).status, 0);
                m.Put("WIN.INI", "[windows]\r\nload=setup.exe\r\n", kNew);
                continue;
            }
            signalled = true;
            ++landed;
        }
        ASSERT_TRUE(signalled);
        const CliProcess status = m.Cli({"status"});
        EXPECT_EQ(status.status, 0) << status.err;
        EXPECT_NE(status.out.find("\t8002\n"), std::string::npos) << status.out;
        EXPECT_EQ(m.Cli({"stop"}).status, 4);
    }
    EXPECT_EQ(landed, 2);
}

}  // namespace
}  // namespace tolmi
