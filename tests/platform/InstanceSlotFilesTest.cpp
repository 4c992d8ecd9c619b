#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/InstanceSlots.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// Whatever stands where a slot file belongs (a link to a file of the user's, a directory,
// a file with content) is never followed, emptied or written: the copies still count each
// other through the other slots, and what was there stays as it was.
TEST(InstanceSlotFilesTest, WhatStandsInASlotsPlaceIsNeverWritten) {
    struct Case {
        const char* what;
        std::function<void(TempDir&, const std::string& slot)> plant;
    } cases[] = {
        {"a link to a file of the user's",
         [](TempDir& t, const std::string& slot) {
             fs::create_symlink(t.File("mine.txt", "the user's own"), slot);
         }},
        {"a link to nothing",
         [](TempDir& t, const std::string& slot) { fs::create_symlink(t / "nothing", slot); }},
        {"a directory",
         [](TempDir& t, const std::string& slot) {
             t.Dir("slots/slot01");
             TempDir::Write(slot + "/inside", "the user's own");
         }},
        {"a file with content",
         [](TempDir&, const std::string& slot) { TempDir::Write(slot, "the user's own"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t;
        const std::string dir = t.Dir("slots");
        ::chmod(dir.c_str(), 0700);
        c.plant(t, dir + "/slot01");
        InstanceSlots first(dir);
        InstanceSlots second(dir);
        EXPECT_EQ(first.Acquire(), 1);
        EXPECT_EQ(second.Acquire(), 2);
        EXPECT_FALSE(fs::exists(t / "nothing")) << "a link is never followed to make a file";
        for (const char* mine : {"mine.txt", "slots/slot01/inside", "slots/slot01"}) {
            const std::string path = t / mine;
            if (fs::is_regular_file(path) && !fs::is_symlink(path)) {
                EXPECT_EQ(TempDir::Read(path), "the user's own") << mine;
            }
        }
    }
}

}  // namespace
}  // namespace tolmi
