/*
 * Tests how the text of a search field becomes includes, excludes or an error, without a directory
 * tree on disk. Most tests run a table of fields through Parse and compare the parts of the
 * result: normalised patterns, their bases, the directory part they share, and the scope of an
 * exclude. The others check the Japanese error texts, and that row names and full DOS paths
 * convert into each other through that shared directory part.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "platform/Text.h"
#include "tests/Japanese.h"
#include "tree/PatternField.h"

namespace tolmi {
namespace {

using testing::J;
using Strings = std::vector<std::string>;

// A parse error is recorded as a failure and an empty field is returned, so the caller runs on.
// Tests that index into the includes or excludes must therefore assert their number first.
PatternField Parsed(const std::string& field) {
    auto r = PatternField::Parse(field);
    if (auto* e = std::get_if<PatternError>(&r)) {
        ADD_FAILURE() << field << ": " << text::ToUtf8(e->Text());
        return {};
    }
    return std::get<PatternField>(r);
}

// One-directory patterns are not trees: the flat search keeps them, byte for byte.
TEST(PatternFieldTest, AFieldWithoutSemicolonOrStarStarKeepsItsMeaning) {
    // "**" inside a name, as in "a**b", does not make a tree, and without a semicolon it is no
    // error either; the same item followed by ";c:\x\*.ini" is refused as StarStarNotAlone. A lone
    // "!x.ini" is likewise an ordinary name here, not an exclude.
    for (const char* field : {"c:\\windows\\*.ini", "!x.ini", "c:\\a**b\\*.ini", "\"c:\\x\\*.ini\"",
                              "*.ini", "c:\\windows\\sub*\\x.ini", "/etc/*.conf"}) {
        auto r = PatternField::Parse(field);
        ASSERT_TRUE(std::holds_alternative<PatternField>(r)) << field;
        EXPECT_FALSE(std::get<PatternField>(r).tree) << field;
    }
}

struct IncludeCase {
    std::string field;
    Strings texts;  // every include as used
    Strings bases;
    // The longest run of whole directories that all bases share: "c:\abc\" and "c:\abd\" give
    // "c:\", not "c:\ab". It is empty when the drives differ.
    std::string directoryPart;
};

TEST(PatternFieldTest, EveryFormOfInclude) {
    // In the last case both bases begin with the bytes of "c:\" and this character, which end in
    // 0x5C. A bytewise comparison would take that for a separator; the directory part must be
    // "c:\".
    const std::string hyo = "\x95\x5C";  // 表: its trail byte is a backslash
    // A relative second item continues from the directory of the first, "**" included:
    // "c:\windows\**\*.ini;*.cfg" gives "c:\windows\**\*.cfg". DOS paths get backslashes and lower
    // case, while paths from "/" keep their slashes. Quotes protect a semicolon and are then
    // removed, "." and ".." are resolved, empty items are dropped, and a final "**" gains a "*"
    // component.
    const std::vector<IncludeCase> cases = {
        {"c:\\windows\\**\\*.ini", {"c:\\windows\\**\\*.ini"}, {"c:\\windows\\"}, "c:\\windows\\"},
        {"c:/windows/**/*.ini", {"c:\\windows\\**\\*.ini"}, {"c:\\windows\\"}, "c:\\windows\\"},
        {"C:\\Windows\\**\\*.INI", {"c:\\windows\\**\\*.ini"}, {"c:\\windows\\"}, "c:\\windows\\"},
        {"c:\\windows\\*.ini;*.cfg",
         {"c:\\windows\\*.ini", "c:\\windows\\*.cfg"},
         {"c:\\windows\\", "c:\\windows\\"},
         "c:\\windows\\"},
        {"c:\\windows\\*.ini;system\\*.drv",
         {"c:\\windows\\*.ini", "c:\\windows\\system\\*.drv"},
         {"c:\\windows\\", "c:\\windows\\system\\"},
         "c:\\windows\\"},
        {"c:\\windows\\**\\*.ini;*.cfg",
         {"c:\\windows\\**\\*.ini", "c:\\windows\\**\\*.cfg"},
         {"c:\\windows\\", "c:\\windows\\"},
         "c:\\windows\\"},
        {"  c:\\a\\*.ini ; ;; c:\\b\\x\\*.ini  ;",
         {"c:\\a\\*.ini", "c:\\b\\x\\*.ini"},
         {"c:\\a\\", "c:\\b\\x\\"},
         "c:\\"},
        {"c:\\a\\*.ini;d:\\b\\*.ini", {"c:\\a\\*.ini", "d:\\b\\*.ini"}, {"c:\\a\\", "d:\\b\\"}, ""},
        {"c:\\abc\\*.ini;c:\\abd\\*.ini",
         {"c:\\abc\\*.ini", "c:\\abd\\*.ini"},
         {"c:\\abc\\", "c:\\abd\\"},
         "c:\\"},
        {"\"c:\\a;b\\*.ini\"", {"c:\\a;b\\*.ini"}, {"c:\\a;b\\"}, "c:\\a;b\\"},
        {"c:\\p\\\"x;y\"\\**\\*;c:\\p\\*.txt",
         {"c:\\p\\x;y\\**\\*", "c:\\p\\*.txt"},
         {"c:\\p\\x;y\\", "c:\\p\\"},
         "c:\\p\\"},
        {"c:\\users\\*\\appdata\\**\\*.ini",
         {"c:\\users\\*\\appdata\\**\\*.ini"},
         {"c:\\users\\"},
         "c:\\users\\"},
        {"c:\\windows\\..\\temp\\.\\**\\*", {"c:\\temp\\**\\*"}, {"c:\\temp\\"}, "c:\\temp\\"},
        {"c:\\w\\**", {"c:\\w\\**\\*"}, {"c:\\w\\"}, "c:\\w\\"},
        {"/etc/**", {"/etc/**/*"}, {"/etc/"}, "/etc/"},
        {"/etc/*.conf;ssh/*.conf",
         {"/etc/*.conf", "/etc/ssh/*.conf"},
         {"/etc/", "/etc/ssh/"},
         "/etc/"},
        {"/etc/**/*.conf;*.d", {"/etc/**/*.conf", "/etc/**/*.d"}, {"/etc/", "/etc/"}, "/etc/"},
        {"c:\\" + hyo + "\\**\\*.ini;c:\\" + hyo + "x\\*.ini",
         {"c:\\" + hyo + "\\**\\*.ini", "c:\\" + hyo + "x\\*.ini"},
         {"c:\\" + hyo + "\\", "c:\\" + hyo + "x\\"},
         "c:\\"},
    };
    for (const IncludeCase& c : cases) {
        SCOPED_TRACE(c.field);
        PatternField f = Parsed(c.field);
        EXPECT_TRUE(f.tree);
        Strings texts, bases;
        for (const IncludeItem& i : f.includes) {
            texts.push_back(i.text);
            bases.push_back(i.base);
        }
        // Comparing whole lists also checks the number of includes, with no index that could run
        // past the end.
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(bases, c.bases);
        EXPECT_EQ(f.directoryPart, c.directoryPart);
        EXPECT_TRUE(f.excludes.empty());
    }
}

