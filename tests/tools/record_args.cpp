// A stand-in for a program that is started by the tests (the editor, for one).
//
//   record_args ARG...
//
// Appends its arguments after argv[0], each on its own line ending in LF, to the file
// named by the environment variable TOLMI_RECORD_FILE, all of it in one write() so that a
// reader never sees half a record. Exits 0 when the record was written, 2 when
// TOLMI_RECORD_FILE is not set, 1 when the file cannot be written. It never runs anything.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* file = std::getenv("TOLMI_RECORD_FILE");
    if (!file || !*file) return 2;
    std::string record;
    for (int i = 1; i < argc; ++i) {
        record += argv[i];
        record += '\n';
    }
    int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return 1;
    bool ok = ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    ok = ::close(fd) == 0 && ok;
    return ok ? 0 : 1;
}
