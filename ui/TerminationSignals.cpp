#include "ui/TerminationSignals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cerrno>
#include <csignal>
#include <utility>

namespace tolmi {

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// The write end for the handler; -1 while no object is installed.
volatile std::sig_atomic_t writeFd = -1;
struct sigaction previous[kSignals.size()];

extern "C" void OnTerminationSignal(int) {
    const int savedErrno = errno;
    const int fd = writeFd;
    if (fd >= 0) {
        const char byte = 1;
        // A full socket already holds a pending request; nothing is lost by dropping this.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> close, QObject* parent)
    : QObject(parent), close_(std::move(close)) {
    if (writeFd >= 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds_) != 0) {
        fds_[0] = fds_[1] = -1;
        return;
    }
    writeFd = fds_[0];

    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Restarted system calls keep a blocking read or write elsewhere from failing.
    action.sa_flags = SA_RESTART;
    size_t set = 0;
    for (; set < kSignals.size(); ++set) {
        if (::sigaction(kSignals[set], &action, &previous[set]) != 0) break;
    }
    if (set != kSignals.size()) {
        while (set > 0) {
            --set;
            ::sigaction(kSignals[set], &previous[set], nullptr);
        }
        writeFd = -1;
        ::close(fds_[0]);
        ::close(fds_[1]);
        fds_[0] = fds_[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(fds_[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::ReadRequests);
    installed_ = true;
}

TerminationSignals::~TerminationSignals() {
    if (!installed_) return;
    for (size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &previous[i], nullptr);
    writeFd = -1;
    delete notifier_;
    ::close(fds_[0]);
    ::close(fds_[1]);
}

void TerminationSignals::ReadRequests() {
    char bytes[64];
    bool any = false;
    for (;;) {
        const ssize_t n = ::read(fds_[1], bytes, sizeof bytes);
        if (n > 0) {
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    if (any) CloseModalsThenWindow();
}

void TerminationSignals::CloseModalsThenWindow() {
    // A modal box or dialog runs its own event loop inside some handler of the window;
    // closing the window under it would run the closing step in the middle of that
    // handler. Each modal window is answered as by its close button first (a question
    // gets its No), and the window closes once control is back in an ordinary loop.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (!modal->close()) modal->hide();
        QTimer::singleShot(0, this, &TerminationSignals::CloseModalsThenWindow);
        return;
    }
    if (close_) close_();
}

}  // namespace tolmi
