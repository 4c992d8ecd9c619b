#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace tolmi {

// Turns SIGTERM, SIGINT and SIGHUP (a session logging out, kill, Ctrl+C in a terminal, a
// closed terminal) into an ordinary close of the main window on the event thread, so that
// the closing step still stops a running run, writes its log entry and saves the
// settings. The handler only writes a byte to a socket pair; everything else happens when
// the event loop reads it. Owns the socket pair and the handlers it installed, and puts
// the previous handlers back when destroyed. One object at a time.
class TerminationSignals final : public QObject {
    Q_OBJECT
  public:
    // `close` is called on the event thread for every request once no modal window is
    // open any more.
    explicit TerminationSignals(std::function<void()> close, QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the socket pair or a handler could not be set up: the signals then keep
    // their previous effect.
    bool Installed() const { return installed_; }

  private:
    void ReadRequests();
    void CloseModalsThenWindow();

    std::function<void()> close_;
    int fds_[2] = {-1, -1};
    bool installed_ = false;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tolmi