TEST(PatternFieldTest, TheComponentsBelowTheBase) {
    PatternField f = Parsed("c:\\users\\*\\appdata\\**\\*.ini;c:\\w\\win.ini");
    ASSERT_EQ(f.includes.size(), 2u);
    // What follows the base starts at the first wildcard, so the fixed name "appdata" stays in
    // this list because it comes after "*".
    EXPECT_EQ(f.includes[0].below, (Strings{"*", "appdata", "**", "*.ini"}));
    EXPECT_TRUE(f.includes[0].starStar);
    EXPECT_EQ(f.includes[1].below, (Strings{"win.ini"}));
    EXPECT_FALSE(f.includes[1].starStar);
}

struct ExcludeCase {
    const char* item;
    // Empty unless the item gives a full path; then it is the deepest include base that holds the
    // path.
    std::string scope;
    Strings components;
    bool prune;
};

// Excludes apply after all includes, wherever they stand in the field.
TEST(PatternFieldTest, EveryFormOfExclude) {
    // With the bases "c:\w\" and "c:\w\sub\", "!c:\w\deep\er\x.ini" falls under the first and
    // keeps "deep", "er" and "x.ini" as components. A single name gets a leading "**", a name with
    // an inner separator does not, and a final separator sets prune.
    const std::vector<ExcludeCase> cases = {
        {"!*.log", "", {"**", "*.log"}, false},
        {"!temp\\**\\*", "", {"temp", "**", "*"}, false},
        {"!temp/sub/*.tmp", "", {"temp", "sub", "*.tmp"}, false},
        {"!cache\\", "", {"**", "cache"}, true},
        {"!a\\b\\", "", {"a", "b"}, true},
        {"!c:\\w\\sub\\tmp\\", "c:\\w\\sub\\", {"tmp"}, true},
        {"!c:\\w\\sub\\x.ini", "c:\\w\\sub\\", {"x.ini"}, false},
        {"!c:\\w\\deep\\er\\x.ini", "c:\\w\\", {"deep", "er", "x.ini"}, false},
        {"!\"a;b.txt\"", "", {"**", "a;b.txt"}, false},
        {"!*.LOG", "", {"**", "*.log"}, false},
    };
    for (const ExcludeCase& c : cases) {
        // In both positions "c:\w\sub\*.ini" comes after the exclude, so the scope "c:\w\sub\" can
        // be found only once all the includes are known.
        for (bool first : {true, false}) {
            const std::string field =
                first ? std::string(c.item) + ";c:\\w\\**\\*;c:\\w\\sub\\*.ini"
                      : std::string("c:\\w\\**\\*;") + c.item + ";c:\\w\\sub\\*.ini";
            SCOPED_TRACE(field);
            PatternField f = Parsed(field);
            ASSERT_EQ(f.includes.size(), 2u);
            ASSERT_EQ(f.excludes.size(), 1u);
            // The text stays as typed, with its "!", quotes and case; only the components are
            // normalised.
            EXPECT_EQ(f.excludes[0].text, c.item);
            EXPECT_EQ(f.excludes[0].scope, c.scope);
            EXPECT_EQ(f.excludes[0].components, c.components);
            EXPECT_EQ(f.excludes[0].prune, c.prune);
        }
    }
}

