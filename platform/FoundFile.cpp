#include "platform/FoundFile.h"

#include "platform/Text.h"

namespace tolmi {

namespace {

constexpr std::size_t kMaskBits = 32;

bool IsUpper(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}

// Which bytes of `host` are the upper-case form of the byte of `name` at their place, when
// those are all that tell the two apart; false when the host name is more than that.
bool CaseMaskOf(std::string_view name, std::string_view host, std::uint32_t& mask) {
    if (name.size() != host.size()) return false;
    mask = 0;
    for (std::size_t i = 0; i < host.size(); ++i) {
        const auto h = static_cast<unsigned char>(host[i]);
        const auto n = static_cast<unsigned char>(name[i]);
        if (h == n) continue;
        if (i >= kMaskBits || !IsUpper(h) || n != h - 'A' + 'a') return false;
        mask |= std::uint32_t{1} << i;
    }
    return true;
}

}  // namespace

FoundFile::FoundFile(std::string_view name, std::string_view hostName, std::int64_t mtime,
                     bool exactName, FileId id)
    : mtime_(mtime), id_(id), nameSize_(static_cast<std::uint16_t>(name.size())) {
    if (!exactName) flags_ |= kInexact;
    if (CaseMaskOf(name, hostName, upper_)) {
        text_.assign(name);
        return;
    }
    upper_ = 0;
    flags_ |= kHostStored;
    text_.reserve(name.size() + hostName.size());
    text_.assign(name).append(hostName);
}

std::string FoundFile::HostName() const {
    if (flags_ & kHostStored) return std::string(StoredHost());
    std::string host(Name());
    for (std::uint32_t mask = upper_; mask != 0; mask &= mask - 1) {
        const int i = __builtin_ctz(mask);
        host[static_cast<std::size_t>(i)] =
            static_cast<char>(host[static_cast<std::size_t>(i)] - 'a' + 'A');
    }
    return host;
}

std::string FoundFile::HostPathIn(std::string_view hostDir) const {
    const std::string host = HostName();
    if (hostDir.empty()) return host;
    std::string path;
    path.reserve(hostDir.size() + 1 + host.size());
    path.append(hostDir);
    if (path.back() != '/') path.push_back('/');
    path.append(host);
    return path;
}

void FoundFile::LowerName() {
    // A capital beyond what the mask can say needs the host name written out first.
    if (!(flags_ & kHostStored)) {
        for (std::size_t i = kMaskBits; i < nameSize_; ++i) {
            const auto c = static_cast<unsigned char>(text_[i]);
            if (text::IsLeadByte(c)) {
                ++i;
            } else if (IsUpper(c)) {
                text_ = std::string(Name()) + HostName();
                upper_ = 0;
                flags_ |= kHostStored;
                break;
            }
        }
    }
    // The same walk as text::Lower: a trail byte may look like a capital (0x41 in "ア").
    // Kept in locals, so that the writes into the name need not be read back.
    char* name = text_.data();
    const std::size_t size = nameSize_;
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (text::IsLeadByte(c)) {
            ++i;
        } else if (IsUpper(c)) {
            name[i] = static_cast<char>(c - 'A' + 'a');
            if (i < kMaskBits) mask |= std::uint32_t{1} << i;
        }
    }
    if (!(flags_ & kHostStored)) upper_ |= mask;
}

}  // namespace tolmi
