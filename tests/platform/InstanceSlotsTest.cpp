/*
 * Checks how running copies count each other through slots in a shared directory. Acquire returns
 * the number of copies holding a slot, the caller included, and a copy that finds every slot taken
 * gets 21 and holds none. A slot lasts as long as its object or process, so each expected number
 * follows from which copies are alive at that line, and the order of the steps matters. The later
 * tests cover the choice of directory and one that cannot be made.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/InstanceSlots.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"
#include "tests/platform/ChildProcess.h"

namespace tolmi {
namespace {

using testing::ChildProcess;
using testing::ScopedEnv;
using testing::TempDir;

TEST(InstanceSlotsTest, CountsCopiesInOneProcess) {
    TempDir dir;
    const std::string slots = dir / "run/tolmi";
    auto first = std::make_unique<InstanceSlots>(slots);
    auto second = std::make_unique<InstanceSlots>(slots);
    auto third = std::make_unique<InstanceSlots>(slots);
    EXPECT_EQ(first->Acquire(), 1);
    EXPECT_EQ(second->Acquire(), 2);
    EXPECT_EQ(third->Acquire(), 3);

    second.reset();  // a copy that ends frees its slot
    InstanceSlots fourth(slots);
    // First, third and this copy hold slots, so the count is 3 although the freed slot was the
    // second.
    EXPECT_EQ(fourth.Acquire(), 3);
    InstanceSlots fifth(slots);
    EXPECT_EQ(fifth.Acquire(), 4);

    struct stat st {};
    ASSERT_EQ(::stat(slots.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(InstanceSlotsTest, TheTwentyFirstCopyTakesNothing) {
    TempDir dir;
    std::vector<std::unique_ptr<InstanceSlots>> copies;
    for (int i = 1; i <= InstanceSlots::kSlots; ++i) {
        copies.push_back(std::make_unique<InstanceSlots>(dir.path()));
        EXPECT_EQ(copies.back()->Acquire(), i);
    }
    InstanceSlots extra(dir.path());
    EXPECT_EQ(extra.Acquire(), 21);
    EXPECT_EQ(extra.Acquire(), 21);

    // Nineteen copies remain, so the late one counts 20 and fills the gap before extra tries
    // again.
    copies[4].reset();
    InstanceSlots late(dir.path());
    EXPECT_EQ(late.Acquire(), 20);
    EXPECT_EQ(extra.Acquire(), 21) << "the late copy holds the freed slot";
}

TEST(InstanceSlotsTest, AcquiringAgainKeepsOneSlot) {
    TempDir dir;
    InstanceSlots a(dir.path());
    EXPECT_EQ(a.Acquire(), 1);
    EXPECT_EQ(a.Acquire(), 1);
    InstanceSlots b(dir.path());
    EXPECT_EQ(b.Acquire(), 2);
}

// Twenty copies started at once each get a different count, and a copy that is killed
// gives its slot back without any clean-up of its own.
TEST(InstanceSlotsTest, CopiesAsProcesses) {
    TempDir dir;
    const std::string tool = std::string(TOLMI_TOOLS_DIR) + "/slot_holder";
    std::vector<std::unique_ptr<ChildProcess>> holders;
    for (int i = 0; i < InstanceSlots::kSlots; ++i) {
        holders.push_back(
            std::make_unique<ChildProcess>(std::vector<std::string>{tool, dir.path()}));
        ASSERT_TRUE(holders.back()->Started());
    }
    std::set<std::string> counts;
    // Reading a line from every holder waits until all twenty have their slots; the check for 21
    // below depends on that. Two equal counts would merge in the set and leave it smaller than
    // expected.
    for (auto& h : holders) counts.insert(h->ReadLine());
    std::set<std::string> expected;
    for (int i = 1; i <= InstanceSlots::kSlots; ++i) expected.insert(std::to_string(i));
    EXPECT_EQ(counts, expected);

    EXPECT_EQ(InstanceSlots(dir.path()).Acquire(), 21);

    holders[7]->Kill();
    // Waiting for the killed process to end comes before the next Acquire, which counts the 19
    // left plus itself.
    EXPECT_EQ(holders[7]->Wait(), 128 + SIGKILL);
    InstanceSlots mine(dir.path());
    EXPECT_EQ(mine.Acquire(), 20);

    for (auto& h : holders) h->CloseInput();
    for (auto& h : holders) h->Wait();
    EXPECT_EQ(InstanceSlots(dir.path()).Acquire(), 2) << "only this process's slot is held";
}

TEST(InstanceSlotsTest, DefaultDirectory) {
    {
        ScopedEnv explicitDir("TOLMI_RUNTIME_DIR", "/somewhere/slots");
        EXPECT_EQ(InstanceSlots::DefaultDirectory(), "/somewhere/slots");
    }
    // Stays in force to the end of the test, since an explicit directory would win over both
    // fallbacks.
    ScopedEnv noExplicit("TOLMI_RUNTIME_DIR", nullptr);
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/1234");
        EXPECT_EQ(InstanceSlots::DefaultDirectory(), "/run/user/1234/tolmi");
    }
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(InstanceSlots::DefaultDirectory(), "/tmp/tolmi-" + std::to_string(::geteuid()));
}

TEST(InstanceSlotsTest, UnusableDirectoryCountsAsAlone) {
    TempDir dir;
    // A regular file stands where the parent directory would be, so no slot directory can be made
    // below it.
    std::string plain = dir.File("plain", "x");
    EXPECT_EQ(InstanceSlots(plain + "/slots").Acquire(), 1);
}

}  // namespace
}  // namespace tolmi
