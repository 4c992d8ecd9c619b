#pragma once

#include <string>

namespace tolmi {

struct PlatformTexts;

// Why a host operation failed, in the words a Japanese system gives the user (CP932): the
// common causes (missing, no permission, in use, read-only disk, disk full, not a file)
// in Japanese, the system's own text for the rare rest.
std::string ErrorText(int err);
// The same in the words of `texts`: the log keeps the Japanese ones.
std::string ErrorText(int err, const PlatformTexts& texts);

// The reason for an entry in a file's place that is no ordinary file (a directory, a FIFO,
// a device).
std::string NotOrdinaryFileText();

}  // namespace tolmi
