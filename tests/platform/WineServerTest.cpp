#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/HostProgramRunner.h"
#include "platform/HostWineServer.h"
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

// A process holding a POSIX write lock on a file, as a running wineserver holds its lock.
class LockHolder {
  public:
    explicit LockHolder(const std::string& file) {
        int ready[2];
        int release[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0600);
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            const char ok = fd >= 0 && ::fcntl(fd, F_SETLK, &fl) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &ok, 1);
            char c;
            (void)!::read(release[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char ok = 'n';
        locked_ = ::read(ready[0], &ok, 1) == 1 && ok == 'y';
        ::close(ready[0]);
    }
    ~LockHolder() { Release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool locked() const { return locked_; }
    int pid() const { return pid_; }
    void Release() {
        if (release_ >= 0) ::close(release_);
        release_ = -1;
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool locked_ = false;
};

std::string Hex(unsigned long long n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llx", n);
    return buf;
}

// The server directory's name Wine gives a prefix: its device and inode in hex.
std::string ServerName(const std::string& prefix) {
    struct stat st {};
    ::stat(prefix.c_str(), &st);
    return "server-" + Hex(st.st_dev) + "-" + Hex(st.st_ino);
}

std::vector<int> Pids(const std::string& file) {
    std::vector<int> pids;
    std::ifstream in(file);
    for (int pid; in >> pid;) pids.push_back(pid);
    return pids;
}

class WineServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        prefixDir = dir.Dir("prefix");
        tmp = dir.Dir("tmp");
        bin = dir.Dir("bin");
        path.emplace("PATH", bin + ":/usr/bin:/bin");
        tmpdir.emplace("TMPDIR", nullptr);
    }

    // A wineserver stand-in: records its options and WINEPREFIX, then runs `body`.
    void StandInWineServer(const std::string& body) {
        StandInScript(bin + "/wineserver", "echo \"$* $WINEPREFIX\" >> '" + record + "'\n" + body);
    }

    TempDir dir;
    std::string prefixDir;
    std::string tmp;
    std::string bin;
    std::string record = dir / "record.txt";
    std::optional<ScopedEnv> path;
    std::optional<ScopedEnv> tmpdir;
    WinePrefix prefix{dir / "prefix"};
    HostProgramRunner runner;
    HostWineServer server{runner, dir / "tmp"};
};

// The lock of a running wineserver, wherever Wine's rules put its directory.
TEST_F(WineServerTest, ARunningServerIsToldByItsLock) {
    const std::string uid = std::to_string(::getuid());
    const std::string serverName = ServerName(prefixDir);
    const std::string debianTmp = dir.Dir("debian-tmp");
    struct Case {
        std::string what;
        std::string wineserverFile;  // the prefix's file "wineserver"; empty: none
        std::string tmpdirValue;     // $TMPDIR; empty: unset
        std::string lockDir;         // where the lock is held
        bool running;
    };
    const std::vector<Case> cases = {
        {"Wine's own rule", "", "", tmp + "/.wine-" + uid + "/" + serverName, true},
        {"Debian's rule under /tmp", "wine-AbC123", "", tmp + "/wine-AbC123/" + serverName, true},
        {"Debian's rule under $TMPDIR", "wine-AbC123", debianTmp,
         debianTmp + "/wine-AbC123/" + serverName, true},
        {"Debian's name with a line end", "wine-AbC123\n", "", tmp + "/wine-AbC123/" + serverName,
         true},
        {"another uid's directory", "", "",
         tmp + "/.wine-" + std::to_string(::getuid() + 1) + "/" + serverName, false},
        {"another prefix's server", "", "", tmp + "/.wine-" + uid + "/server-1-2", false},
        {"no private name in the prefix", "", "", tmp + "/wine-AbC123/" + serverName, false},
        {"a name that is a path", "../tmp/wine-AbC123", "", tmp + "/wine-AbC123/" + serverName,
         false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(tmp);
        std::filesystem::remove_all(debianTmp);
        std::filesystem::remove(prefixDir + "/wineserver");
        if (!c.wineserverFile.empty()) TempDir::Write(prefixDir + "/wineserver", c.wineserverFile);
        ScopedEnv env("TMPDIR", c.tmpdirValue.empty() ? nullptr : c.tmpdirValue.c_str());
        std::filesystem::create_directories(c.lockDir);

        EXPECT_FALSE(server.IsRunning(prefix)) << c.what << ": before any lock file";
        TempDir::Write(c.lockDir + "/lock", "");
        EXPECT_FALSE(server.IsRunning(prefix)) << c.what << ": a lock file nobody holds";
        LockHolder holder(c.lockDir + "/lock");
        ASSERT_TRUE(holder.locked()) << c.what;
        EXPECT_EQ(server.IsRunning(prefix), c.running) << c.what;
        holder.Release();
        EXPECT_FALSE(server.IsRunning(prefix)) << c.what << ": after the server ended";
    }
    EXPECT_FALSE(server.IsRunning(WinePrefix(dir / "no-such-prefix")));
}

// The wait is given up at the limit or at a stop by killing the waiter and what it started,
// and never the wineserver (a process of its own, outside the waiter's group).
TEST_F(WineServerTest, SettlingGivesUpOnlyTheWaiter) {
    const std::string pids = dir / "waiter-pids";
    StandInWineServer("echo $$ >> '" + pids + "'\nsleep 1000 &\necho $! >> '" + pids + "'\nwait");
    ProgramCommand wineserver;
    wineserver.program = StandInScript(dir / "the-server", "exec sleep 1000");
    ProgramStart running = runner.Start(wineserver);
    ASSERT_TRUE(running.program);

    // The limit leaves the stand-in time to record itself and its child first.
    EXPECT_EQ(server.WaitForEnd(prefix, 1s, nullptr), WineServerWait::TimedOut);

    WaitStopper stopper;
    std::thread button([&] {
        Eventually([&] { return Pids(pids).size() == 4; });
        stopper.Stop();
    });
    EXPECT_EQ(server.WaitForEnd(prefix, kPatience, &stopper), WineServerWait::Stopped);
    button.join();

    const std::vector<int> waiters = Pids(pids);
    ASSERT_EQ(waiters.size(), 4u) << "two waiters, each with its child";
    for (int pid : waiters) EXPECT_TRUE(Eventually([&] { return Ended(pid); })) << pid;
    EXPECT_FALSE(Ended(running.program->processId())) << "the wineserver was killed";
    EXPECT_EQ(TempDir::Read(record), "-w " + prefix.dir() + "\n-w " + prefix.dir() + "\n");
    running.program->Kill();
}

TEST_F(WineServerTest, SettledWhenTheWaiterReturnsAndNoServerHoldsTheLock) {
    StandInWineServer("exit 0");
    EXPECT_EQ(server.WaitForEnd(prefix, kPatience, nullptr), WineServerWait::Ended);
    EXPECT_EQ(TempDir::Read(record), "-w " + prefix.dir() + "\n");

    // A waiter that returns while the server still holds its lock did not wait.
    const std::string lockDir =
        tmp + "/.wine-" + std::to_string(::getuid()) + "/" + ServerName(prefixDir);
    std::filesystem::create_directories(lockDir);
    LockHolder holder(lockDir + "/lock");
    ASSERT_TRUE(holder.locked());
    EXPECT_EQ(server.WaitForEnd(prefix, kPatience, nullptr), WineServerWait::Failed);
}

TEST_F(WineServerTest, EndingTheServer) {
    const std::string lockDir =
        tmp + "/.wine-" + std::to_string(::getuid()) + "/" + ServerName(prefixDir);
    std::filesystem::create_directories(lockDir);

    // -k ends the lock's holder and waits for its end, as the real one ends the server.
    {
        LockHolder holder(lockDir + "/lock");
        ASSERT_TRUE(holder.locked());
        const std::string pid = std::to_string(holder.pid());
        StandInWineServer("kill " + pid + "\nwhile ! grep -q ') Z' /proc/" + pid +
                          "/stat; do sleep 0.01; done");
        EXPECT_EQ(server.End(prefix, kPatience), WineServerEnd::Ended);
        EXPECT_EQ(TempDir::Read(record), "-k " + prefix.dir() + "\n");
        EXPECT_TRUE(Eventually([&] { return !server.IsRunning(prefix); }));
    }
    // A server that does not end is told as such, after a wait for its end.
    {
        std::filesystem::remove(record);
        LockHolder holder(lockDir + "/lock");
        ASSERT_TRUE(holder.locked());
        StandInWineServer("exit 0");
        EXPECT_EQ(server.End(prefix, 2s), WineServerEnd::StillRunning);
        EXPECT_EQ(TempDir::Read(record), "-k " + prefix.dir() + "\n-w " + prefix.dir() + "\n");
        EXPECT_FALSE(Ended(holder.pid())) << "the stand-in's server was killed by someone else";
    }
}

TEST_F(WineServerTest, WithoutWineserverNothingIsClaimed) {
    path.emplace("PATH", bin);
    EXPECT_EQ(server.WaitForEnd(prefix, kPatience, nullptr), WineServerWait::Missing);
    EXPECT_EQ(server.End(prefix, kPatience), WineServerEnd::Missing);
}

}  // namespace
}  // namespace tolmi
