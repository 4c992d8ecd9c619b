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
//
// The threads start one at a time, only while jobs wait that no thread is free to take:
// a thread costs more to start than a few small jobs take, so a little work is done by the
// threads already there, the owning thread included. A thread is started by whoever queues
// a job then, or by a new thread that finds jobs still waiting, so that the starts are
// spread over the threads.
template <typename Job>
class WorkPool {
  public:
    using Work = std::function<void(Job&)>;

    WorkPool(Work work, unsigned workers) : work_(std::move(work)), workers_(workers) {
        threads_.resize(workers_);
    }
    ~WorkPool() {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        // A thread being started is stored before the threads are told to end.
        stored_.wait(lock, [this] { return storing_ == 0; });
        lock.unlock();
        for (std::jthread& t : threads_) t.request_stop();
        threads_.clear();
    }
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // From any thread, a worker doing a job included.
    void Queue(std::unique_ptr<Job> job) {
        std::unique_lock lock(mutex_);
        queue_.push_back(std::move(job));
        if (idle_ > 0) {
            lock.unlock();
            work_ready_.notify_one();
            return;
        }
        // The owning thread waiting for the others takes the first job itself.
        if (ownerWaiting_) {
            finished_.notify_one();
            if (queue_.size() == 1) return;
        }
        StartIfWanted(lock);
    }

    // The jobs done so far, and with `backlog` set one of the queued ones done here when
    // more are waiting than the threads keep up with.
    std::vector<std::unique_ptr<Job>> Collect(bool backlog) {
        std::unique_ptr<Job> mine;
        std::vector<std::unique_ptr<Job>> done;
        {
            std::lock_guard lock(mutex_);
            done.swap(done_);
            if (backlog && queue_.size() > 2 * std::max<std::size_t>(running_, 1)) {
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
                    ownerWaiting_ = true;
                    finished_.wait_for(lock, std::chrono::milliseconds(100), [this] {
                        return busy_ == 0 || !done_.empty() || !queue_.empty();
                    });
                    ownerWaiting_ = false;
                    if (!queue_.empty()) mine = TakeQueued();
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
    // With the lock held: starts one more thread when jobs wait, no thread is free and
    // none is on its way. The lock is let go meanwhile and held again on return.
    void StartIfWanted(std::unique_lock<std::mutex>& lock) {
        if (queue_.empty() || idle_ > 0 || starting_ || stopping_ || started_ >= workers_) {
            return;
        }
        const unsigned slot = started_++;
        starting_ = true;
        ++storing_;
        lock.unlock();
        std::jthread thread;
        try {
            thread = std::jthread([this](std::stop_token stop) { Run(stop); });
        } catch (const std::system_error&) {
            // A thread that cannot be started leaves its share to the threads there are.
        }
        lock.lock();
        if (thread.joinable()) {
            threads_[slot] = std::move(thread);
        } else {
            starting_ = false;
        }
        if (--storing_ == 0 && stopping_) stored_.notify_all();
    }

    void Run(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        starting_ = false;
        ++running_;
        for (;;) {
            ++idle_;
            const bool more = work_ready_.wait(lock, stop, [this] { return !queue_.empty(); });
            --idle_;
            // A pool given up leaves what is still queued.
            if (!more || stop.stop_requested()) return;
            std::unique_ptr<Job> job = TakeQueued();
            ++busy_;
            // Jobs still waiting with no thread free: the next thread is started from here.
            StartIfWanted(lock);
            lock.unlock();
            work_(*job);
            lock.lock();
            --busy_;
            done_.push_back(std::move(job));
            if (ownerWaiting_) finished_.notify_one();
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
    std::mutex mutex_;
    std::condition_variable_any work_ready_;
    std::condition_variable finished_;
    std::condition_variable stored_;
    std::deque<std::unique_ptr<Job>> queue_;
    std::vector<std::unique_ptr<Job>> done_;
    std::size_t busy_ = 0;     // jobs a thread has taken and not yet done
    unsigned started_ = 0;     // threads started or on their way
    unsigned running_ = 0;     // threads that have begun
    unsigned idle_ = 0;        // threads waiting for a job
    unsigned storing_ = 0;     // threads started whose handles are not stored yet
    bool starting_ = false;    // a thread is on its way and has not begun yet
    bool ownerWaiting_ = false;
    bool stopping_ = false;
    // Last, so that the threads end before what they use goes.
    std::vector<std::jthread> threads_;
};

}  // namespace tolmi
