#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolmi::testing::zstd_frames {

// Zstandard frames laid out byte by byte, as a damaged or hostile run store could hold them:
// frames the program's compressor never writes, which the decoder still takes. Each has a
// window of 128 KiB (the largest block) and no checksum of its own, which a frame may leave
// out.

constexpr std::uint32_t kMaxBlock = 128 * 1024;

inline void PutLittleEndian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The magic number, the descriptor and the window; the content size in eight bytes, or
// none.
inline std::string Header(std::optional<std::uint64_t> declared) {
    std::string h = "\x28\xB5\x2F\xFD";
    h += declared ? '\xC0' : '\x00';
    h += '\x38';
    if (declared) PutLittleEndian(h, *declared, 8);
    return h;
}

enum class Block : std::uint32_t { Stored = 0, Run = 1 };

inline void PutBlock(std::string& out, bool last, Block type, std::uint32_t size) {
    PutLittleEndian(out, (size << 3) | (static_cast<std::uint32_t>(type) << 1) | (last ? 1u : 0u),
                    3);
}

// `content` in stored blocks, after `emptyBlocks` blocks of nothing: the content of the
// program's copy of it in other bytes.
inline std::string Stored(std::string_view content,
                          std::optional<std::uint64_t> declared = std::nullopt, bool sized = true,
                          std::size_t emptyBlocks = 0) {
    std::string f = Header(sized ? std::optional(declared.value_or(content.size())) : std::nullopt);
    for (std::size_t i = 0; i < emptyBlocks; ++i) PutBlock(f, false, Block::Stored, 0);
    std::size_t at = 0;
    do {
        const std::size_t n = std::min<std::size_t>(kMaxBlock, content.size() - at);
        PutBlock(f, at + n == content.size(), Block::Stored, static_cast<std::uint32_t>(n));
        f += content.substr(at, n);
        at += n;
    } while (at < content.size());
    return f;
}

// A frame that declares `declared` bytes and whose blocks of four bytes each repeat "x"
// up to `decoded` bytes: 64 KiB of it decode to 2 GiB.
inline std::string Runs(std::uint64_t declared, std::uint64_t decoded) {
    std::string f = Header(declared);
    for (std::uint64_t done = 0; done < decoded;) {
        const auto n =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(kMaxBlock, decoded - done));
        done += n;
        PutBlock(f, done == decoded, Block::Run, n);
        f += 'x';
    }
    return f;
}

}  // namespace tolmi::testing::zstd_frames
