#include "platform/ErrorText.h"

#include <cerrno>
#include <cstring>

#include "platform/PlatformTexts.h"
#include "platform/Text.h"

namespace tolmi {

// The host's own words for the common causes are English unless a Japanese locale happens
// to be set; the program's boxes are Japanese whatever the locale.
std::string ErrorText(int err) {
    switch (err) {
        case ENOENT:
            return PT().errMissing;
        case ENOTDIR:
            return PT().errNoPath;
        case EACCES:
        case EPERM:
            return PT().errDenied;
        case EBUSY:
        case ETXTBSY:
            return PT().errBusy;
        case EROFS:
            return PT().errReadOnly;
        case ENOSPC:
        case EDQUOT:
            return PT().errFull;
        case EISDIR:
            return PT().errNotFile;
        default:
            break;
    }
    char buffer[256];
    // The GNU form returns the text, which need not be in the buffer.
    const char* message = strerror_r(err, buffer, sizeof buffer);
    return text::FromUtf8(message ? message : "unknown error");
}

std::string NotOrdinaryFileText() {
    return PT().errNotFile;
}

}  // namespace tolmi
