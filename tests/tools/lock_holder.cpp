// A separate process that holds a lock file, for tests of copies that share a run store.
//
//   lock_holder FILE [shared]
//
// Takes the lock on FILE (exclusive unless "shared", without waiting), prints "held", "busy"
// or "failed" and a line feed on standard output, then keeps what it has until its standard
// input reaches its end (or a signal ends it). Exits 0.
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "platform/FileLock.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) return 2;
    const bool shared = argc == 3 && std::string_view(argv[2]) == "shared";
    tolmi::FileLock lock;
    const tolmi::FileLock::Result got = lock.Take(
        argv[1], shared ? tolmi::FileLock::Kind::Shared : tolmi::FileLock::Kind::Exclusive, false);
    std::puts(got == tolmi::FileLock::Result::Held   ? "held"
              : got == tolmi::FileLock::Result::Busy ? "busy"
                                                     : "failed");
    std::fflush(stdout);
    char buffer[256];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
