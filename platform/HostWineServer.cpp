/*
 * Tells whether a Wine prefix has a running wineserver by looking at the lock files a server would
 * hold, and waits for or ends that server by running the wineserver program through the
 * ProgramRunner. WaitForEnd and End do not go by that program's exit code: once it is done,
 * IsRunning looks at the locks again and settles the answer. End falls back on WaitForEnd for a
 * server that is slow to go.
 */
#include "platform/HostWineServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStandardPaths>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/HostHandles.h"
#include "platform/HostPath.h"

namespace tolmi {

namespace {

// Lower case, with no prefix or padding: 2049 gives "801".
std::string Hex(unsigned long long n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llx", n);
    return buf;
}

// The private directory's name that Debian's Wine keeps in the prefix's file "wineserver";
// empty when there is none or it is no plain name.
std::string DebianServerRoot(const std::string& prefixDir) {
    const std::string file = hostpath::Child(prefixDir, "wineserver");
    // O_NONBLOCK keeps the open from hanging on a FIFO, and O_NOFOLLOW makes it fail on a symbolic
    // link.
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat st;
    // 255 bytes is the usual Linux limit for one file name, so a larger file cannot hold a usable
    // one.
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 255)
        return {};
    std::string name;
    if (!ReadAll(fd.get(), name)) return {};
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    // The name becomes one part of a path, so it must not lead elsewhere. The length 2 is given so
    // that the NUL belongs to the set searched for.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string("/\0", 2)) != std::string::npos)
        return {};
    return name;
}

// Whether a wineserver holds the lock file: no lock file is no server; a lock file whose
// lock cannot be looked at may be a running server's.
bool LockHeld(const std::string& lock) {
    Fd fd(::open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return errno != ENOENT && errno != ENOTDIR;
    struct flock fl {};
    // A write lock conflicts with read and write locks alike, so asking about one finds either
    // kind. F_GETLK takes no lock; it sets the type to F_UNLCK when nothing stands in the way.
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (::fcntl(fd.get(), F_GETLK, &fl) != 0) return true;
    return fl.l_type != F_UNLCK;
}

ProgramCommand WineServerCommand(const QString& program, const WinePrefix& prefix,
                                 const char* option) {
    ProgramCommand command;
    command.program = program.toStdString();
    command.arguments = {option};
    command.winePrefix = prefix;
    // With a group of its own, a Kill after a timeout also reaches whatever the command started in
    // that group.
    command.ownProcessGroup = true;
    command.outputToStandardError = true;
    return command;
}

}  // namespace

HostWineServer::HostWineServer(ProgramRunner& runner, std::string tmp)
    : runner_(runner), tmp_(std::move(tmp)) {}

bool HostWineServer::IsRunning(const WinePrefix& prefix) const {
    struct stat st;
    // No prefix directory, no server: Wine names its server after the directory.
    if (::stat(prefix.dir().c_str(), &st) != 0) return false;
    // Device 2049 and inode 42 give "server-801-2a".
    const std::string server = "server-" + Hex(static_cast<unsigned long long>(st.st_dev)) + "-" +
                               Hex(static_cast<unsigned long long>(st.st_ino));

    std::vector<std::string> dirs{
        hostpath::Child(hostpath::Child(tmp_, ".wine-" + std::to_string(::getuid())), server)};
    // The Debian directory may lie under $TMPDIR or under `tmp_`, so both are tried; one held lock
    // is enough.
    if (const std::string name = DebianServerRoot(prefix.dir()); !name.empty()) {
        const char* tmpdir = std::getenv("TMPDIR");
        if (tmpdir && *tmpdir)
            dirs.push_back(hostpath::Child(hostpath::Child(tmpdir, name), server));
        dirs.push_back(hostpath::Child(hostpath::Child(tmp_, name), server));
    }
    for (const std::string& dir : dirs) {
        if (LockHeld(hostpath::Child(dir, "lock"))) return true;
    }
    return false;
}

// The option "-w" makes wineserver stay until the prefix's server has ended, so waiting for this
// command is waiting for the server.
WineServerWait HostWineServer::WaitForEnd(const WinePrefix& prefix, std::chrono::milliseconds limit,
                                          const WaitStopper* stopper) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("wineserver"));
    if (program.isEmpty()) return WineServerWait::Missing;
    ProgramStart start = runner_.Start(WineServerCommand(program, prefix, "-w"));
    if (!start.program) return WineServerWait::Failed;
    const ProgramWait wait = start.program->Wait(limit, stopper);
    if (wait.outcome != ProgramWait::Outcome::Ended) {
        // Only the waiting command is killed, not the server. The second Wait has no limit, so the
        // command is collected before this returns.
        start.program->Kill();
        start.program->Wait(std::nullopt, nullptr);
        return wait.outcome == ProgramWait::Outcome::Stopped ? WineServerWait::Stopped
                                                             : WineServerWait::TimedOut;
    }
    return IsRunning(prefix) ? WineServerWait::Failed : WineServerWait::Ended;
}

WineServerEnd HostWineServer::End(const WinePrefix& prefix, std::chrono::milliseconds limit) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("wineserver"));
    if (program.isEmpty()) return WineServerEnd::Missing;
    // The deadline is set before "-k" runs, so both steps share one limit: of 5000 ms, a command
    // that takes 1200 leaves at most 3800 for the wait below.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    ProgramStart start = runner_.Start(WineServerCommand(program, prefix, "-k"));
    if (!start.program) return WineServerEnd::Failed;
    if (start.program->Wait(limit, nullptr).outcome != ProgramWait::Outcome::Ended) {
        start.program->Kill();
        start.program->Wait(std::nullopt, nullptr);
    }
    if (!IsRunning(prefix)) return WineServerEnd::Ended;
    // Told to end, it may still be writing the registry: that is its end coming.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() > 0 && WaitForEnd(prefix, left, nullptr) == WineServerWait::Ended)
        return WineServerEnd::Ended;
    return WineServerEnd::StillRunning;
}

}  // namespace tolmi
