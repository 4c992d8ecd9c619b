#pragma once

// The help document tolmi.hlp is this program's own format: UTF-8 text made of topics.
// A topic begins with a marker line
//
//     #topic <context number> <title>
//
// and runs to the next marker or the end of the file. Its body is an HTML fragment shown
// as it is, below the title as a heading; a link written as <a href="topic:N"> opens the
// topic with context number N. Lines before the first marker are the file's own notes and
// are never shown. Only a line that begins with "#topic " is a marker, so "#line" and the
// like may appear anywhere in a body. Topic 0 is the contents; topic 1 is the help on the
// editor settings; topic 2 the first steps, which the main window's status line links to.

#include <QPointer>
#include <map>
#include <optional>
#include <string>

#include "platform/HelpViewer.h"

class QTextBrowser;
class QWidget;

namespace tolmi {

struct HelpTopic {
    std::string title;  // UTF-8
    std::string body;   // UTF-8, an HTML fragment
};

// The parsed document: topics by context number.
using HelpDocument = std::map<unsigned long, HelpTopic>;

// The help window: one non-modal browser window, created on the first request and kept
// until HELP_QUIT. The document is read afresh at every request, so a help file that
// appears or changes while the program runs is picked up.
class QtHelpViewer final : public HelpViewer {
  public:
    static constexpr unsigned long kContentsTopic = 0;

    explicit QtHelpViewer(std::string helpFileHostPath);
    ~QtHelpViewer() override;
    QtHelpViewer(const QtHelpViewer&) = delete;
    QtHelpViewer& operator=(const QtHelpViewer&) = delete;

    void WinHelp(int command, unsigned long data) override;

    // Another help document from the next request on (the one of another language); an
    // open help window shows the same topic of it at once.
    void UseFile(std::string helpFileHostPath);

    // tolmi.hlp beside the executable, else in ../share/tolmi relative to it (an installed
    // tree), else in the "tolmi" directory of the XDG data directories (the per-user one
    // first); when it is in none, the place beside the executable, so the viewer's
    // message names that.
    // `fileName` names the document of another language (tolmi-en.hlp).
    static std::string FindHelpFile(const std::string& executableDir,
                                    const std::string& fileName = "tolmi.hlp");

    static HelpDocument Parse(const std::string& utf8);

    // The help window while it is open, and the topic it shows (for tests).
    QWidget* Window() const;
    std::optional<unsigned long> CurrentTopic() const { return current_; }

  private:
    void ShowTopic(unsigned long context);
    void ReportMissingFile();
    QTextBrowser* EnsureWindow();

    std::string path_;
    HelpDocument document_;
    QPointer<QTextBrowser> window_;
    std::optional<unsigned long> current_;
};

}  // namespace tolmi