struct BadCase {
    const char* field;
    PatternError::Kind kind;
    const char* item;
};

TEST(PatternFieldTest, BadInputNamesTheItemAndWhatIsWrong) {
    using K = PatternError::Kind;
    // An open quote takes in the semicolons after it, so the item named runs to the end of the
    // field. Items are named without the blanks around them, and a field of excludes alone names
    // its first one.
    const std::vector<BadCase> cases = {
        {"c:\\a\\*.ini;\"c:\\b\\*.ini", K::UnmatchedQuote, "\"c:\\b\\*.ini"},
        {"c:\\a\\*.ini;c:\\b\\\"x;y\\*.ini", K::UnmatchedQuote, "c:\\b\\\"x;y\\*.ini"},
        {"c:\\a**b\\*.ini;c:\\x\\*.ini", K::StarStarNotAlone, "c:\\a**b\\*.ini"},
        {"c:\\a\\**\\x**.ini", K::StarStarNotAlone, "c:\\a\\**\\x**.ini"},
        {"c:\\a\\**;!x**\\", K::StarStarNotAlone, "!x**\\"},
        {"!*.log;!*.tmp", K::OnlyExcludes, "!*.log"},
        {"!*.log;", K::OnlyExcludes, "!*.log"},
        {"c:\\a\\**;!d:\\x\\", K::ExcludeOutside, "!d:\\x\\"},
        {"c:\\a\\**;!c:\\b\\x.ini", K::ExcludeOutside, "!c:\\b\\x.ini"},
        {"c:\\a\\**; ! ", K::EmptyExclude, "!"},
        {"c:\\a\\**\\<x>", K::BadName, "c:\\a\\**\\<x>"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.field);
        auto r = PatternField::Parse(c.field);
        ASSERT_TRUE(std::holds_alternative<PatternError>(r));
        const PatternError& e = std::get<PatternError>(r);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.item, c.item);
        // Only the start of the message is compared here, since the line after the item depends on
        // the kind.
        EXPECT_EQ(e.Text().find(J("検索パターンの項目に誤りがあります: ") + c.item + "\n"), 0u);
    }
}

TEST(PatternFieldTest, TheBoxTextsAreJapanese) {
    using K = PatternError::Kind;
    const std::vector<std::pair<K, const char*>> texts = {
        {K::UnmatchedQuote, "「\"」が閉じていません"},
        {K::StarStarNotAlone, "「**」は \\ と \\ の間にそれだけで書いてください"},
        {K::BadName, "ファイル名に使えない文字が含まれています"},
        {K::EmptyExclude, "「!」の後に除外する名前がありません"},
        {K::ExcludeOutside, "除外する場所が、どの検索対象の下にもありません"},
        {K::OnlyExcludes, "除外だけで、検索する対象がありません"},
    };
    for (const auto& [kind, what] : texts) {
        PatternError e{kind, "x", {}};
        EXPECT_EQ(e.Text(), J("検索パターンの項目に誤りがあります: ") + "x\n" + J(what));
    }
    // This kind is not in the table because its message ends with a reason, given as the third
    // member; the kinds above leave that empty.
    PatternError missing{K::BaseMissing, "c:\\nowhere\\**", J("パスが見つかりません")};
    EXPECT_EQ(missing.Text(), J("検索パターンの項目に誤りがあります: ") + "c:\\nowhere\\**\n" +
                                  J("検索するディレクトリがありません: パスが見つかりません"));
}

// A row is the path below the directory part; deleting it joins the two again.
TEST(PatternFieldTest, RowNamesAreThePathBelowTheDirectoryPart) {
    PatternField f = Parsed("c:\\windows\\*.ini;system\\*.drv");
    EXPECT_EQ(f.RowName("c:\\windows\\system\\mmsystem.drv"), "system\\mmsystem.drv");
    EXPECT_EQ(f.RowName("c:\\windows\\win.ini"), "win.ini");
    // The row is joined to the shared directory part, not to the base of its include, which would
    // give "system\" twice.
    EXPECT_EQ(f.DosPath("system\\mmsystem.drv"), "c:\\windows\\system\\mmsystem.drv");

    // Two drives share no directory part, so a row is the whole path and both conversions leave it
    // unchanged.
    PatternField apart = Parsed("c:\\a\\*.ini;d:\\b\\*.ini");
    EXPECT_EQ(apart.RowName("d:\\b\\x.ini"), "d:\\b\\x.ini");
    EXPECT_EQ(apart.DosPath("d:\\b\\x.ini"), "d:\\b\\x.ini");
}

}  // namespace
}  // namespace tolmi
