// Appends log entries as fast as it can, so that a test can kill it at any moment of an
// append.
//
//   log_appender HOST-FILE FIRST [COUNT]
//
// Entry n (from FIRST on) is the line "BEGIN n", 500 lines of 500 times the last digit
// of n, and the line "END n", appended as one entry. Writes COUNT entries (default: until
// killed) and exits 0; 1 when an append fails, 2 on bad arguments. Says "r" on a line of
// its own on standard output when it is about to begin, so that a test can time its kill
// from there rather than from a start-up that may take long.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/DriveTable.h"
#include "platform/FileSystem.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) return 2;
    const std::string log = argv[1];
    const long first = std::atol(argv[2]);
    const long count = argc == 4 ? std::atol(argv[3]) : -1;
    tolmi::FileSystem fs(tolmi::DriveTable::BuiltIn());
    if (::write(STDOUT_FILENO, "r\n", 2) != 2) return 2;
    for (long n = first; count < 0 || n < first + count; ++n) {
        std::vector<std::string> lines;
        lines.push_back("BEGIN " + std::to_string(n));
        lines.insert(lines.end(), 500, std::string(500, static_cast<char>('0' + n % 10)));
        lines.push_back("END " + std::to_string(n));
        std::string error;
        if (!fs.AppendLines(log, lines, &error)) return 1;
    }
    return 0;
}
