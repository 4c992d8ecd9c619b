#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "monitor/FieldSnapshot.h"
#include "platform/FileSystem.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

using testing::TempDir;

class FieldSnapshotTest : public ::testing::Test {
  protected:
    FieldSnapshotTest() {
        tmp.File("c/WINDOWS/WIN.INI");
        tmp.File("c/WINDOWS/System/deep/X.INI");
        tmp.File("c/WINDOWS/System/old.drv");
        tmp.File("c/WINDOWS/temp/keep.ini");
        tmp.File("c/TOLMI/readme.txt");
    }

    static std::vector<std::string> Names(const Snapshot& s) {
        std::vector<std::string> names;
        for (const SnapshotEntry& e : s.entries) names.emplace_back(e.Name());
        return names;
    }

    TempDir tmp;
    FileSystem fs{tmp.Drives()};
};

// What the press keeps of the field before anything is read: the pattern, whether it names
// a tree, where the search splits it, or why it is refused.
TEST_F(FieldSnapshotTest, TheFieldIsReadOnceAsThePressBegins) {
    using Kind = PatternError::Kind;
    struct Case {
        const char* typed;
        bool starting;
        std::optional<Kind> refused;
        const char* pattern;
        bool tree;
        const char* dirPart;
    } cases[] = {
        // Trailing blanks go, a leading one stays: a host name may begin with one.
        {"C:\\Windows\\*.INI  ", true, {}, "c:\\windows\\*.ini", false, "c:\\windows\\"},
        {" c:\\*.ini", true, {}, " c:\\*.ini", false, " c:\\"},
        // A bare drive keeps its "a:".
        {"a:*.ini", true, {}, "a:*.ini", false, "a:"},
        {"c:\\windows\\**\\*.ini", true, {}, "c:\\windows\\**\\*.ini", true, "c:\\windows\\"},
        {"c:\\windows\\*.ini;c:\\tolmi\\*.txt",
         true,
         {},
         "c:\\windows\\*.ini;c:\\tolmi\\*.txt",
         true,
         "c:\\"},
        {"c:\\windows\\a**b\\*.ini;c:\\*.ini", true, Kind::StarStarNotAlone,
         "c:\\windows\\a**b\\*.ini;c:\\*.ini", false, ""},
        {"!*.ini;!*.txt", true, Kind::OnlyExcludes, "!*.ini;!*.txt", false, ""},
        // A base that is not there is bad input at a start only; at a stop the run reports
        // its files gone.
        {"c:\\nothere\\**\\*.ini", true, Kind::BaseMissing, "c:\\nothere\\**\\*.ini", false, ""},
        {"c:\\nothere\\**\\*.ini", false, {}, "c:\\nothere\\**\\*.ini", true, "c:\\nothere\\"},
    };
    for (const Case& c : cases) {
        const FieldSnapshot field(c.typed, c.starting, fs);
        EXPECT_EQ(field.Pattern(), c.pattern) << c.typed;
        if (c.refused) {
            ASSERT_NE(field.Refusal(), nullptr) << c.typed;
            EXPECT_EQ(field.Refusal()->kind, *c.refused) << c.typed;
            continue;
        }
        EXPECT_EQ(field.Refusal(), nullptr) << c.typed;
        EXPECT_EQ(field.Tree(), c.tree) << c.typed;
        EXPECT_EQ(field.DirectoryPart(), c.dirPart) << c.typed;
    }
}

TEST_F(FieldSnapshotTest, AOneDirectoryFieldReadsThatDirectoryAlone) {
    std::vector<ExcludedEntry> excluded;
    std::vector<std::size_t> heard;
    const FieldSnapshot field("c:\\windows\\*.ini", true, fs);

    const Snapshot s = field.Read(
        fs, tmp / "c/TOLMI", [&heard](std::size_t files) { heard.push_back(files); }, excluded);

    EXPECT_FALSE(s.tree);
    EXPECT_EQ(Names(s), std::vector<std::string>{"win.ini"});
    EXPECT_EQ(s.hostDir, tmp / "c/WINDOWS");
    EXPECT_FALSE(heard.empty());
}

// A tree takes the field's excludes and those of exclude.txt, says what they took out, and
// knows the host directory of each base; a base gone at a stop has none.
TEST_F(FieldSnapshotTest, ATreeFieldWalksItsBasesWithTheirExcludes) {
    tmp.File("c/TOLMI/exclude.txt", "keep.ini\n");
    const FieldSnapshot field("c:\\windows\\**\\*.ini;!deep\\;c:\\nothere\\*.ini", false, fs);
    ASSERT_EQ(field.Refusal(), nullptr);
    std::vector<ExcludedEntry> excluded;

    const Snapshot s = field.Read(fs, tmp / "c/TOLMI", {}, excluded);

    EXPECT_TRUE(s.tree);
    EXPECT_EQ(Names(s), std::vector<std::string>{"windows\\win.ini"});
    std::vector<std::string> out;
    for (const ExcludedEntry& e : excluded) out.push_back(e.name);
    EXPECT_EQ(out,
              (std::vector<std::string>{"windows\\system\\deep\\", "windows\\temp\\keep.ini"}));
    ASSERT_EQ(s.bases.size(), 2u);
    EXPECT_EQ(s.bases[0].host, tmp / "c/WINDOWS");
    EXPECT_NE(s.bases[0].id, FileId{});
    EXPECT_EQ(s.bases[1].host, "");
}

}  // namespace
}  // namespace tolmi
