#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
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
    for (auto& h : holders) counts.insert(h->ReadLine());
    std::set<std::string> expected;
    for (int i = 1; i <= InstanceSlots::kSlots; ++i) expected.insert(std::to_string(i));
    EXPECT_EQ(counts, expected);

    EXPECT_EQ(InstanceSlots(dir.path()).Acquire(), 21);

    holders[7]->Kill();
    EXPECT_EQ(holders[7]->Wait(), 128 + SIGKILL);
    InstanceSlots mine(dir.path());
    EXPECT_EQ(mine.Acquire(), 20);

    for (auto& h : holders) h->CloseInput();
    for (auto& h : holders) h->Wait();
    EXPECT_EQ(InstanceSlots(dir.path()).Acquire(), 2) << "only this process's slot is held";
}

TEST(InstanceSlotsTest, CandidateDirectories) {
    ScopedEnv home("HOME", "/home/me");
    {
        ScopedEnv explicitDir("TOLMI_RUNTIME_DIR", "/somewhere/slots");
        ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/1234");
        ScopedEnv cache("XDG_CACHE_HOME", "/var/cache/me");
        EXPECT_EQ(InstanceSlots::CandidateDirectories(),
                  (std::vector<std::string>{"/somewhere/slots", "/run/user/1234/tolmi",
                                            "/var/cache/me/tolmi/slots"}));
    }
    ScopedEnv noExplicit("TOLMI_RUNTIME_DIR", nullptr);
    // Relative bases count as unset; no directory that another user could create first.
    ScopedEnv runtime("XDG_RUNTIME_DIR", "run/user");
    ScopedEnv cache("XDG_CACHE_HOME", "cache");
    EXPECT_EQ(InstanceSlots::CandidateDirectories(),
              (std::vector<std::string>{"/home/me/.cache/tolmi/slots"}));
}

// A slot directory that cannot be trusted is passed over for the next one, so the copies
// still count each other: were it taken for "nothing to count", every copy would be the
// first and back up the system files.
TEST(InstanceSlotsTest, UntrustedDirectoriesArePassedOver) {
    struct Case {
        const char* name;
        std::function<std::string(TempDir&)> make;  // empty: the host cannot make it
    };
    const Case cases[] = {
        {"a regular file", [](TempDir& t) { return t.File("plain"); }},
        {"below a regular file", [](TempDir& t) { return t.File("plain") + "/slots"; }},
        {"writable by everybody",
         [](TempDir& t) {
             std::string d = t.Dir("open");
             ::chmod(d.c_str(), 0777);
             return d;
         }},
        {"writable by the group",
         [](TempDir& t) {
             std::string d = t.Dir("group");
             ::chmod(d.c_str(), 0770);
             return d;
         }},
        {"a link to a private directory",
         [](TempDir& t) {
             std::string d = t.Dir("real");
             ::chmod(d.c_str(), 0700);
             std::filesystem::create_symlink(d, t / "link");
             return t / "link";
         }},
        {"owned by another user",
         [](TempDir& t) -> std::string {
             std::string d = t.Dir("theirs");
             ::chmod(d.c_str(), 0700);
             if (::chown(d.c_str(), ::geteuid() + 1, ::getegid()) != 0) return {};
             return d;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        std::string bad = c.make(tmp);
        if (bad.empty()) continue;  // only root can give a directory away
        const std::string good = tmp / "mine/slots";
        InstanceSlots first(std::vector<std::string>{bad, good});
        InstanceSlots second(std::vector<std::string>{bad, good});
        EXPECT_EQ(first.Acquire(), 1);
        EXPECT_EQ(second.Acquire(), 2);
        EXPECT_EQ(first.Directory(), good);
        struct stat st {};
        ASSERT_EQ(::stat((tmp / "mine").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << "created private to the user";
    }
}

TEST(InstanceSlotsTest, TheDefaultListCountsThroughTheFirstUsableDirectory) {
    TempDir tmp;
    ScopedEnv explicitDir("TOLMI_RUNTIME_DIR", tmp.File("plain"));
    ScopedEnv runtime("XDG_RUNTIME_DIR", tmp.Dir("run"));
    InstanceSlots first;
    InstanceSlots second;
    EXPECT_EQ(first.Acquire(), 1);
    EXPECT_EQ(second.Acquire(), 2);
    EXPECT_EQ(second.Directory(), tmp / "run/tolmi");
}

TEST(InstanceSlotsTest, NoUsableDirectoryAtAllCountsAsAlone) {
    TempDir dir;
    std::string plain = dir.File("plain", "x");
    InstanceSlots slots(plain + "/slots");
    EXPECT_EQ(slots.Acquire(), 1);
    EXPECT_EQ(slots.Directory(), "");
}

}  // namespace
}  // namespace tolmi
