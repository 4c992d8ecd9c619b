#pragma once

#include <chrono>

#include "platform/WaitStopper.h"
#include "platform/WinePrefix.h"

namespace tolmi {

// How waiting for a prefix's wineserver to end went.
enum class WineServerWait {
    Ended,     // no wineserver of the prefix runs (any more): its registry files are written
    TimedOut,  // the limit passed with the wineserver still running
    Stopped,   // the stopper was stopped first
    Missing,   // there is no wineserver program to wait with
    Failed,    // the waiting program could not be started, or gave up with the server running
};

// How ending a prefix's wineserver went.
enum class WineServerEnd {
    Ended,         // none runs now
    StillRunning,  // it was told to end and still runs
    Missing,       // there is no wineserver program to end it with
    Failed,        // the ending program could not be started
};

// The wineserver of a Wine prefix: it holds the prefix's registry in memory and writes it
// back into the three registry files only when it exits, a little after the last Wine
// program of the prefix.
class WineServer {
  public:
    virtual ~WineServer() = default;

    // Whether one runs, told without starting one. A server whose state cannot be told is
    // taken as running: a restored registry file would be lost to it.
    virtual bool IsRunning(const WinePrefix& prefix) const = 0;

    // Waits for it to end (the prefix to settle) for at most `limit`. Only the waiting is
    // ever given up: the wineserver itself is left running.
    virtual WineServerWait WaitForEnd(const WinePrefix& prefix, std::chrono::milliseconds limit,
                                      const WaitStopper* stopper) = 0;

    // Tells it to end, with every Wine program of the prefix, and waits at most `limit`.
    virtual WineServerEnd End(const WinePrefix& prefix, std::chrono::milliseconds limit) = 0;
};

}  // namespace tolmi
