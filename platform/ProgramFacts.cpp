#include "platform/ProgramFacts.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Text.h"

namespace tolmi {

namespace {

std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

// mkdir -p; an existing directory is fine.
void MakeDirectories(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return;
        if (slash == std::string::npos) return;
    }
}

}  // namespace

std::string ProgramFacts::HostProgramDirectory(const std::string& executableDir) {
    if (!executableDir.empty() && access(executableDir.c_str(), W_OK) == 0) return executableDir;
    // Only an absolute $XDG_DATA_HOME counts, as the base directory rules say.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base =
        (xdg && xdg[0] == '/') ? std::string(xdg) : HomeDirectory() + "/.local/share";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string dir = base == "/" ? "/tolmi" : base + "/tolmi";
    MakeDirectories(dir);
    return dir;
}

std::string ProgramFacts::ProgramDirectory(const DriveTable& drives, const std::string& hostDir) {
    std::string dos = drives.ToDosPath(hostDir);
    if (dos.empty() || text::LastBackslash(dos) + 1 != dos.size()) dos += '\\';
    return dos;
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
