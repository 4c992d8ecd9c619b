#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tolmi {

// Where the codec hands its output: false (errno set) stops it.
using CodecSink = std::function<bool(const char* data, std::size_t size)>;

// The zstd frames of the run store's copies: one frame per file, carrying its size and its
// own checksum. The compression context is kept from frame to frame (making one costs more
// than compressing a small file), so one encoder serves one thread.
class ZstdEncoder {
  public:
    ZstdEncoder();
    ~ZstdEncoder();
    ZstdEncoder(const ZstdEncoder&) = delete;
    ZstdEncoder& operator=(const ZstdEncoder&) = delete;

    // false when zstd could not give a context (no memory).
    bool ok() const;
    // Begins a frame that holds exactly `size` bytes: the size goes into the frame, so that a
    // copy cut short or grown is told by its header too.
    void Begin(std::uint64_t size);
    // Compresses `piece`, ending the frame when `last`; the compressed bytes go to `out`.
    // nullopt when done, else zstd's reason (empty when `out` refused, errno set).
    std::optional<std::string> Put(std::string_view piece, bool last, const CodecSink& out);

    // The most bytes a frame of `size` bytes of content can take; 0 when no frame can hold
    // that many.
    static std::uint64_t Bound(std::uint64_t size);

  private:
    struct Context;
    std::unique_ptr<Context> context_;
};

// Decodes one frame fed in pieces, checking what a damaged copy could get wrong: the magic
// number, the frame's checksum and declared size, bytes after the frame.
class ZstdDecoder {
  public:
    enum class Status { Ok, Damaged, TooLarge, SinkFailed, NoMemory };

    ZstdDecoder();
    ~ZstdDecoder();
    ZstdDecoder(const ZstdDecoder&) = delete;
    ZstdDecoder& operator=(const ZstdDecoder&) = delete;

    // Refuses to produce more than `most` bytes from here on (TooLarge).
    void LimitTo(std::uint64_t most) { maxBytes_ = most; }
    // Feeds the next bytes of the file (empty at its end); the content goes to `out`.
    Status Feed(std::string_view input, const CodecSink& out);
    // The whole frame was decoded.
    bool Finished() const { return frameDone_; }
    std::uint64_t Produced() const { return produced_; }
    // zstd's reason for Damaged.
    const std::string& Reason() const { return reason_; }

    // The content size that a zstd frame (no skippable one) at the start of a copy declares
    // in its header; nullopt when it is no such frame or declares none.
    static std::optional<std::uint64_t> DeclaredSize(std::string_view frameStart);

  private:
    struct Context;
    std::unique_ptr<Context> context_;
    std::uint64_t maxBytes_ = UINT64_MAX;
    std::uint64_t produced_ = 0;
    bool frameDone_ = false;
    bool outputFull_ = false;  // the decoder may hold more output than the last call took
    std::string reason_;
};

}  // namespace tolmi
