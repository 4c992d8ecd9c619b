#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/WorkPool.h"

namespace tolmi {
namespace {

// A job that queues more jobs while it is being done, as a directory queues its
// subdirectories: every job is done once and handed back once, on any number of threads,
// none included.
TEST(WorkPoolTest, JobsThatQueueJobsAllFinishOnce) {
    struct Job {
        int depth;
        int id;
    };
    for (unsigned workers : {0u, 1u, 4u, 8u}) {
        std::atomic<int> next{1};
        std::atomic<int> done{0};
        WorkPool<Job>* self = nullptr;
        WorkPool<Job> pool(
            [&](Job& job) {
                ++done;
                if (job.depth == 0) return;
                for (int k = 0; k < 3; ++k) {
                    self->Queue(std::make_unique<Job>(Job{job.depth - 1, next++}));
                }
            },
            workers);
        self = &pool;
        pool.Queue(std::make_unique<Job>(Job{6, 0}));
        std::multiset<int> back;
        pool.Finish([&](std::vector<std::unique_ptr<Job>>& jobs) {
            for (const auto& job : jobs) back.insert(job->id);
        });
        const int all = 1093;  // 1 + 3 + ... + 3^6
        EXPECT_EQ(done.load(), all) << workers;
        EXPECT_EQ(back.size(), static_cast<std::size_t>(all)) << workers;
        EXPECT_EQ(std::set<int>(back.begin(), back.end()).size(), back.size()) << workers;
    }
}

// The threads start as work waits that no thread is free to take: jobs that each wait for
// another thread to join in are shared by as many threads as the pool may have, and never
// by more.
TEST(WorkPoolTest, WaitingJobsAreSharedByTheThreadsStartedForThem) {
    for (unsigned workers : {1u, 3u}) {
        std::mutex m;
        std::set<std::thread::id> seen;
        const std::size_t wanted = workers + 1;  // the owning thread helps too
        auto job = [&](int&) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            {
                std::lock_guard lock(m);
                seen.insert(std::this_thread::get_id());
            }
            while (std::chrono::steady_clock::now() < deadline) {
                {
                    std::lock_guard lock(m);
                    if (seen.size() >= wanted) return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
        WorkPool<int> pool(job, workers);
        for (int k = 0; k < 8; ++k) pool.Queue(std::make_unique<int>(k));
        std::size_t back = 0;
        pool.Finish([&](std::vector<std::unique_ptr<int>>& jobs) { back += jobs.size(); });
        EXPECT_EQ(back, 8u) << workers;
        EXPECT_EQ(seen.size(), wanted) << workers;
    }
}

// A pool given up before its jobs are done (a walk left by an exception) ends every thread
// it started, those still on their way included, before it is gone: no job runs after.
TEST(WorkPoolTest, APoolGivenUpEndsItsThreadsFirst) {
    for (int round = 0; round < 20; ++round) {
        std::atomic<bool> gone{false};
        std::atomic<int> late{0};
        std::atomic<int> done{0};
        {
            WorkPool<int> pool(
                [&](int&) {
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                    if (gone) ++late;
                    ++done;
                },
                8);
            for (int k = 0; k < 200; ++k) pool.Queue(std::make_unique<int>(k));
        }
        gone = true;
        const int before = done.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(late.load(), 0) << round;
        EXPECT_EQ(done.load(), before) << round;
    }
}

}  // namespace
}  // namespace tolmi
