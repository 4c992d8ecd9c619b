// tolmi-apt-hook: the package manager's hook. Whatever happens, it exits 0: a failing
// Pre-Invoke command cancels the installation, a failing Post-Invoke one makes apt fail
// after installing, and neither is this program's to decide.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "hook/AptHook.h"
#include "platform/Text.h"

namespace {

constexpr const char* kUsage =
    "使い方: tolmi-apt-hook [--store DIR] [--conf FILE] before|packages|after\n"
    "Usage: tolmi-apt-hook [--store DIR] [--conf FILE] before|packages|after\n"
    "  before    DPkg::Pre-Invoke: start a run of tolmi-cli on the system store\n"
    "  packages  DPkg::Pre-Install-Pkgs (Version 3): keep apt's command line and packages\n"
    "  after     DPkg::Post-Invoke: stop the run and keep its report\n"
    "It always exits 0. See tolmi-apt-hook(8).\n";

void Say(const std::string& cp932, FILE* to) {
    if (cp932.empty()) return;
    const std::string utf8 = tolmi::text::ToUtf8(cp932) + "\n";
    std::fwrite(utf8.data(), 1, utf8.size(), to);
    std::fflush(to);
}

void Main(int argc, char** argv) {
    tolmi::hook::HookPlaces places;
    std::string_view mode;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if ((a == "--store" || a == "--conf") && i + 1 < argc) {
            (a == "--store" ? places.store : places.conf) = argv[++i];
        } else if (a == "--help") {
            std::fputs(kUsage, stdout);
            return;
        } else if (a == "--version") {
            std::fputs("tolmi-apt-hook 1.00\n", stdout);
            return;
        } else if (mode.empty() && (a == "before" || a == "packages" || a == "after")) {
            mode = a;
        } else {
            std::fputs(kUsage, stderr);
            return;
        }
    }
    if (mode.empty()) {
        std::fputs(kUsage, stderr);
        return;
    }
    tolmi::hook::AptHook hook(places);
    if (mode == "before") Say(hook.Before(), stdout);
    if (mode == "packages") Say(hook.Packages(tolmi::hook::AptHook::StreamDescriptor()), stdout);
    if (mode == "after") Say(hook.After(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // A closed terminal or a full disk must not end the hook by a signal.
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
    // The store's files are for every user to read; only root writes them.
    ::umask(022);
    try {
        Main(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tolmi-apt-hook: %s\n", e.what());
    } catch (...) {
        std::fputs("tolmi-apt-hook: unexpected failure\n", stderr);
    }
    return 0;
}
