#pragma once

#include <string>

namespace tolmi {

// One of the four start-up files, with its backup copy beside the program.
struct SystemFileBackup {
    std::string path;        // DOS path of the system file (empty in later copies)
    std::string backupPath;  // DOS path of its backup copy
};

}  // namespace tolmi
