/*
 * Runs shell scripts through HostProgramRunner and checks what the caller sees of them, then
 * checks how a file picked by the user is turned into a ProgramCommand. In the first half a test
 * writes a script into its temporary directory, starts it, and reads the result from the wait,
 * from the files the script leaves or from the process table. A start either holds a program or an
 * error text, so the handle is checked before it is waited on. The second half compares the fields
 * of the command built and runs none of them, under a $PATH that holds one private directory.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ChosenProgramCommand.h"
#include "platform/ErrorText.h"
#include "platform/HostProgramRunner.h"
#include "platform/PlatformTexts.h"
#include "platform/Text.h"
#include "tests/Eventually.h"
#include "tests/ScopedEnv.h"
#include "tests/StandInScript.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

using namespace std::chrono_literals;
using testing::Ended;
using testing::Eventually;
using testing::kPatience;
using testing::ScopedEnv;
using testing::StandInScript;
using testing::TempDir;

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// Gives the process number a script has written to the file, or -1 when none turns up in time,
// which callers must check before they signal it. The shell creates the file before echo fills it,
// so an empty file counts as not yet written.
int ReadPid(const std::string& file) {
    std::optional<int> pid;
    // Each try opens the file afresh, so a file that appears or is filled late is still seen.
    Eventually([&] {
        std::ifstream in(file);
        int n = 0;
        if (in >> n) pid = n;
        return pid.has_value();
    });
    return pid.value_or(-1);
}

// Members go in reverse order, so the runner is destroyed before the directory that holds its
// scripts.
class HostProgramRunnerTest : public ::testing::Test {
  protected:
    // Only the program is set; every other field keeps its default until the test changes it.
    // Loops reuse one script name, so each round waits for its program to end before the next
    // round writes the file again.
    ProgramCommand Script(const std::string& name, const std::string& body) {
        ProgramCommand c;
        c.program = StandInScript(dir / name, body);
        return c;
    }

    TempDir dir;
    HostProgramRunner runner;
};

TEST_F(HostProgramRunnerTest, TheEndIsTheExitStatusOrTheSignal) {
    struct Case {
        std::string body;
        ProgramEnd end;
    };
    // In a script $$ is the shell's own number, so the last two kill the program itself. Their end
    // must stay apart from an exit status: SIGTERM is reported as a signal, not as the 143 (128 +
    // 15) a shell would show.
    const std::vector<Case> cases = {
        {"exit 0", {ProgramEnd::Kind::Exited, 0}},
        {"exit 3", {ProgramEnd::Kind::Exited, 3}},
        {"exit 255", {ProgramEnd::Kind::Exited, 255}},
        {"kill -TERM $$", {ProgramEnd::Kind::Signalled, SIGTERM}},
        {"kill -KILL $$", {ProgramEnd::Kind::Signalled, SIGKILL}},
    };
    for (const auto& c : cases) {
        ProgramStart start = runner.Start(Script("end.sh", c.body));
        ASSERT_TRUE(start.program) << text::ToUtf8(start.error);
        ProgramWait wait = start.program->Wait(kPatience, nullptr);
        EXPECT_EQ(wait.outcome, ProgramWait::Outcome::Ended) << c.body;
        EXPECT_EQ(wait.end, c.end) << c.body;
        // The end is kept: a second wait tells it again at once.
        wait = start.program->Wait(0ms, nullptr);
        EXPECT_EQ(wait.outcome, ProgramWait::Outcome::Ended) << c.body;
        EXPECT_EQ(wait.end, c.end) << c.body;
    }
}

TEST_F(HostProgramRunnerTest, ArgumentsEnvironmentAndDirectoryArriveAsGiven) {
    // This value is inherited, so the case without a prefix can show that the runner leaves the
    // variable as it found it.
    ScopedEnv old("WINEPREFIX", "/somewhere/else");
    const std::string out = dir / "out.txt";
    // The script writes one argument per line, then the prefix and the directory it runs in. The
    // first redirection empties the file, so nothing stays from the round before.
    const std::string body = "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out +
                             "'\nprintf '%s\\n' \"$WINEPREFIX\" \"$(pwd)\" >> '" + out + "'";
    // Each of these would change if a shell parsed it again: the space would split, $(touch x)
    // would leave a file x in the working directory, the separators would cut the command, the
    // quotes would vanish and the empty argument would be lost.
    const std::vector<std::string> args = {"two words", "$(touch x)", "a;b|c&",
                                           "\"q\"",     "",           "\xE8\xA1\xA8"};
    std::string expectedArgs;
    for (const std::string& a : args) expectedArgs += a + "\n";

    struct Case {
        std::optional<WinePrefix> prefix;
        std::string workingDirectory;
        std::string expectedPrefix;
        std::string expectedDirectory;
    };
    const std::vector<Case> cases = {
        {WinePrefix(dir / "prefix"), dir.Dir("work"), dir / "prefix", dir / "work"},
        {std::nullopt, dir.Dir("work2"), "/somewhere/else", dir / "work2"},
    };
    for (const auto& c : cases) {
        ProgramCommand command = Script("args.sh", body);
        command.arguments = args;
        command.winePrefix = c.prefix;
        command.workingDirectory = c.workingDirectory;
        ProgramStart start = runner.Start(command);
        ASSERT_TRUE(start.program) << text::ToUtf8(start.error);
        EXPECT_EQ(start.program->Wait(kPatience, nullptr).end, ProgramEnd{});
        EXPECT_EQ(TempDir::Read(out),
                  expectedArgs + c.expectedPrefix + "\n" + c.expectedDirectory + "\n");
        EXPECT_FALSE(Exists(c.workingDirectory + "/x")) << "a shell ran an argument";
    }
}

// A signal this process ignores or blocks is the program's to receive as usual.
TEST_F(HostProgramRunnerTest, SignalsStartAtTheirDefaults) {
    // An ignored signal and a blocked one both survive exec. Unless the runner resets them, the
    // scripts outlive their own kill and end with exit status 0.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction oldUsr1 {};
    ::sigaction(SIGUSR1, &ignore, &oldUsr1);
    sigset_t block, oldMask;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR2);
    ::pthread_sigmask(SIG_BLOCK, &block, &oldMask);

    // Both programs must start while the changed signal state is in force; the waiting can come
    // after it is restored.
    ProgramStart ignored = runner.Start(Script("usr1.sh", "kill -USR1 $$\nexit 0"));
    ProgramStart blocked = runner.Start(Script("usr2.sh", "kill -USR2 $$\nexit 0"));

    ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    ::sigaction(SIGUSR1, &oldUsr1, nullptr);
    // Checked only after the old state is back, because a failing ASSERT leaves the test at once
    // and would pass the changed signals on to later tests.
    ASSERT_TRUE(ignored.program && blocked.program);
    EXPECT_EQ(ignored.program->Wait(kPatience, nullptr).end,
              (ProgramEnd{ProgramEnd::Kind::Signalled, SIGUSR1}));
    EXPECT_EQ(blocked.program->Wait(kPatience, nullptr).end,
              (ProgramEnd{ProgramEnd::Kind::Signalled, SIGUSR2}));
}

TEST_F(HostProgramRunnerTest, StandardInputIsEmptyAndOutputCanGoToStandardError) {
    const std::string got = dir / "stdin.txt";
    // With an empty input cat ends at once; with an input that stays open it would hold the script
    // until the wait runs out.
    ProgramCommand command =
        Script("io.sh", "cat > '" + got + "'\necho to-output\necho to-error >&2");
    command.outputToStandardError = true;

    const std::string errFile = dir / "stderr.txt";
    // Keeps the real standard error so that it can be put back after the program has run.
    const int saved = ::dup(STDERR_FILENO);
    // Closed on exec, but the copy dup2 makes at descriptor 2 is not, so the program gets the file
    // as its standard error.
    const int file = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    ::dup2(file, STDERR_FILENO);
    ProgramStart start = runner.Start(command);
    // Stays at its default when the start fails, so that standard error is restored before any
    // assertion can leave the test.
    ProgramWait wait;
    if (start.program) wait = start.program->Wait(kPatience, nullptr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(file);

    ASSERT_TRUE(start.program) << text::ToUtf8(start.error);
    EXPECT_EQ(wait.outcome, ProgramWait::Outcome::Ended);
    EXPECT_EQ(TempDir::Read(got), "");
    // The two lines follow each other without overwriting, as both streams write through one open
    // file and share its position.
    EXPECT_EQ(TempDir::Read(errFile), "to-output\nto-error\n");
}

// Neither a limit nor a stop ends the program: it runs on, and can be waited for again.
TEST_F(HostProgramRunnerTest, ALimitOrAStopOnlyEndsTheWaiting) {
    // The script looks for this file every 20 ms, so the test decides when the program may end.
    const std::string go = dir / "go";
    const std::string done = dir / "done";
    ProgramCommand command =
        Script("waits.sh", "while [ ! -e '" + go + "' ]; do sleep 0.02; done\necho done > '" +
                               done + "'\nexit 4");
    ProgramStart start = runner.Start(command);
    ASSERT_TRUE(start.program) << text::ToUtf8(start.error);

    // The go file does not exist yet, so this wait can only run into its limit.
    EXPECT_EQ(start.program->Wait(50ms, nullptr).outcome, ProgramWait::Outcome::TimedOut);
    EXPECT_FALSE(Ended(start.program->processId()));

    WaitStopper stopper;
    std::thread button([&] {
        std::this_thread::sleep_for(50ms);
        stopper.Stop();
    });
    // An EXPECT, since leaving the test here would destroy a thread not yet joined, which
    // terminates the process.
    EXPECT_EQ(start.program->Wait(kPatience, &stopper).outcome, ProgramWait::Outcome::Stopped);
    button.join();
    EXPECT_FALSE(Ended(start.program->processId()));
    // A stopper once stopped stays so.
    EXPECT_EQ(start.program->Wait(kPatience, &stopper).outcome, ProgramWait::Outcome::Stopped);

    TempDir::Write(go, "");
    // Waits without the stopper, which would end this wait too.
    ProgramWait wait = start.program->Wait(kPatience, nullptr);
    EXPECT_EQ(wait.outcome, ProgramWait::Outcome::Ended);
    EXPECT_EQ(wait.end, (ProgramEnd{ProgramEnd::Kind::Exited, 4}));
    EXPECT_EQ(TempDir::Read(done), "done\n");
}

TEST_F(HostProgramRunnerTest, AProgramLetGoRunsOnAndIsReaped) {
    const std::string go = dir / "go";
    const std::string done = dir / "done";
    int pid = -1;
    {
        ProgramStart start = runner.Start(
            Script("waits.sh",
                   "while [ ! -e '" + go + "' ]; do sleep 0.02; done\necho done > '" + done + "'"));
        ASSERT_TRUE(start.program) << text::ToUtf8(start.error);
        // Copied out because the handle goes at the end of this block, while the checks below
        // still need the number.
        pid = start.program->processId();
    }
    EXPECT_FALSE(Ended(pid)) << "letting go of the handle ended the program";
    // Written only after the handle is gone, so the done file proves that the program worked on
    // without it.
    TempDir::Write(go, "");
    EXPECT_TRUE(Eventually([&] { return Exists(done); }));
    // Gone from the process table, not a zombie: someone collected its end.
    EXPECT_TRUE(Eventually([&] { return !Exists("/proc/" + std::to_string(pid)); }));
}

// Kill lands on the program, and on what it started only when it has a group of its own.
TEST_F(HostProgramRunnerTest, KillEndsTheProgramAndItsOwnGroup) {
    for (bool ownGroup : {true, false}) {
        // Named child-1 and child-0, so the second round cannot read the number left by the first.
        const std::string childFile = dir / ("child-" + std::to_string(ownGroup));
        // The sleep is the child whose fate is checked; the final wait keeps the parent alive
        // until it is killed.
        ProgramCommand command =
            Script("parent.sh", "sleep 1000 &\necho $! > '" + childFile + "'\nwait");
        command.ownProcessGroup = ownGroup;
        ProgramStart start = runner.Start(command);
        ASSERT_TRUE(start.program) << text::ToUtf8(start.error);
        // Read before the kill, which could otherwise end the shell before it has written the
        // number.
        const int child = ReadPid(childFile);
        ASSERT_GT(child, 0);

        start.program->Kill();
        EXPECT_EQ(start.program->Wait(kPatience, nullptr).end,
                  (ProgramEnd{ProgramEnd::Kind::Signalled, SIGKILL}));
        if (ownGroup) {
            // The child is not this process's own, so its end cannot be waited for and is polled
            // instead.
            EXPECT_TRUE(Eventually([&] { return Ended(child); })) << "the group's child runs on";
        } else {
            // The sleep is then killed by hand, or it would outlast the test by many minutes.
            EXPECT_FALSE(Ended(child)) << "a process outside the program was killed";
            ::kill(child, SIGKILL);
        }
    }
}

TEST_F(HostProgramRunnerTest, ProgramsThatCannotStartSayWhy) {
    const std::string notes = dir.File("notes.txt", "not a program");
    struct Case {
        std::string program;
        int err;
    };
    // A missing file gives ENOENT; a file without execute permission and a directory both give
    // EACCES.
    const std::vector<Case> cases = {
        {dir / "missing", ENOENT},
        {notes, EACCES},
        {dir.Dir("folder"), EACCES},
    };
    for (const auto& c : cases) {
        ProgramCommand command;
        command.program = c.program;
        ProgramStart start = runner.Start(command);
        EXPECT_FALSE(start.program) << c.program;
        EXPECT_EQ(start.error,
                  text::FromUtf8(c.program) + PT().launchFailed + "\n" + ErrorText(c.err));
    }
    // The script itself could run, so only the working directory can make this start fail.
    ProgramCommand inMissingDirectory = Script("ok.sh", "exit 0");
    inMissingDirectory.workingDirectory = dir / "no-such-dir";
    EXPECT_FALSE(runner.Start(inMissingDirectory).program);
    // With no program there is no path to name, so the message stands alone.
    EXPECT_EQ(runner.Start(ProgramCommand{}).error, PT().launchNoCommand);
}

// The file the user chose becomes the command: Windows files through Wine (a stand-in on
// $PATH, whatever the machine has), anything else as it is.
class ChosenProgramCommandTest : public ::testing::Test {
  protected:
    // $PATH holds nothing but this directory, empty until a test puts a wine into it, so a Wine
    // installed on the machine is not found.
    void SetUp() override {
        bin = dir.Dir("bin");
        path.emplace("PATH", bin);
    }
    TempDir dir;
    std::string bin;
    // Optional because its value is known only once SetUp has made the directory. Declared last,
    // it restores $PATH before the directory is removed.
    std::optional<ScopedEnv> path;
};

TEST_F(ChosenProgramCommandTest, EachKindOfFileGetsItsCommand) {
    const std::string wine = StandInScript(bin + "/wine", "exit 0");
    // Capitals here and mixed case in the next name must not keep the kind of file from being
    // recognised.
    const std::string setup = dir.File("cd/SETUP.EXE", "MZ");
    const std::string msi = dir.File("cd/Package.Msi", "msi");
    const std::string script = StandInScript(dir / "cd/install.sh", "exit 0");
    const WinePrefix prefix(dir / "prefix");
    // The Windows rules split what the user typed; 表 ends in a 0x5C byte that escapes nothing.
    const std::string typed = "/S \"/D=C:\\Program Files\\\x95\x5C\" $(x)";
    // The quotes are gone, the space inside them is kept, and the CP932 bytes 95 5C have become
    // UTF-8 E8 A1 A8. Taken for a backslash, 5C would escape the closing quote and draw $(x) into
    // the second word.
    const std::vector<std::string> words = {"/S", "/D=C:\\Program Files\\\xE8\xA1\xA8", "$(x)"};

    struct Case {
        std::string file;
        std::string program;
        std::vector<std::string> before;  // the arguments before the typed ones
    };
    const std::vector<Case> cases = {
        {setup, wine, {setup}},
        {msi, wine, {"msiexec", "/i", msi}},
        {script, script, {}},
    };
    for (const auto& c : cases) {
        ChosenProgramCommand chosen = CommandForChosenFile(c.file, typed, prefix);
        ASSERT_TRUE(chosen.command) << c.file << ": " << text::ToUtf8(chosen.error);
        EXPECT_EQ(chosen.command->program, c.program);
        std::vector<std::string> expected = c.before;
        expected.insert(expected.end(), words.begin(), words.end());
        EXPECT_EQ(chosen.command->arguments, expected) << c.file;
        EXPECT_EQ(chosen.command->workingDirectory, dir / "cd");
        EXPECT_EQ(chosen.command->winePrefix, prefix);

        // Empty text adds no argument at all, not even an empty one, and no prefix is made up when
        // none is given.
        chosen = CommandForChosenFile(c.file, "", std::nullopt);
        ASSERT_TRUE(chosen.command);
        EXPECT_EQ(chosen.command->arguments, c.before);
        EXPECT_FALSE(chosen.command->winePrefix);
    }

    // A file named relative to the current directory runs by its absolute path.
    const std::filesystem::path oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(dir / "cd");
    ChosenProgramCommand relative = CommandForChosenFile("install.sh", "", std::nullopt);
    // The current directory belongs to the whole process, so it goes back before an assertion can
    // leave the test.
    std::filesystem::current_path(oldCwd);
    ASSERT_TRUE(relative.command);
    // Compared in canonical form, since the current directory is reported with symbolic links
    // resolved and the temporary path may contain some.
    EXPECT_EQ(relative.command->program, std::filesystem::canonical(script).string());
}

TEST_F(ChosenProgramCommandTest, FilesThatCannotRunAreRefused) {
    // Wine is present, so none of these refusals can come from its absence.
    StandInScript(bin + "/wine", "exit 0");
    const std::string notes = dir.File("notes.txt", "text");
    const std::string folder = dir.Dir("folder.exe");
    struct Case {
        std::string file;
        std::string why;
    };
    // A directory is refused even when its name ends in .exe, and a missing file is reported as
    // not found whatever its ending.
    const std::vector<Case> cases = {
        {notes, PT().launchNotExecutable},
        {folder, PT().launchNotExecutable},
        {dir / "missing.exe", PT().launchNotFound},
        {dir / "missing.sh", PT().launchNotFound},
    };
    for (const auto& c : cases) {
        ChosenProgramCommand chosen = CommandForChosenFile(c.file, "", std::nullopt);
        EXPECT_FALSE(chosen.command) << c.file;
        EXPECT_EQ(chosen.error, text::FromUtf8(c.file) + c.why) << text::ToUtf8(chosen.error);
    }
    EXPECT_EQ(CommandForChosenFile("", "", std::nullopt).error, PT().launchNoCommand);
}

TEST_F(ChosenProgramCommandTest, WithoutWineWindowsFilesAreRefused) {
    const std::string setup = dir.File("setup.exe", "MZ");
    const std::string msi = dir.File("setup.msi", "msi");
    const std::string script = StandInScript(dir / "install.sh", "exit 0");
    EXPECT_EQ(CommandForChosenFile(setup, "", std::nullopt).error,
              text::FromUtf8(setup) + "\n" + PT().launchNoWine);
    EXPECT_EQ(CommandForChosenFile(msi, "", std::nullopt).error,
              text::FromUtf8(msi) + "\n" + PT().launchNoWineForMsi);
    EXPECT_TRUE(CommandForChosenFile(script, "", std::nullopt).command);
}

}  // namespace
}  // namespace tolmi
