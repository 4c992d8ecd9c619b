#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "monitor/Session.h"
#include "platform/Clipboard.h"
#include "platform/EventYield.h"
#include "platform/HelpViewer.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"
#include "platform/TimeText.h"

namespace tolmi {

// The logic's boxes on a terminal: each text goes to standard error in UTF-8, and nothing
// is ever asked. A question is answered No (Cancel), so that no step is taken that the
// user did not ask for on the command line, unless `confirming` is set for a command that
// is the user's own request (undo).
class TerminalMessageBox final : public MessageBox {
  public:
    explicit TerminalMessageBox(std::FILE* err) : err_(err) {}
    int Show(std::string_view text, int style, std::optional<std::string_view> title) override;

    bool confirming = false;

  private:
    std::FILE* err_;
};

// The progress of a long snapshot or save as one line on standard error, redrawn in place,
// only when standard error is a terminal and the step has taken more than a second: a pipe
// or a file gets nothing of it.
class TerminalProgress final : public EventYield {
  public:
    TerminalProgress(std::FILE* err, const Clock& clock);
    void Watch(const Session* session) { session_ = session; }
    void DoEvents() override {}
    void PaintNow() override;
    // A step that may take long begins now: its second is counted from here, not from the
    // command's start (a run's program may have run for minutes before its stop).
    void Begin() { start_ = clock_.Elapsed(); }
    // Takes the line away, if one was drawn.
    void Clear();

  private:
    std::FILE* err_;
    const Clock& clock_;
    const Session* session_ = nullptr;
    bool terminal_ = false;
    double start_ = 0;
    bool drawn_ = false;
};

class NoClipboard final : public Clipboard {
  public:
    void SetText(std::string_view) override {}
};

class NoHelpViewer final : public HelpViewer {
  public:
    void WinHelp(int, unsigned long) override {}
};

class NoMousePointer final : public MousePointer {
  public:
    void SetHourglass(bool) override {}
};

}  // namespace tolmi
