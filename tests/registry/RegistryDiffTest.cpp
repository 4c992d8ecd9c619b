#include "registry/RegistryDiff.h"

#include <gtest/gtest.h>

#include "registry/RegistryValueData.h"
#include "tests/registry/RecordedRegistry.h"

namespace tolmi::registry {
namespace {

using Kind = RegistryChange::Kind;
using testing::RecordedRegistry;

RegistryDiffResult DiffRecorded(const std::string& pair) {
    WineRegistryFile before = WineRegistryFile::Parse(RecordedRegistry(pair + ".before"));
    WineRegistryFile after = WineRegistryFile::Parse(RecordedRegistry(pair + ".after"));
    EXPECT_TRUE(before.ok() && after.ok());
    return DiffRegistries(before, after);
}

TEST(RegistryDiffTest, RegAddGivesItsKeyAndValueAndHidesTheRewrittenStamps) {
    RegistryDiffResult diff = DiffRecorded("user.reg-regadd");
    ASSERT_EQ(diff.changes.size(), 2u);
    EXPECT_EQ(diff.changes[0].kind, Kind::KeyAdded);
    EXPECT_EQ(diff.changes[0].key, "Software\\Tolmi Test");
    EXPECT_EQ(diff.changes[1].kind, Kind::ValueAdded);
    EXPECT_EQ(diff.changes[1].value, "Name");
    EXPECT_EQ(RegistryValueData::Decode(diff.changes[1].after).text, "テスト値");
    EXPECT_EQ(diff.changedKeys, 1u);
    EXPECT_EQ(diff.hiddenLines, 2u);  // the stamp and the #time= of [Software\\Wine\\Fonts]
    EXPECT_FALSE(diff.StampsOnly());
}

TEST(RegistryDiffTest, AStartOfWineAloneChangesOnlyStamps) {
    RegistryDiffResult diff = DiffRecorded("user.reg-update");
    EXPECT_TRUE(diff.changes.empty());
    EXPECT_GT(diff.hiddenLines, 0u);
    EXPECT_TRUE(diff.StampsOnly());
}

TEST(RegistryDiffTest, AnUpdateOfThePrefixIsMoreThanStamps) {
    RegistryDiffResult diff = DiffRecorded("system.reg-update");
    EXPECT_FALSE(diff.StampsOnly());
    EXPECT_GT(diff.changedKeys, 0u);
    EXPECT_GT(diff.hiddenLines, diff.changedKeys);
    // Sorted by key path, case-insensitively, whatever order the file had.
    for (std::size_t i = 1; i < diff.changes.size(); ++i)
        EXPECT_LE(FoldCase(diff.changes[i - 1].key), FoldCase(diff.changes[i].key)) << i;
}

TEST(RegistryDiffTest, ValuesAndKeysCompareAsTheRegistryNamesThem) {
    WineRegistryFile before = WineRegistryFile::Parse(
        "WINE REGISTRY Version 2\n\n"
        "[Software\\\\A] 1\n\"Same\"=\"1\"\n\"Changed\"=dword:00000001\n\"Gone\"=\"x\"\n@=\"d\"\n\n"
        "[Software\\\\Removed] 1\n\"V\"=\"1\"\n\n"
        "[Software\\\\Case] 1\n\"Name\"=\"1\"\n");
    WineRegistryFile after = WineRegistryFile::Parse(
        "WINE REGISTRY Version 2\n\n"
        "[software\\\\case] 2\n#time=1\n\"NAME\"=\"1\"\n\n"
        "[Software\\\\A] 2\n\"Same\"=\"1\"\n\"changed\"=dword:00000002\n\"New\"=hex:01\n#link\n\n");
    ASSERT_TRUE(before.ok() && after.ok());
    RegistryDiffResult diff = DiffRegistries(before, after);
    struct Expected {
        Kind kind;
        const char* key;
        const char* value;
        const char* before;
        const char* after;
    } expected[] = {
        {Kind::ValueAdded, "Software\\A", "#link", "", ""},
        {Kind::ValueRemoved, "Software\\A", "", "\"d\"", ""},
        {Kind::ValueChanged, "Software\\A", "changed", "dword:00000001", "dword:00000002"},
        {Kind::ValueRemoved, "Software\\A", "Gone", "\"x\"", ""},
        {Kind::ValueAdded, "Software\\A", "New", "", "hex:01"},
        {Kind::KeyRemoved, "Software\\Removed", "", "", ""},
        {Kind::ValueRemoved, "Software\\Removed", "V", "\"1\"", ""},
    };
    ASSERT_EQ(diff.changes.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(diff.changes[i].kind, expected[i].kind);
        EXPECT_EQ(diff.changes[i].key, expected[i].key);
        EXPECT_EQ(diff.changes[i].value, expected[i].value);
        EXPECT_EQ(diff.changes[i].before, expected[i].before);
        EXPECT_EQ(diff.changes[i].after, expected[i].after);
    }
    EXPECT_TRUE(diff.changes[0].flag);
    EXPECT_TRUE(diff.changes[1].defaultValue);
    EXPECT_EQ(diff.changedKeys, 2u);
    EXPECT_EQ(diff.hiddenLines, 3u);  // two stamps, one #time= added
}

}  // namespace
}  // namespace tolmi::registry
