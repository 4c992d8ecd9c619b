#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/scripted/ForwardingCompressedFiles.h"

namespace tolmi::scripted {

// The run store's files on the host, with one difference: while held, MakeDurable (which the
// store runs on its own thread after a start has returned) waits until it is let go, so
// that a test decides exactly how long the background work of a start goes on, whatever the
// speed of the machine. Everything else is the host's.
class HeldDurability final : public ForwardingCompressedFiles {
  public:
    // From now on MakeDurable waits for Release.
    void Hold() {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = true;
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            held_ = false;
        }
        changed_.notify_all();
    }
    // Waits until `calls` calls of MakeDurable have begun, at most `deadline`.
    bool WaitForCalls(int calls, std::chrono::milliseconds deadline) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, deadline, [&] { return begun_ >= calls; });
    }
    int Calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return begun_;
    }
    // Calls that have returned.
    int Ended() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return ended_;
    }

    FileOutcome MakeDurable(const std::vector<std::string>& files,
                            const std::vector<std::string>& dirs) override {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ++begun_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return !held_; });
        }
        FileOutcome outcome = host.MakeDurable(files, dirs);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++ended_;
        }
        changed_.notify_all();
        return outcome;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    int begun_ = 0;
    int ended_ = 0;
};

}  // namespace tolmi::scripted
