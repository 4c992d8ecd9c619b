/*
 * Tests an exclude list kept in a text file: Save adds patterns under scope headings, Read turns
 * the lines back into rules, and a tree walk applies them together with a search field's own. The
 * fixture's tests share one path in a temporary directory, and several write the file by hand to
 * see how a user's text is handled. The last test does without the fixture, as its threads need
 * their own objects on one path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "tests/Japanese.h"
#include "tests/TempDir.h"
#include "tree/ExcludeFile.h"
#include "tree/TreeWalk.h"

namespace tolmi {
namespace {

using testing::J;
using testing::TempDir;
using Strings = std::vector<std::string>;

class ExcludeFileTest : public ::testing::Test {
  protected:
    TempDir tmp;
    // Members are initialised in the order they are declared, so tmp must stand before path, and
    // path before file.
    std::string path = tmp / "exclude.txt";
    ExcludeFile file{path};
    HostCompressedFiles files;
};

TEST_F(ExcludeFileTest, AMissingFileHasNoRulesAndIsNotMade) {
    ExcludeFile::Contents c = file.Read();
    EXPECT_FALSE(c.exists);
    EXPECT_TRUE(c.error.empty());
    EXPECT_TRUE(c.rules.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

// CP932, CR LF, comments, headings as scopes; what a user wrote stays as it was.
TEST_F(ExcludeFileTest, SavesRoundTripUnderTheirHeadings) {
    const std::string hyo = "\x95\x5C";  // 表
    ASSERT_TRUE(file.Save("", {"!*.log"}, files));
    EXPECT_EQ(TempDir::Read(path), "!*.log\r\n");
    ASSERT_TRUE(file.Save("c:\\windows\\", {"temp\\", "!" + hyo + "*.tmp"}, files));
    // "*.LOG" counts as the "!*.log" already kept, whatever its case or leading "!". "*.bak" has
    // no scope, so it goes above the first heading.
    ASSERT_TRUE(file.Save("", {"*.bak", "*.LOG"}, files));  // the second is there already
    // Other case and no final backslash, yet the same scope: "cache\" joins the existing heading
    // instead of opening a second one.
    ASSERT_TRUE(file.Save("C:\\WINDOWS", {"cache\\"}, files));
    EXPECT_EQ(TempDir::Read(path),
              "!*.log\r\n*.bak\r\n[c:\\windows\\]\r\ntemp\\\r\n!" + hyo + "*.tmp\r\ncache\\\r\n");

    // A comment and a blank line the user added stay where they are.
    TempDir::Write(path, "# mine\r\n!*.log\r\n\r\n[c:\\windows\\]\r\ntemp\\\r\n");
    ASSERT_TRUE(file.Save("", {"*.old"}, files));
    EXPECT_EQ(TempDir::Read(path),
              "# mine\r\n!*.log\r\n*.old\r\n\r\n[c:\\windows\\]\r\ntemp\\\r\n");

    ExcludeFile::Contents c = file.Read();
    EXPECT_TRUE(c.exists);
    EXPECT_TRUE(c.badLines.empty());
    // Six lines give three rules; the comment, the blank line and the heading give none.
    ASSERT_EQ(c.rules.Rules().size(), 3u);
    const ExcludeRule& log = c.rules.Rules()[0].rule;
    EXPECT_EQ(log.scopeDos, "");
    // A pattern without a separator gets a leading "**", so it holds at any depth.
    EXPECT_EQ(log.components, (Strings{"**", "*.log"}));
    EXPECT_EQ(log.source, "exclude.txt: !*.log");
    const ExcludeRule& temp = c.rules.Rules()[2].rule;
    EXPECT_EQ(temp.scopeDos, "c:\\windows\\");
    EXPECT_EQ(temp.components, (Strings{"**", "temp"}));
    EXPECT_TRUE(temp.prune);
    EXPECT_EQ(temp.source, "exclude.txt: [c:\\windows\\] temp\\");
}

TEST_F(ExcludeFileTest, LinesThatAreNoExcludeAreNamed) {
    // Line numbers start at 1 and count headings, so "**x\" is 2 and "<bad>" is 4. LF and CR LF
    // may be mixed, and the last line needs no line end.
    TempDir::Write(path, "*.log\n**x\\\r\n[c:\\w\\]\r\n<bad>\r\n#*.ini\r\nok.txt");
    ExcludeFile::Contents c = file.Read();
    EXPECT_EQ(c.badLines, (std::vector<std::size_t>{2, 4}));
    EXPECT_EQ(c.rules.Rules().size(), 2u);
}

TEST_F(ExcludeFileTest, AFileThatCannotBeWrittenSaysWhy) {
    const std::string dir = tmp.Dir("ro");
    if (!tmp.MakeUnwritable(dir)) GTEST_SKIP() << "a directory cannot be made unwritable here";
    ExcludeFile inside(dir + "/exclude.txt");
    std::string error;
    EXPECT_FALSE(inside.Save("", {"*.log"}, files, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(dir + "/exclude.txt"));
}

// The kept excludes take part in a walk as the field's do, a heading's only below it.
TEST_F(ExcludeFileTest, KeptExcludesApplyToAWalk) {
    FileSystem fs(tmp.Drives());
    tmp.File("c/w/a.ini");
    tmp.File("c/w/a.log");
    tmp.File("c/w/temp/t.ini");
    tmp.File("c/v/temp/t.ini");
    TempDir::Write(path, "*.log\r\n[c:\\w\\]\r\ntemp\\\r\n");
    ExcludeRules rules = file.Read().rules;
    auto field = std::get<PatternField>(PatternField::Parse("c:\\w\\**;c:\\v\\**"));
    rules.AddField(field);
    TreeListing l = TreeWalk(fs).Walk(field, rules);
    Strings names;
    for (const FoundFile& f : l.found.files) names.emplace_back(f.Name());
    EXPECT_EQ(names, (Strings{"w\\a.ini", "v\\temp\\t.ini"}));
    // A pruned directory is recorded once, with its final backslash; t.ini below it gets no entry.
    EXPECT_EQ(l.excluded,
              (std::vector<ExcludedEntry>{{"w\\a.log", "exclude.txt: *.log"},
                                          {"w\\temp\\", "exclude.txt: [c:\\w\\] temp\\"}}));
}

}  // namespace
}  // namespace tolmi

namespace tolmi {
namespace {

// Copies of the program saving at once each read what the one before wrote: no exclude is
// lost.
TEST(ExcludeFileSavesTest, CopiesSavingAtOnceLoseNothing) {
    testing::TempDir tmp;
    const std::string path = tmp / "exclude.txt";
    // The names a0.tmp to b39.tmp all differ, so no save is dropped as a duplicate and 80 rules
    // must remain.
    constexpr int kEach = 40;
    auto saver = [&](char name) {
        HostCompressedFiles files;
        ExcludeFile file(path);
        for (int i = 0; i < kEach; ++i) {
            EXPECT_TRUE(file.Save("", {std::string(1, name) + std::to_string(i) + ".tmp"}, files));
        }
    };
    std::thread a(saver, 'a');
    std::thread b(saver, 'b');
    a.join();
    b.join();
    ExcludeFile::Contents c = ExcludeFile(path).Read();
    EXPECT_EQ(c.rules.Rules().size(), 2u * kEach);
}

}  // namespace
}  // namespace tolmi
