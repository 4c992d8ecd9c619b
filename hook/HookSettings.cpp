/*
 * Loads the hook's settings from a profile file, starting from the defaults so that an absent key
 * changes nothing. The whole text is read first, and each key is then looked up in it. A file that
 * cannot be opened or read leaves the defaults, with a note unless it is simply missing.
 */
#include "hook/HookSettings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "hook/AptHookStream.h"
#include "platform/ErrorText.h"
#include "platform/ProfileFile.h"
#include "platform/Text.h"
#include "platform/TextValidity.h"

namespace tolmi::hook {

namespace {

constexpr const char* kSection = "Hook";
constexpr std::size_t kMaxBytes = 1u << 20;
constexpr long kMaxSeconds = 3600;

std::string AsUtf8(const std::string& value) {
    return text::IsValidUtf8(value) ? value : text::ToUtf8(value);
}

// Zero and negative numbers give the fallback, and larger ones are capped: 7200 becomes 3600.
std::chrono::seconds Seconds(const std::string& content, const char* key,
                             std::chrono::seconds fallback) {
    const std::optional<std::string> v = ProfileFile::Find(content, kSection, key);
    if (!v) return fallback;
    const long n = ProfileFile::LeadingNumber(*v);
    if (n <= 0) return fallback;
    return std::chrono::seconds(std::min(n, kMaxSeconds));
}

}  // namespace

HookSettings HookSettings::Load(const std::string& hostPath) {
    HookSettings s;
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO.
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT) s.note = text::FromUtf8(hostPath) + ": " + ErrorText(errno);
        return s;
    }
    std::string content;
    const bool read = AptHookStream::ReadToEnd(fd, content, kMaxBytes);
    // Saved at once, because close may change errno before the note is made.
    const int err = errno;
    ::close(fd);
    if (!read) {
        s.note = text::FromUtf8(hostPath) + ": " + ErrorText(err);
        return s;
    }
    // A UTF-8 file may begin with a byte order mark, which would hide the first section.
    if (content.starts_with("\xEF\xBB\xBF")) content.erase(0, 3);
    std::string joined;
    for (int i = 1; i <= 9; ++i) {
        const std::string key = "Field" + std::to_string(i);
        const std::optional<std::string> v = ProfileFile::Find(content, kSection, key);
        if (!v) continue;
        // Blank items are skipped, so gaps leave no empty part: Field1=/etc/a and Field3=/srv/b
        // give "/etc/a;/srv/b".
        const std::string item = text::TrimLeft(text::TrimRight(*v));
        if (item.empty()) continue;
        if (!joined.empty()) joined += ";";
        joined += AsUtf8(item);
    }
    if (!joined.empty()) s.field = joined;
    s.before = Seconds(content, "BeforeSeconds", kDefaultBefore);
    s.after = Seconds(content, "AfterSeconds", kDefaultAfter);
    if (const std::optional<std::string> v = ProfileFile::Find(content, kSection, "Journal"))
        s.journal = ProfileFile::LeadingNumber(*v) != 0;
    return s;
}

}  // namespace tolmi::hook
