#include "platform/DriveTable.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/HostHandles.h"
#include "platform/HostPath.h"
#include "platform/PlatformTexts.h"
#include "platform/Text.h"

namespace tolmi {

namespace {

int LetterIndex(char letter) {
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    return -1;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string WithoutTrailingSlashes(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// The home directory without a trailing slash; the root as "", so that "~/x" joins to "/x".
std::string HomeDirectory() {
    const std::string home = WithoutTrailingSlashes(hostpath::HomeDirectory());
    return home == "/" ? std::string() : home;
}

std::optional<DriveType> TypeFromWord(std::string_view word) {
    static constexpr std::pair<std::string_view, DriveType> kTypes[] = {
        {"fixed", DriveType::Fixed},     {"removable", DriveType::Removable},
        {"remote", DriveType::Remote},   {"cdrom", DriveType::Cdrom},
        {"ramdisk", DriveType::Ramdisk},
    };
    for (const auto& [name, type] : kTypes) {
        if (EqualsIgnoringCase(word, name)) return type;
    }
    return std::nullopt;
}

// The table's complaints, in UTF-8 like the rest of the problem text; the user reads them
// in a Japanese box.
std::string Said(const std::string& cp932) {
    return text::ToUtf8(cp932);
}

void Note(std::string* problem, const std::string& file, std::size_t line,
          const std::string& what) {
    if (!problem) return;
    if (!problem->empty()) *problem += '\n';
    *problem += file + " " + std::to_string(line) + Said(PT().drivesLine) + what;
}

std::string Canonical(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

}  // namespace

DriveTable::DriveTable() : windowsDirectory_("C:\\WINDOWS") {}

DriveTable DriveTable::BuiltIn() {
    DriveTable t;
    t.Set('C', DriveType::Fixed, "/");
    return t;
}

DriveTable DriveTable::FromEnvironment(std::string* problem) {
    const char* file = std::getenv("TOLMI_DRIVES");
    if (file && *file) {
        std::optional<DriveTable> t = FromFile(file, problem);
        if (t) return *t;
        // The named file cannot be read: the problem says so, and the program still gets
        // a usable table from the other sources rather than no drives at all.
    }
    const char* prefix = std::getenv("WINEPREFIX");
    std::string prefixDir = (prefix && *prefix) ? std::string(prefix) : HomeDirectory() + "/.wine";
    if (!prefixDir.empty()) {
        std::optional<DriveTable> t = FromWinePrefix(prefixDir);
        if (t) return *t;
    }
    return BuiltIn();
}

std::optional<DriveTable> DriveTable::FromFile(const std::string& hostFile, std::string* problem) {
    // Read without streams: a directory in the file's place made a stream throw, and a FIFO
    // would make it wait for ever. Only an ordinary file is a drive table.
    std::string content;
    Fd fd(::open(hostFile.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st;
    const bool readable = fd.get() >= 0 && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) &&
                          ReadAll(fd.get(), content);
    if (!readable) {
        if (problem) {
            if (!problem->empty()) *problem += '\n';
            *problem += hostFile + Said(PT().drivesCannotRead);
        }
        return std::nullopt;
    }
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) content.erase(0, 3);

    DriveTable t;
    enum class Section { None, Drives, Windows, Other } section = Section::None;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string_view line = Trim(std::string_view(content).substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;

        if (line.front() == '[') {
            std::size_t close = line.find(']');
            if (close == std::string_view::npos) {
                Note(problem, hostFile, lineNumber, Said(PT().drivesNoCloseBracket));
                section = Section::Other;
                continue;
            }
            std::string_view name = Trim(line.substr(1, close - 1));
            section = EqualsIgnoringCase(name, "Drives")    ? Section::Drives
                      : EqualsIgnoringCase(name, "Windows") ? Section::Windows
                                                            : Section::Other;
            continue;
        }

        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            if (section == Section::Drives || section == Section::Windows)
                Note(problem, hostFile, lineNumber, Said(PT().drivesNoEquals));
            continue;
        }
        std::string_view key = Trim(line.substr(0, eq));
        std::string_view value = Trim(line.substr(eq + 1));
        // The host would end a directory at a NUL byte, and the drive would silently point
        // somewhere else.
        if ((section == Section::Drives || section == Section::Windows) &&
            line.find('\0') != std::string_view::npos) {
            Note(problem, hostFile, lineNumber, Said(PT().drivesNulByte));
            continue;
        }

        if (section == Section::Windows) {
            if (EqualsIgnoringCase(key, "Directory")) {
                // The file is UTF-8 text like every host file; the program holds the
                // Windows directory as CP932, as any DOS path.
                if (value.empty()) {
                    Note(problem, hostFile, lineNumber, Said(PT().drivesEmptyWindowsDirectory));
                } else {
                    bool exact = true;
                    t.windowsDirectory_ = text::FromUtf8(value, &exact);
                    if (!exact)
                        Note(problem, hostFile, lineNumber,
                             Said(PT().drivesWindowsDirectoryNotCp932));
                }
            }
            continue;
        }
        if (section != Section::Drives) continue;

        // "C" or "C:".
        if (key.size() == 2 && key[1] == ':') key.remove_suffix(1);
        int index = key.size() == 1 ? LetterIndex(key.front()) : -1;
        if (index < 0) {
            Note(problem, hostFile, lineNumber,
                 Said(PT().drivesNotADriveLetter) + std::string(key));
            continue;
        }
        std::size_t blank = value.find_first_of(" \t");
        std::string_view typeWord = value.substr(0, blank);
        std::string_view dir =
            blank == std::string_view::npos ? std::string_view() : Trim(value.substr(blank));
        if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"')
            dir = dir.substr(1, dir.size() - 2);
        std::optional<DriveType> type = TypeFromWord(typeWord);
        if (!type) {
            Note(problem, hostFile, lineNumber,
                 Said(PT().drivesUnknownType) + std::string(typeWord));
            continue;
        }
        std::string hostDir(dir);
        if (hostDir == "~" || hostDir.compare(0, 2, "~/") == 0)
            hostDir = HomeDirectory() + hostDir.substr(1);
        if (hostDir.empty() || hostDir.front() != '/') {
            Note(problem, hostFile, lineNumber, Said(PT().drivesNotAbsolute));
            continue;
        }
        t.Set(static_cast<char>('A' + index), *type, hostDir);
    }
    return t;
}

std::optional<DriveTable> DriveTable::FromWinePrefix(const std::string& prefixDir) {
    std::string devices = prefixDir + "/dosdevices";
    DirHandle dir = OpenDir(devices);
    if (!dir) return std::nullopt;
    DriveTable t;
    bool any = false;
    while (dirent* e = readdir(dir.get())) {
        std::string_view name = e->d_name;
        if (name.size() != 2 || name[1] != ':' || LetterIndex(name[0]) < 0) continue;
        std::string link = devices + "/" + std::string(name);
        struct stat st;
        if (lstat(link.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) continue;
        // The canonical target lets host paths be mapped back to the drive; a link whose
        // target is missing is a drive that is not ready, reached through the link.
        std::string target = Canonical(link);
        t.Set(name[0], DriveType::Fixed, target.empty() ? link : target);
        any = true;
    }
    if (!any) return std::nullopt;
    t.SetWindowsDirectory("C:\\windows");
    t.winePrefix_.emplace(prefixDir);
    return t;
}

void DriveTable::Set(char letter, DriveType type, std::string hostDir) {
    int index = LetterIndex(letter);
    if (index < 0) return;
    if (type == DriveType::Missing || type == DriveType::Unknown) {
        drives_[static_cast<std::size_t>(index)] = Drive{};
        return;
    }
    drives_[static_cast<std::size_t>(index)] =
        Drive{type, WithoutTrailingSlashes(std::move(hostDir))};
}

void DriveTable::SetWindowsDirectory(std::string dosPath) {
    windowsDirectory_ = std::move(dosPath);
}

int DriveTable::GetDriveType(int driveNumber) const {
    if (driveNumber < 0 || driveNumber >= static_cast<int>(drives_.size()))
        return static_cast<int>(DriveType::Missing);
    DriveType type = drives_[static_cast<std::size_t>(driveNumber)].type;
    // A: and B: are the floppy letters every DOS machine has, disk or no disk. Were they
    // missing, anything that walks the drives in letter order (the boot-drive search)
    // would stop before C: on a table that maps only C:.
    if (type == DriveType::Missing && driveNumber < 2) type = DriveType::Removable;
    return static_cast<int>(type);
}

const Drive* DriveTable::Find(char letter) const {
    int index = LetterIndex(letter);
    if (index < 0) return nullptr;
    const Drive& d = drives_[static_cast<std::size_t>(index)];
    return d.type == DriveType::Missing ? nullptr : &d;
}

std::string DriveTable::GetWindowsDirectory(std::size_t room) const {
    return text::CutToBytes(windowsDirectory_, room);
}

std::string DriveTable::ToDosPath(const std::string& hostPath) const {
    // Lexically tidy the path first: no doubled or trailing slashes.
    std::string path;
    path.reserve(hostPath.size());
    for (char c : hostPath) {
        if (c == '/' && !path.empty() && path.back() == '/') continue;
        path += c;
    }
    path = WithoutTrailingSlashes(std::move(path));

    // The drive whose directory holds the path, the longest such; the lower letter on a tie.
    auto holder = [&](bool canonical, std::string& dirOut) -> int {
        int found = -1;
        for (std::size_t i = 0; i < drives_.size(); ++i) {
            const Drive& d = drives_[i];
            if (d.type == DriveType::Missing || d.hostDir.empty()) continue;
            std::string dir = canonical ? Canonical(d.hostDir) : d.hostDir;
            if (dir.empty() || !hostpath::Holds(dir, path)) continue;
            if (found < 0 || (dir != "/" && (dirOut == "/" || dir.size() > dirOut.size()))) {
                found = static_cast<int>(i);
                dirOut = dir;
            }
        }
        return found;
    };
    std::string dir;
    int index = holder(false, dir);
    // The table may name a drive through a link; try its real place when the path is not
    // under any drive as written.
    if (index < 0 && !path.empty() && path.front() == '/') index = holder(true, dir);
    if (index < 0) return text::FromUtf8(path);

    std::string rest =
        dir == "/" ? path.substr(1) : path.substr(std::min(path.size(), dir.size() + 1));
    for (char& c : rest) {
        if (c == '/') c = '\\';
    }
    std::string dos;
    dos += static_cast<char>('A' + index);
    dos += ":\\";
    dos += text::FromUtf8(rest);
    return dos;
}

}  // namespace tolmi
