#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tolmi {

// Runs jobs one after another, in the order given, on one thread of its own, so that work
// nobody has to watch (putting files on the disk, removing what is no longer used) happens
// after the step that asked for it has returned. Whoever needs that work done waits for it
// with Wait. The destructor waits for every job given: a program that ends normally leaves
// none half done.
class BackgroundQueue {
  public:
    BackgroundQueue() = default;
    ~BackgroundQueue();
    BackgroundQueue(const BackgroundQueue&) = delete;
    BackgroundQueue& operator=(const BackgroundQueue&) = delete;

    // Queues `job`; when no thread can be had, it runs here and now.
    void Add(std::function<void()> job);
    // Whether a job is queued or running.
    bool Busy() const;
    // Returns once every job given so far has ended, calling `tick` (when given) here every
    // few hundredths of a second meanwhile.
    void Wait(const std::function<void()>& tick = {});

  private:
    void Work();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool running_ = false;  // a job has been taken and has not ended
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace tolmi
