#pragma once

#include <atomic>

namespace tolmi {

// Lets one thread (the window's 待つのをやめる) end another thread's wait for a process at
// once, without touching the process. Once stopped it stays stopped; a new wait takes a new
// stopper.
class WaitStopper {
  public:
    WaitStopper();
    ~WaitStopper();
    WaitStopper(const WaitStopper&) = delete;
    WaitStopper& operator=(const WaitStopper&) = delete;

    void Stop();
    bool stopped() const { return stopped_.load(); }

    // Readable once stopped, for poll; -1 when no descriptor could be made (waiters then
    // look at stopped() on a short tick).
    int fd() const { return fd_; }

  private:
    std::atomic<bool> stopped_{false};
    int fd_ = -1;
};

}  // namespace tolmi
