/*
 * Puts the logic's boxes and progress on one error stream. Show() prints the text and answers at
 * once from the button bits and `confirming`. PaintNow() redraws a single line and sets drawn_, by
 * which Clear() knows whether there is a line to erase.
 */
#include "cli/TerminalServices.h"

#include <unistd.h>

#include "cli/CliTexts.h"
#include "cli/EnglishMessages.h"
#include "platform/Text.h"

namespace tolmi {

int TerminalMessageBox::Show(std::string_view text, int style, std::optional<std::string_view>) {
    const std::string lines = EnglishMessages::Get().Lines(std::string(text));
    std::fputs(lines.c_str(), err_);
    const int buttons = style & 0xF;
    if (buttons == mb::kYesNo) return confirming ? mb::kIdYes : mb::kIdNo;
    if (buttons == mb::kOkCancel) return confirming ? mb::kIdOk : mb::kIdCancel;
    return mb::kIdOk;
}

TerminalProgress::TerminalProgress(std::FILE* err, const Clock& clock)
    : err_(err), clock_(clock), terminal_(::isatty(::fileno(err)) == 1),
      start_(clock.Elapsed()) {}

void TerminalProgress::PaintNow() {
    // At 0.9 seconds after start_ nothing is drawn; from 1.0 on each call redraws.
    if (!terminal_ || session_ == nullptr || clock_.Elapsed() - start_ < 1.0) return;
    std::string line;
    switch (session_->progress) {
        case Progress::Reading:
            line = CT().progressReading + std::to_string(session_->filesRead);
            break;
        case Progress::Saving:
        case Progress::Flushing:
            line = CT().progressSaving;
            break;
        case Progress::None:
            return;
    }
    // The erase sequence keeps a shorter text from leaving the tail of a longer one.
    std::fputs(("\r\033[K" + text::ToUtf8(line)).c_str(), err_);
    std::fflush(err_);
    drawn_ = true;
}

void TerminalProgress::Clear() {
    if (!drawn_) return;
    std::fputs("\r\033[K", err_);
    std::fflush(err_);
    drawn_ = false;
}

}  // namespace tolmi
