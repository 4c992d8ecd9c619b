// The progress line on a real pseudo-terminal and on a pipe: drawn in place once a step
// has taken a second, taken away at its end, and never anything on a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "cli/CliTexts.h"
#include "cli/TerminalServices.h"
#include "monitor/Session.h"
#include "platform/Text.h"
#include "platform/scripted/Scripted.h"

namespace tolmi {
namespace {

// Whatever the other end has been given so far, without waiting for more.
std::string Drain(int fd) {
    std::string got;
    char buffer[4096];
    while (true) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) != 1 || !(p.revents & POLLIN)) break;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

struct Ends {
    int reader = -1;
    std::FILE* err = nullptr;
    ~Ends() {
        if (err) std::fclose(err);
        if (reader >= 0) ::close(reader);
    }
};

// Standard error on a terminal (the pty's slave end, read at its master) or on a pipe.
bool Open(bool terminal, Ends& e) {
    int writer = -1;
    if (terminal) {
        termios raw{};
        ::cfmakeraw(&raw);  // the bytes as written, no line discipline in between
        if (::openpty(&e.reader, &writer, nullptr, &raw, nullptr) != 0) return false;
    } else {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        e.reader = fds[0];
        writer = fds[1];
    }
    e.err = ::fdopen(writer, "w");
    return e.err != nullptr;
}

TEST(TerminalProgressTest, ALineOnATerminalAfterASecondAndNothingOnAPipe) {
    const std::string reading = text::ToUtf8(CT().progressReading);
    const std::string saving = text::ToUtf8(CT().progressSaving);
    const std::string erase = "\r\033[K";
    struct Step {
        const char* what;
        double at;  // seconds since the step began
        Progress progress;
        std::size_t files;
        std::string onTerminal;
    };
    const Step steps[] = {
        {"within the first second", 0.9, Progress::Reading, 120, ""},
        {"past a second", 1.1, Progress::Reading, 4000, erase + reading + "4000"},
        {"redrawn in place", 1.3, Progress::Reading, 9000, erase + reading + "9000"},
        {"the store being saved", 1.5, Progress::Saving, 9000, erase + saving},
        {"between steps", 1.6, Progress::None, 9000, ""},
    };
    for (bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "terminal" : "pipe");
        Ends e;
        ASSERT_TRUE(Open(terminal, e)) << "no pseudo-terminal could be opened";
        scripted::Clock clock;
        clock.elapsed = 100;
        Session session;
        TerminalProgress progress(e.err, clock);
        progress.Watch(&session);
        // The command may have been going for long (a run's program): each step counts its
        // own second.
        clock.elapsed = 500;
        progress.Begin();
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            clock.elapsed = 500 + s.at;
            session.progress = s.progress;
            session.filesRead = s.files;
            progress.PaintNow();
            std::fflush(e.err);
            EXPECT_EQ(Drain(e.reader), terminal ? s.onTerminal : "");
        }
        progress.Clear();
        std::fflush(e.err);
        EXPECT_EQ(Drain(e.reader), terminal ? erase : "");
        // Nothing drawn, nothing to take away.
        progress.Clear();
        std::fflush(e.err);
        EXPECT_EQ(Drain(e.reader), "");
        // The next step begins its second afresh.
        clock.elapsed = 600;
        progress.Begin();
        clock.elapsed = 600.5;
        session.progress = Progress::Reading;
        progress.PaintNow();
        std::fflush(e.err);
        EXPECT_EQ(Drain(e.reader), "");
    }
}

}  // namespace
}  // namespace tolmi
