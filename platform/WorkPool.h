#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tolmi {

// A few threads that do queued jobs, and the jobs on their way: the owning thread queues
// them and takes them back done. It also takes a queued job itself whenever the queue grows
// long, and at the end, so that the work always finishes even when no thread could be
// started. A job being done may queue further jobs (a directory its subdirectories); the
// pool is finished once no job is queued and none is being done.
template <typename Job>
class WorkPool {
  public:
    using Work = std::function<void(Job&)>;

    WorkPool(Work work, unsigned workers) : work_(std::move(work)), workers_(workers) {}
    ~WorkPool() {
        for (std::jthread& t : threads_) t.request_stop();
    }
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // From any thread, a worker doing a job included.
    void Queue(std::unique_ptr<Job> job) {
        std::call_once(started_, [this] { Start(); });
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(job));
        }
        work_ready_.notify_one();
    }

    // The jobs done so far, and with `backlog` set one of the queued ones done here when
    // more are waiting than the threads keep up with.
    std::vector<std::unique_ptr<Job>> Collect(bool backlog) {
        std::unique_ptr<Job> mine;
        std::vector<std::unique_ptr<Job>> done;
        {
            std::lock_guard lock(mutex_);
            done.swap(done_);
            if (backlog && queue_.size() > 2 * std::max<std::size_t>(threads_.size(), 1)) {
                mine = TakeQueued();
            }
        }
        if (mine) {
            work_(*mine);
            done.push_back(std::move(mine));
        }
        return done;
    }

    // Waits, helping, until every queued job is done; `tick` runs at least every tenth of
    // a second meanwhile, with the jobs done since the last one.
    template <typename Tick>
    void Finish(Tick&& tick) {
        for (;;) {
            std::unique_ptr<Job> mine;
            std::vector<std::unique_ptr<Job>> done;
            bool all = false;
            {
                std::unique_lock lock(mutex_);
                if (!queue_.empty()) {
                    mine = TakeQueued();
                } else if (busy_ > 0 && done_.empty()) {
                    finished_.wait_for(lock, std::chrono::milliseconds(100),
                                       [this] { return busy_ == 0 || !done_.empty(); });
                }
                done.swap(done_);
                all = !mine && queue_.empty() && busy_ == 0;
            }
            if (mine) {
                work_(*mine);
                done.push_back(std::move(mine));
            }
            tick(done);
            if (all) return;
        }
    }

  private:
    void Start() {
        // A thread that cannot be started leaves its share to the owning thread.
        for (unsigned i = 0; i < workers_; ++i) {
            try {
                threads_.emplace_back([this](std::stop_token stop) { Run(stop); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    void Run(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (!work_ready_.wait(lock, stop, [this] { return !queue_.empty(); })) return;
            std::unique_ptr<Job> job = TakeQueued();
            ++busy_;
            lock.unlock();
            work_(*job);
            lock.lock();
            --busy_;
            done_.push_back(std::move(job));
            finished_.notify_one();
        }
    }

    // With the lock held.
    std::unique_ptr<Job> TakeQueued() {
        std::unique_ptr<Job> job = std::move(queue_.front());
        queue_.pop_front();
        return job;
    }

    const Work work_;
    const unsigned workers_;
    std::once_flag started_;
    std::mutex mutex_;
    std::condition_variable_any work_ready_;
    std::condition_variable finished_;
    std::deque<std::unique_ptr<Job>> queue_;
    std::vector<std::unique_ptr<Job>> done_;
    std::size_t busy_ = 0;  // jobs a thread has taken and not yet done
    // Last, so that the threads end before what they use goes.
    std::vector<std::jthread> threads_;
};

}  // namespace tolmi
