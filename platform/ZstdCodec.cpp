/*
 * Compresses content into zstd frames and decodes a frame back, piece by piece, through a fixed
 * 128 KiB buffer that is emptied into the caller's sink. For the encoder, Begin comes before the
 * first Put of each frame and the Put with `last` closes it; the same context then serves the next
 * frame. The decoder carries its state from one Feed to the next and is never reset, so one object
 * decodes one frame.
 */
#include "platform/ZstdCodec.h"

#include <zstd.h>

#include <cstdint>

namespace tolmi {

namespace {

// Compressed and decompressed bytes go out in pieces of this size.
constexpr std::size_t kChunk = 128 * 1024;

// A frame asking for a larger window than this is refused rather than given the memory:
// the copies this program writes never need one (zstd's default level uses 2^21 bytes).
constexpr int kWindowLogMax = 24;

struct CCtxFree {
    void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};
struct DCtxFree {
    void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

}  // namespace

struct ZstdEncoder::Context {
    std::unique_ptr<ZSTD_CCtx, CCtxFree> cctx{ZSTD_createCCtx()};
    std::unique_ptr<char[]> out{new char[kChunk]};
};

ZstdEncoder::ZstdEncoder() : context_(std::make_unique<Context>()) {}
// Defined here, where Context is complete: unique_ptr could not delete the type the header only
// declares.
ZstdEncoder::~ZstdEncoder() = default;

bool ZstdEncoder::ok() const {
    return context_->cctx != nullptr;
}

void ZstdEncoder::Begin(std::uint64_t size) {
    ZSTD_CCtx* cctx = context_->cctx.get();
    // Must come first: it drops a frame left unfinished by a failed Put, but also clears the
    // settings made below.
    ZSTD_CCtx_reset(cctx, ZSTD_reset_session_and_parameters);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, ZSTD_CLEVEL_DEFAULT);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
    ZSTD_CCtx_setPledgedSrcSize(cctx, size);
}

std::optional<std::string> ZstdEncoder::Put(std::string_view piece, bool last,
                                            const CodecSink& out) {
    ZSTD_CCtx* cctx = context_->cctx.get();
    char* buffer = context_->out.get();
    const ZSTD_EndDirective mode = last ? ZSTD_e_end : ZSTD_e_continue;
    ZSTD_inBuffer input{piece.data(), piece.size(), 0};
    for (bool finished = false; !finished;) {
        ZSTD_outBuffer output{buffer, kChunk, 0};
        std::size_t rc = ZSTD_compressStream2(cctx, &output, &input, mode);
        if (ZSTD_isError(rc)) return std::string(ZSTD_getErrorName(rc));
        if (output.pos > 0 && !out(buffer, output.pos)) return std::string();
        // With ZSTD_e_end the result is what is still to be flushed, so 0 means a complete frame.
        // Otherwise taking in all the input is enough; compressed bytes may stay in the context
        // until a later call.
        finished = last ? rc == 0 : input.pos == input.size;
    }
    return std::nullopt;
}

std::uint64_t ZstdEncoder::Bound(std::uint64_t size) {
    if (size > SIZE_MAX) return 0;
    const std::size_t bound = ZSTD_compressBound(static_cast<std::size_t>(size));
    return ZSTD_isError(bound) ? 0 : bound;
}

struct ZstdDecoder::Context {
    std::unique_ptr<ZSTD_DCtx, DCtxFree> dctx{ZSTD_createDCtx()};
    std::unique_ptr<char[]> out{new char[kChunk]};
};

ZstdDecoder::ZstdDecoder() : context_(std::make_unique<Context>()) {
    if (context_->dctx) {
        ZSTD_DCtx_setParameter(context_->dctx.get(), ZSTD_d_windowLogMax, kWindowLogMax);
    }
}

ZstdDecoder::~ZstdDecoder() = default;

ZstdDecoder::Status ZstdDecoder::Feed(std::string_view bytes, const CodecSink& out) {
    ZSTD_DCtx* dctx = context_->dctx.get();
    if (dctx == nullptr) return Status::NoMemory;
    // Bytes after the frame: not a copy this program wrote.
    if (frameDone_ && !bytes.empty()) return Status::Damaged;
    char* buffer = context_->out.get();
    ZSTD_inBuffer input{bytes.data(), bytes.size(), 0};
    // Used-up input is not the end: 300 KiB of content from one small piece fills the buffer
    // twice, and only the third call, giving 44 KiB, clears outputFull_.
    while (!frameDone_ && (input.pos < input.size || outputFull_)) {
        ZSTD_outBuffer output{buffer, kChunk, 0};
        std::size_t rc = ZSTD_decompressStream(dctx, &output, &input);
        if (ZSTD_isError(rc)) {
            reason_ = ZSTD_getErrorName(rc);
            return Status::Damaged;
        }
        produced_ += output.pos;
        // Checked before the sink sees the bytes: with a limit of 200000 the first 131072 go out,
        // but a second full buffer makes 262144 and is held back whole.
        if (produced_ > maxBytes_) return Status::TooLarge;
        if (output.pos > 0 && !out(buffer, output.pos)) return Status::SinkFailed;
        outputFull_ = output.pos == output.size;
        if (rc == 0) frameDone_ = true;
    }
    if (frameDone_ && input.pos < input.size) return Status::Damaged;
    return Status::Ok;
}

std::optional<std::uint64_t> ZstdDecoder::DeclaredSize(std::string_view frameStart) {
    constexpr std::string_view kMagic = "\x28\xB5\x2F\xFD";
    // Fewer than four bytes fail here too, as substr then gives a shorter view.
    if (frameStart.substr(0, kMagic.size()) != kMagic) return std::nullopt;
    unsigned long long size = ZSTD_getFrameContentSize(frameStart.data(), frameStart.size());
    if (size == ZSTD_CONTENTSIZE_UNKNOWN || size == ZSTD_CONTENTSIZE_ERROR) return std::nullopt;
    return size;
}

}  // namespace tolmi
