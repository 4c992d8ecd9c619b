/*
 * Checks wildcard matching against names and results recorded on Windows, then against single
 * pairs of pattern and name. Further tests cover patterns that must not compile, patterns too long
 * for the one-word matcher, and the test for a pattern that matches everything. The tables hold
 * most of the rules, so a change in matching shows up as a row that fails.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/Wildcard.h"

namespace tolmi {
namespace {

// The names of Wine's FindFirstFile wildcard test, whose expected results were recorded on
// Windows, without the ones that begin with a dot (hidden here).
const std::vector<std::string> kNames = {"a", "a..a", "a.a", "a.a.a", "aa", "aaa", "aaaa", " .a"};
// Built from kNames and copied into kRows, so the three must stay in this order: objects in one
// file are initialised from top to bottom.
const std::set<std::string> kAll(kNames.begin(), kNames.end());
const std::set<std::string> kNoExtension = {"a", "aa", "aaa", "aaaa"};

// One pattern with the exact set of kNames it finds; a name too many fails the row just as a
// missing one does.
struct Row {
    const char* pattern;
    std::set<std::string> found;
};

// Windows also matches names by their 8.3 short names, which this host has none of: "*aa*"
// and "aa*.*" find "a.a.a" (short name AA~1.A) there, and not here.
const Row kRows[] = {
    {"*", kAll},
    {"**", kAll},
    {"*.*", kAll},
    {"*.*.*", kAll},
    {"*.*.", kAll},
    {"**.", kAll},
    {"*. ", kAll},
    {"* . ", kAll},
    {"*.. ", kAll},
    {"*a ", kAll},
    {"*.", kNoExtension},
    {"*..", kNoExtension},
    {"* .", kNoExtension},
    {"*. .", kNoExtension},
    {"* ..", kNoExtension},
    {"a*.", kNoExtension},
    {"a* .", kNoExtension},
    {".*", {}},
    {".*.*", {}},
    {". *", {}},
    {".*.", {}},
    {"..*", {}},
    {"..* ", {}},
    {" *..", {}},
    {"* . *", {}},
    {"*..*", {"a..a"}},
    {"* .*.", {" .a"}},
    {" *a", {" .a"}},
    {"* *", {" .a"}},
    {"* .a", {" .a"}},
    {"** .a", {" .a"}},
    {"*aa*", {"aa", "aaa", "aaaa"}},
    {"aa*.", {"aa", "aaa", "aaaa"}},
    {"aa*.*", {"aa", "aaa", "aaaa"}},
    {"aa.*", {"aa"}},
    {"aa? ", {"aa", "aaa"}},
    {"a a*.*", {}},
    {"a ?.*", {}},
    {"? a.*", {}},
    {"a* a", {}},
    {" ?a", {}},
    {"*.a", {"a..a", "a.a", "a.a.a", " .a"}},
    {"?", {"a"}},
    {"?.", {"a"}},
    {"?. ", {"a"}},
    {"? .*", {}},
    {"??.", {"a", "aa"}},
    {"??. ", {"a", "aa"}},
    {"???.", {"a", "aa", "aaa"}},
    {"?.??.", {"a", "a.a", " .a"}},
    {". ?", {}},
};

TEST(WildcardTest, MatchesWhatWindowsFinds) {
    for (const Row& row : kRows) {
        std::optional<Wildcard> w = Wildcard::Compile(row.pattern);
        // Stops the test here, as the empty optional must not be dereferenced below.
        ASSERT_TRUE(w) << row.pattern;
        std::set<std::string> found;
        for (const std::string& name : kNames) {
            if (w->Matches(name)) found.insert(name);
        }
        EXPECT_EQ(found, row.found) << "pattern '" << row.pattern << "'";
    }
}

struct Case {
    const char* pattern;
    const char* name;
    bool matches;
};

const Case kCases[] = {
    // Case-insensitive over single-byte letters.
    {"*.ini", "WIN.INI", true},
    {"*.INI", "system.ini", true},
    {"Setup.ini", "SETUP.INI", true},
    {"*.ini", "win.ini.bak", false},
    {"*.ini", "win.inf", false},
    {"*.ini", "winini", false},
    {"*.ini", "a.b.ini", true},
    {"win.*", "win", true},
    {"win.*", "win.ini", true},
    {"win.*", "winx.ini", false},
    {"w?n.ini", "win.ini", true},
    {"w?n.ini", "wn.ini", false},
    {"???.ini", "wn.ini", true},
    {"*.t?t", "a.txt", true},
    {"*.t?t", "a.tt", false},
    {"abc", "abcd", false},
    {"abc.", "abc", true},
    {"*", "", false},
    // A double-byte character is one character for "?", and its trail byte is never a letter:
    // the 0x41 of "ア" is not "A", the 0x5C of "ソ" is not a separator.
    {"?.ini", "\x83\x41.ini", true},
    {"??.ini", "\x83\x41\x83\x43.ini", true},
    {"?.ini", "\x83\x41\x83\x43.ini", false},
    {"*a*", "\x83\x41", false},
    {"*A.ini", "\x83\x41.ini", false},
    {"\x83\x41.ini", "\x83\x41.INI", true},
    {"\x83\x41.ini", "\x83\x61.ini", false},
    {"\x83\x5C*.txt", "\x83\x5C\x83\x74\x83\x67.TXT", true},
    {"*\x83\x5C.txt", "a\x83\x5C.txt", true},
    {"*.\x95\x5C", "a.\x95\x5C", true},
};

TEST(WildcardTest, SingleCases) {
    for (const Case& c : kCases) {
        EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches)
            << "pattern '" << c.pattern << "' name '" << c.name << "'";
    }
}

// Refused are the empty pattern, patterns of dots and spaces alone, reserved characters, a control
// character, and a lead byte with no trail byte.
TEST(WildcardTest, RefusesPatternsNoNameCanHave) {
    for (const char* pattern : {"", ".", "..", " ", ". .", "a<b", "a>b", "a|b", "a\"b", "a:b",
                                "a\\b", "a/b", "a\tb", "a\x83"}) {
        EXPECT_FALSE(Wildcard::Compile(pattern)) << "'" << pattern << "'";
    }
}

TEST(WildcardTest, LongPatternsFollowTheSameRules) {
    // 70 tokens: beyond what fits the one-word matcher.
    std::string qm(70, '?');
    EXPECT_TRUE(MatchesWildcard(qm, std::string(70, 'x')));
    // The first "?" takes the "x" and the other 69 match nothing at the end of the name.
    EXPECT_TRUE(MatchesWildcard(qm, "x"));
    EXPECT_FALSE(MatchesWildcard(qm, std::string(71, 'x')));
    EXPECT_TRUE(MatchesWildcard(qm + ".ini", "x.ini"));
    EXPECT_FALSE(MatchesWildcard(qm + ".ini", "x.inf"));

    std::string stars;
    for (int i = 0; i < 35; ++i) stars += "*a";
    // The closing ".*" also accepts a name without a dot.
    EXPECT_TRUE(MatchesWildcard(stars + ".*", std::string(35, 'A')));
    EXPECT_TRUE(MatchesWildcard(stars + ".*", std::string(40, 'a') + ".txt"));
    // 35 letters are needed and the name has 34; ".txt" holds no "a" to make up for it.
    EXPECT_FALSE(MatchesWildcard(stars + ".*", std::string(34, 'a') + ".txt"));
    EXPECT_TRUE(MatchesWildcard(stars + ".", std::string(35, 'a')));
    // A closing dot asks for a name without an extension, so ".b" fails.
    EXPECT_FALSE(MatchesWildcard(stars + ".", std::string(35, 'a') + ".b"));
    // The double-byte character comes after 64 letters. Its trail bytes 0x41 and 0x61 differ just
    // as "A" and "a" do, but must not be taken as equal here either.
    EXPECT_TRUE(
        MatchesWildcard(std::string(64, 'a') + "\x83\x41*", std::string(64, 'a') + "\x83\x41z"));
    EXPECT_FALSE(
        MatchesWildcard(std::string(64, 'a') + "\x83\x41*", std::string(64, 'a') + "\x83\x61z"));
    EXPECT_FALSE(Wildcard::Compile(std::string(256, '?')));
}

// "Everything" means every name that is not empty, as kCases has "*" refusing "". List only
// patterns that compile here, since the optional is dereferenced unchecked.
TEST(WildcardTest, KnowsWhenEveryNameMatches) {
    EXPECT_TRUE(Wildcard::Compile("*")->MatchesEverything());
    EXPECT_TRUE(Wildcard::Compile("*.*")->MatchesEverything());
    EXPECT_TRUE(Wildcard::Compile("*.*.")->MatchesEverything());
    EXPECT_FALSE(Wildcard::Compile("*.")->MatchesEverything());
    EXPECT_FALSE(Wildcard::Compile("*.ini")->MatchesEverything());
}

}  // namespace
}  // namespace tolmi
