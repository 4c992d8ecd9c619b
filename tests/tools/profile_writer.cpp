// A separate process that writes profile keys, for tests of writers running at once.
//
//   profile_writer [--wait-stdin] HOST-FILE SECTION KEY VALUE [KEY VALUE ...]
//
// With --wait-stdin it first reads standard input to its end, so that a test can start
// many writers and release them together by closing their input. Then it writes each
// KEY=VALUE into SECTION of HOST-FILE, one write per key. Exits 0 when every write
// succeeded, 1 when one failed, 2 on bad arguments.
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/ProfileFile.h"

int main(int argc, char** argv) {
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--wait-stdin") == 0) {
        char buffer[256];
        while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
        first = 2;
    }
    if (argc - first < 4 || (argc - first - 2) % 2 != 0) return 2;
    tolmi::ProfileFile file(argv[first]);
    const char* section = argv[first + 1];
    bool ok = true;
    for (int i = first + 2; i + 1 < argc; i += 2) {
        ok = file.Write(section, argv[i], argv[i + 1]) && ok;
    }
    return ok ? 0 : 1;
}
