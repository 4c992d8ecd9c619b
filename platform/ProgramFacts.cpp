#include "platform/ProgramFacts.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/HostHandles.h"
#include "platform/HostPath.h"
#include "platform/ReplaceFile.h"
#include "platform/Text.h"

namespace tolmi {

namespace {

using hostpath::Child;

constexpr const char* kSettingsName = "tolmi.ini";

bool IsAsciiSettingsName(const char* name) {
    const char* want = kSettingsName;
    for (; *name && *want; ++name, ++want) {
        char c = *name;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *want) return false;
    }
    return *name == '\0' && *want == '\0';
}

// The settings file of a directory: "tolmi.ini", or the same name in other letter case, as
// the program finds it on a case-insensitive disk.
std::optional<std::string> SettingsFileIn(const std::string& dir) {
    struct stat st {};
    std::string exact = Child(dir, kSettingsName);
    if (::lstat(exact.c_str(), &st) == 0) return exact;
    DirHandle d = OpenDir(dir);
    if (!d) return std::nullopt;
    std::optional<std::string> best;
    while (dirent* e = readdir(d.get())) {
        if (IsAsciiSettingsName(e->d_name) && (!best || std::string(e->d_name) < *best))
            best = std::string(e->d_name);
    }
    if (!best) return std::nullopt;
    return Child(dir, *best);
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Copies `from` to `to` unless `to` exists by then: a copy of the program starting at the
// same moment may seed it first, and a settings file once there is the user's own.
void CopyUnlessPresent(const std::string& from, const std::string& to) {
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    std::string content;
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !ReadAll(in.get(), content)) {
        return;
    }
    in.Close();

    ReplaceFile out(to);
    if (!out.opened()) return;
    // The copy is there to be written, whatever the mode of the read-only original.
    if (WriteAll(out.fd(), content.data(), content.size()) &&
        ::fchmod(out.fd(), (st.st_mode & 0666) | 0600) == 0) {
        out.CommitUnlessPresent();
    }
}

}  // namespace

std::string ProgramFacts::ExecutableDirectory() {
    // The link holds the exact bytes of the path, whatever their encoding.
    std::string path(4096, '\0');
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < path.size()) {
            path.resize(static_cast<std::size_t>(n));
            break;
        }
        path.resize(path.size() * 2);
    }
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ProgramFacts::UserDataDirectory() {
    // Written out rather than taken from QStandardPaths, which (in Qt 6.4) gives
    // "//.local/share" without $HOME and takes a relative $XDG_DATA_HOME as it stands; the
    // base directory rules want the account's home and only an absolute $XDG_DATA_HOME.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base =
        (xdg && xdg[0] == '/') ? std::string(xdg) : hostpath::HomeDirectory() + "/.local/share";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base == "/" ? "/tolmi" : base + "/tolmi";
}

std::string ProgramFacts::HostProgramDirectory(const std::string& executableDir) {
    std::optional<std::string> portable;
    if (!executableDir.empty()) portable = SettingsFileIn(executableDir);
    if (portable && !IsRegularFile(*portable)) portable.reset();
    if (portable && ::access(executableDir.c_str(), W_OK) == 0 &&
        ::access(portable->c_str(), W_OK) == 0) {
        return executableDir;
    }

    // A build tree or an installed program without a portable settings file never holds
    // the user's data.
    std::string dir = UserDataDirectory();
    // What it creates is private to the user, as the base directory rules ask.
    hostpath::MakePrivateDirectories(dir);
    if (portable && !SettingsFileIn(dir)) CopyUnlessPresent(*portable, Child(dir, kSettingsName));
    return dir;
}

std::string ProgramFacts::ProgramDirectory(const DriveTable& drives, const std::string& hostDir) {
    // A directory that no drive holds has no DOS form: it is shown as the host path it is,
    // with its own separator, so that its files never read "/opt/tolmi\\win.BAK".
    std::string dos = drives.ToDosPath(hostDir);
    if (!text::EndsInSeparator(dos)) dos += !dos.empty() && dos.front() == '/' ? '/' : '\\';
    return dos;
}

std::string ProgramFacts::BootId() {
    const int fd = ::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n <= 0) return {};
    std::string id(buffer, static_cast<std::size_t>(n));
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
}

std::string ProgramFacts::CommandLineText(const std::vector<std::string>& argsUtf8) {
    std::string line;
    for (std::size_t i = 0; i < argsUtf8.size(); ++i) {
        if (i > 0) line += ' ';
        line += text::FromUtf8(argsUtf8[i]);
    }
    return line;
}

}  // namespace tolmi
