#include "platform/ErrorText.h"

#include <cerrno>
#include <cstring>

#include "platform/PlatformTexts.h"
#include "platform/Text.h"

namespace tolmi {

// The host's own words for the common causes are English unless a Japanese locale happens
// to be set; the program's boxes are Japanese whatever the locale.
std::string ErrorText(int err) {
    return ErrorText(err, PT());
}

std::string ErrorText(int err, const PlatformTexts& texts) {
    switch (err) {
        case ENOENT:
            return texts.errMissing;
        case ENOTDIR:
            return texts.errNoPath;
        case EACCES:
        case EPERM:
            return texts.errDenied;
        case EBUSY:
        case ETXTBSY:
            return texts.errBusy;
        case EROFS:
            return texts.errReadOnly;
        case ENOSPC:
        case EDQUOT:
            return texts.errFull;
        case EISDIR:
            return texts.errNotFile;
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
