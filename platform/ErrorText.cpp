#include "platform/ErrorText.h"

#include <cerrno>
#include <cstring>

#include "platform/Text.h"

namespace tolmi {

namespace {

// The host's own words for these are English unless a Japanese locale happens to be set;
// the program's boxes are Japanese whatever the locale. UTF-8 here, CP932 once.
struct Reasons {
    std::string missing = text::FromUtf8("ファイルまたはディレクトリが見つかりません");
    std::string noPath = text::FromUtf8("パスが見つかりません");
    std::string denied = text::FromUtf8("アクセスが拒否されました");
    std::string busy = text::FromUtf8("ほかのプログラムが使用中です");
    std::string readOnly = text::FromUtf8("書き込み禁止のディスクです");
    std::string full = text::FromUtf8("ディスクの空き容量が足りません");
    std::string notFile = text::FromUtf8("通常のファイルではありません");
};

const Reasons& R() {
    static const Reasons reasons;
    return reasons;
}

}  // namespace

std::string ErrorText(int err) {
    switch (err) {
        case ENOENT:
            return R().missing;
        case ENOTDIR:
            return R().noPath;
        case EACCES:
        case EPERM:
            return R().denied;
        case EBUSY:
        case ETXTBSY:
            return R().busy;
        case EROFS:
            return R().readOnly;
        case ENOSPC:
        case EDQUOT:
            return R().full;
        case EISDIR:
            return R().notFile;
        default:
            break;
    }
    char buffer[256];
    // The GNU form returns the text, which need not be in the buffer.
    const char* message = strerror_r(err, buffer, sizeof buffer);
    return text::FromUtf8(message ? message : "unknown error");
}

std::string NotOrdinaryFileText() {
    return R().notFile;
}

}  // namespace tolmi
