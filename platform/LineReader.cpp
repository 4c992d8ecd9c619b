/*
 * Opens a regular file and hands out its text as views. Next searches the read buffer for line
 * ends and calls Refill once begin_ reaches end_; a piece lying whole in the buffer is returned in
 * place, one cut by the end of a read is gathered in piece_. Between calls, inLine_ and skipLf_
 * carry the state of an unfinished line or CR LF pair.
 */
#include "platform/LineReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/ErrorText.h"

namespace tolmi {

std::optional<LineReader> LineReader::Open(const std::string& hostPath, std::string* error) {
    // Non-blocking, so that a FIFO in the file's place is refused rather than waited on.
    Fd fd(::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        if (error) *error = ErrorText(errno);
        return std::nullopt;
    }
    struct stat st {};
    int err = 0;
    if (::fstat(fd.get(), &st) != 0) {
        err = errno;
    } else if (S_ISDIR(st.st_mode)) {
        err = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        err = EINVAL;  // a device, a FIFO, a socket: no text file
    }
    if (err != 0) {
        if (error) *error = ErrorText(err);
        return std::nullopt;
    }
    return LineReader(std::move(fd));
}

LineReader::LineReader(Fd fd)
    : fd_(std::move(fd)), buffer_(new char[kRead]), piece_(new char[kPiece]) {}

bool LineReader::Refill() {
    for (;;) {
        ssize_t n = ::read(fd_.get(), buffer_.get(), kRead);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error_ = ErrorText(errno);
            return false;
        }
        begin_ = 0;
        end_ = static_cast<std::size_t>(n);
        if (n == 0) atEnd_ = true;
        return n > 0;
    }
}

bool LineReader::Next(std::string_view& piece, bool& lineEnds) {
    if (Failed()) return false;
    std::size_t length = 0;  // bytes gathered in piece_
    for (;;) {
        // Refill gives false at the end and on an error alike, so Failed() tells them apart; bytes
        // gathered before an error are not returned.
        if (begin_ == end_ && (atEnd_ || !Refill())) {
            if (Failed()) return false;
            // The end of the file ends a line that has begun.
            if (!inLine_ && length == 0) return false;
            inLine_ = false;
            lineEnds = true;
            piece = std::string_view(piece_.get(), length);
            return true;
        }
        const char* data = buffer_.get();
        // A CR may be the last byte of one read and its LF the first of the next, so this waits
        // until a byte is there. The LF may also be the last byte, hence another round.
        if (skipLf_) {
            skipLf_ = false;
            if (data[begin_] == '\n') {
                ++begin_;
                continue;
            }
        }
        std::size_t room = kPiece - length;
        std::size_t span = std::min(end_ - begin_, room);
        const char* from = data + begin_;
        // memchr is far quicker than a byte loop over a long line.
        const char* lf = static_cast<const char*>(std::memchr(from, '\n', span));
        std::size_t limit = lf ? static_cast<std::size_t>(lf - from) : span;
        // Sought only before the LF, so the earlier end wins: in "a\rb\n" the LF is at 3, the CR
        // at 1, and the piece is "a".
        const char* cr = static_cast<const char*>(std::memchr(from, '\r', limit));
        const char* stop = cr ? cr : lf;
        std::size_t take = stop ? static_cast<std::size_t>(stop - from) : span;

        if (length == 0 && (stop || take == kPiece)) {
            piece = std::string_view(from, take);  // the whole piece lies in this read
        } else {
            std::memcpy(piece_.get() + length, from, take);
            length += take;
            piece = std::string_view(piece_.get(), length);
        }
        begin_ += take;
        if (stop) {
            ++begin_;
            skipLf_ = *stop == '\r';
            inLine_ = false;
            lineEnds = true;
            return true;
        }
        // A line of exactly 65536 bytes gives a full piece here, then an empty one with lineEnds
        // true. A shorter piece means the buffer ran out, so the loop refills and adds to piece_.
        if (piece.size() == kPiece) {
            inLine_ = true;
            lineEnds = false;
            return true;
        }
    }
}

}  // namespace tolmi
