/*
 * One mutex guards the jobs, both flags and the thread handle. Add and the destructor signal Work,
 * and Work signals Wait after each job; both sides sleep on one condition variable, hence
 * notify_all.
 */
#include "platform/BackgroundQueue.h"

#include <chrono>
#include <system_error>
#include <utility>

namespace tolmi {

BackgroundQueue::~BackgroundQueue() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void BackgroundQueue::Add(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { Work(); });
            } catch (const std::system_error&) {
            }
        }
        if (thread_.joinable()) {
            jobs_.push_back(std::move(job));
            // A moved-from function need not be empty; clearing it tells the test below that the
            // job was queued.
            job = nullptr;
        }
    }
    if (job) {
        job();
        return;
    }
    changed_.notify_all();
}

bool BackgroundQueue::Busy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_ || !jobs_.empty();
}

void BackgroundQueue::Wait(const std::function<void()>& tick) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (running_ || !jobs_.empty()) {
        changed_.wait_for(lock, std::chrono::milliseconds(25));
        if (tick && (running_ || !jobs_.empty())) {
            lock.unlock();
            tick();
            lock.lock();
        }
    }
}

void BackgroundQueue::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
        // ending_ alone does not stop the loop: jobs still queued run first.
        if (jobs_.empty()) return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // Set under the same lock as the pop, so Wait never sees an empty queue while a job is
        // pending.
        running_ = true;
        lock.unlock();
        job();
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
}

}  // namespace tolmi
