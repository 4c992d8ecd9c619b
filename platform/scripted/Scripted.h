#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Clipboard.h"
#include "platform/EventYield.h"
#include "platform/HelpViewer.h"
#include "platform/Launcher.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"
#include "platform/TimeText.h"

// Stand-ins for the window services that record what the logic asked of them and answer
// from a script, so operations are tested without a display.
namespace tolmi::scripted {

struct ShownBox {
    std::string text;
    int style = 0;
    std::optional<std::string> title;
};

class MessageBox final : public tolmi::MessageBox {
public:
    // Answers in order; when the script is empty, the first button (1 or 6).
    std::deque<int> answers;
    std::vector<ShownBox> shown;
    int Show(std::string_view text, int style, std::optional<std::string_view> title) override {
        shown.push_back({std::string(text), style,
                         title ? std::optional<std::string>(std::string(*title)) : std::nullopt});
        if (!answers.empty()) {
            int a = answers.front();
            answers.pop_front();
            return a;
        }
        return (style & 7) == 4 ? mb::kIdYes : mb::kIdOk;
    }
};

class Clipboard final : public tolmi::Clipboard {
public:
    std::optional<std::string> text;
    void SetText(std::string_view cp932) override { text = std::string(cp932); }
};

class HelpViewer final : public tolmi::HelpViewer {
public:
    std::vector<std::pair<int, unsigned long>> calls;
    void WinHelp(int command, unsigned long data) override { calls.emplace_back(command, data); }
};

class MousePointer final : public tolmi::MousePointer {
public:
    std::vector<bool> changes;
    void SetHourglass(bool on) override { changes.push_back(on); }
};

class EventYield final : public tolmi::EventYield {
public:
    int count = 0;
    std::function<void()> onYield;  // e.g. a press of the button during the yield
    void DoEvents() override {
        ++count;
        if (onYield) onYield();
    }
    int paints = 0;
    std::function<void()> onPaint;  // sees the model as it is painted
    void PaintNow() override {
        ++paints;
        if (onPaint) onPaint();
    }
};

struct LaunchCall {
    std::string commandLine;
    std::string lastArgument;
};

class Launcher final : public tolmi::Launcher {
public:
    std::vector<LaunchCall> launches;
    LaunchResult result{true, {}};
    LaunchResult Launch(std::string_view commandLine, const std::string& lastArgument) override {
        launches.push_back({std::string(commandLine), lastArgument});
        return result;
    }
};

class Clock final : public tolmi::Clock {
public:
    std::int64_t now = 0;
    // Elapsed() gives `elapsed`, then moves it on by `step`.
    mutable double elapsed = 0;
    double step = 0;
    std::int64_t Now() const override { return now; }
    double Elapsed() const override {
        const double at = elapsed;
        elapsed += step;
        return at;
    }
};

}  // namespace tolmi::scripted
