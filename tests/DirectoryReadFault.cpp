#include "tests/DirectoryReadFault.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string armedPath;   // empty: unarmed
DIR* failing = nullptr;  // the stream of that directory, once opened
int remaining = 0;       // entries still to return before the failure
int failure = 0;
std::vector<std::string> toRemove;  // empty: the armed read fails rather than removes

template <typename F>
F Real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace tolmi::testing {

void FailDirectoryReadAfter(const std::string& hostPath, int entries, int error) {
    armedPath = hostPath;
    failing = nullptr;
    remaining = entries;
    failure = error;
    toRemove.clear();
}

void StopFailingDirectoryReads() {
    armedPath.clear();
    failing = nullptr;
    toRemove.clear();
}

void RemoveFilesWhileReading(const std::string& hostPath, int entries,
                             std::vector<std::string> paths) {
    FailDirectoryReadAfter(hostPath, entries, 0);
    toRemove = std::move(paths);
}

}  // namespace tolmi::testing

// These take the place of the C library's functions for the whole test program.
extern "C" DIR* opendir(const char* name) {
    static auto real = Real<DIR* (*)(const char*)>("opendir");
    DIR* dir = real(name);
    if (dir && !armedPath.empty() && !failing && armedPath == name) failing = dir;
    return dir;
}

// A directory opened by descriptor (as a walk that must not follow links opens it) is
// known by the path the descriptor has.
extern "C" DIR* fdopendir(int fd) {
    static auto real = Real<DIR* (*)(int)>("fdopendir");
    DIR* dir = real(fd);
    if (dir && !armedPath.empty() && !failing) {
        char link[64];
        char target[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(link, target, sizeof target - 1);
        if (n > 0 && armedPath == std::string(target, static_cast<std::size_t>(n))) failing = dir;
    }
    return dir;
}

extern "C" dirent* readdir(DIR* dir) {
    static auto real = Real<dirent* (*)(DIR*)>("readdir");
    if (failing && dir == failing) {
        if (remaining == 0) {
            armedPath.clear();
            failing = nullptr;
            if (toRemove.empty()) {
                errno = failure;
                return nullptr;
            }
            // A directory goes with everything in it, as an uninstaller removes it.
            std::error_code ec;
            for (const std::string& path : toRemove) std::filesystem::remove_all(path, ec);
            toRemove.clear();
        } else {
            --remaining;
        }
    }
    return real(dir);
}

// A walk reads its directories straight from the kernel, many entries at a time: the
// armed directory, known by the path its descriptor has, gives its entries up to the
// failure and then fails, or has its files removed once the count is reached while the
// entries of the batch in hand are still returned.
extern "C" ssize_t getdents64(int fd, void* buffer, size_t size) {
    static auto real = Real<ssize_t (*)(int, void*, size_t)>("getdents64");
    if (armedPath.empty()) return real(fd, buffer, size);
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0 || armedPath != std::string(target, static_cast<std::size_t>(length))) {
        return real(fd, buffer, size);
    }
    auto removeNow = [] {
        armedPath.clear();
        // A directory goes with everything in it, as an uninstaller removes it.
        std::error_code ec;
        for (const std::string& path : toRemove) std::filesystem::remove_all(path, ec);
        toRemove.clear();
    };
    if (remaining == 0) {
        if (toRemove.empty()) {
            armedPath.clear();
            errno = failure;
            return -1;
        }
        removeNow();
        return real(fd, buffer, size);
    }
    const ssize_t n = real(fd, buffer, size);
    if (n <= 0) return n;
    auto* bytes = static_cast<char*>(buffer);
    ssize_t kept = 0;
    while (kept < n && remaining > 0) {
        kept += reinterpret_cast<const dirent64*>(bytes + kept)->d_reclen;
        --remaining;
    }
    if (remaining > 0) return n;
    if (!toRemove.empty()) {
        removeNow();
        return n;
    }
    // The entries up to the failure, and the failure at the next read.
    return kept;
}
