#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/HostHandles.h"

namespace tolmi {

// Reads one text file line by line in pieces of at most kPiece bytes, so that the memory it
// takes is the same for a line of ten bytes and for a file that is one line of a gigabyte.
// A line ends at CR LF, CR or a lone LF, which are not part of it; a last line without an
// end is a line too. A line is cut into pieces at fixed offsets (every kPiece bytes), so
// two equal lines always come in equal pieces. (std::getline would hold a whole line, and
// knows a LF only.)
class LineReader {
  public:
    static constexpr std::size_t kPiece = 64 * 1024;
    // Reads are larger than a piece: a system call costs more than the memory.
    static constexpr std::size_t kRead = 1024 * 1024;

    // An ordinary file only; `error` (CP932) says why when it cannot be opened.
    static std::optional<LineReader> Open(const std::string& hostPath,
                                          std::string* error = nullptr);

    LineReader(LineReader&& other) noexcept = default;
    LineReader& operator=(LineReader&& other) noexcept = default;

    // The next piece of the current line, valid until the next call; `lineEnds` is true for
    // the last piece of its line. false at the end of the file, and on a read error.
    bool Next(std::string_view& piece, bool& lineEnds);

    // Whether reading stopped on an error, and why (CP932).
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }

  private:
    explicit LineReader(Fd fd);
    bool Refill();

    Fd fd_;
    std::unique_ptr<char[]> buffer_;  // what the last read returned
    std::unique_ptr<char[]> piece_;   // a piece that spans two reads
    std::size_t begin_ = 0;           // unread part of buffer_
    std::size_t end_ = 0;
    bool atEnd_ = false;
    bool inLine_ = false;  // part of the current line has been returned already
    bool skipLf_ = false;  // the last line ended at a CR: a LF right after it belongs to it
    std::string error_;
};

}  // namespace tolmi
