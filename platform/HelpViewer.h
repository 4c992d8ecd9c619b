#pragma once

namespace tolmi {

// The help window for tolmi.hlp, reached the way WinHelp is.
class HelpViewer {
public:
    static constexpr int HELP_CONTEXT = 1;
    static constexpr int HELP_QUIT = 2;
    static constexpr int HELP_INDEX = 3;

    virtual ~HelpViewer() = default;
    // HELP_INDEX shows the contents, HELP_CONTEXT with 1 the editor-settings topic,
    // HELP_QUIT closes the window. A missing help file is reported by the viewer itself.
    virtual void WinHelp(int command, unsigned long data) = 0;
};

}  // namespace tolmi
