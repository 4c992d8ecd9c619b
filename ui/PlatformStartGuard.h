#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

namespace tolmi {

// Watches the making of the application object, which connects to the window system. Qt
// reports a failure there with a few lines that end in an abort ("Reinstalling the
// application may fix this problem"), which misleads a user who only has no display.
// While a guard lives, Qt's messages are held back; a fatal one ends the program with
// one clear line on standard error and exit status 1. Once the application object
// exists, Passed() lets the held messages through and restores the handler.
class PlatformStartGuard {
  public:
    PlatformStartGuard();
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;

    void Passed();

  private:
    struct Held {
        QtMsgType type;
        QString category;
        QString text;
    };
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

    QtMessageHandler previous_ = nullptr;
    std::vector<Held> held_;
    bool active_ = false;
};

}  // namespace tolmi
