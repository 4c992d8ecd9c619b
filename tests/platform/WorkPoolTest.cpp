#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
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

}  // namespace
}  // namespace tolmi
