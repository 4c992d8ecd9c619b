#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"

namespace tolmi::text {
namespace {

TEST(TextTest, LeadBytes) {
    for (int c = 0; c < 256; ++c) {
        bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        EXPECT_EQ(IsLeadByte(static_cast<unsigned char>(c)), lead) << c;
    }
}

TEST(TextTest, LowerAndUpperTouchSingleByteLettersOnly) {
    EXPECT_EQ(Lower("C:\\WINDOWS\\Win.INI"), "c:\\windows\\win.ini");
    // The trail byte 0x41 of "ア" stays; the "A" after it is lowered.
    EXPECT_EQ(Lower("\x83\x41"
                    "A"),
              "\x83\x41"
              "a");
    // Full-width "Ａ" stays as it is; half-width katakana are single bytes and stay.
    EXPECT_EQ(Lower("\x82\x60\xB1Z"), "\x82\x60\xB1z");
    EXPECT_EQ(Lower(""), "");

    EXPECT_EQ(Upper("c:\\windows\\Win.ini"), "C:\\WINDOWS\\WIN.INI");
    // The trail byte 0x61 of "ヂ" stays; the "a" after it is raised. Full-width "ａ" stays.
    EXPECT_EQ(Upper("\x83\x61"
                    "a"),
              "\x83\x61"
              "A");
    EXPECT_EQ(Upper("\x82\x81\xB1z"), "\x82\x81\xB1Z");
    EXPECT_EQ(Upper(""), "");
}

TEST(TextTest, Trimming) {
    EXPECT_EQ(TrimRight("  a b  "), "  a b");
    EXPECT_EQ(TrimLeft("  a b  "), "a b  ");
    EXPECT_EQ(TrimRight("   "), "");
    EXPECT_EQ(TrimRight("a\t"), "a\t");
    EXPECT_EQ(TrimRight("\x83\x5C "), "\x83\x5C");
}

TEST(TextTest, LastBackslashSkipsTrailBytes) {
    EXPECT_EQ(LastBackslash("c:\\windows\\*.ini"), 10u);
    EXPECT_EQ(LastBackslash("c:\\\x83\x5C"), 2u);             // "ソ" ends in 0x5C
    EXPECT_EQ(LastBackslash("\x95\x5C"), std::string::npos);  // "表"
    EXPECT_EQ(LastBackslash("abc"), std::string::npos);
    EXPECT_EQ(LastBackslash("\x83\x5C\\"), 2u);
}

TEST(TextTest, CutToBytesNeverSplitsACharacter) {
    EXPECT_EQ(CutToBytes("abcdef", 3), "abc");
    EXPECT_EQ(CutToBytes("ab", 3), "ab");
    EXPECT_EQ(CutToBytes("a\x83\x41"
                         "b",
                         2),
              "a");
    EXPECT_EQ(CutToBytes("a\x83\x41"
                         "b",
                         3),
              "a\x83\x41");
    EXPECT_EQ(CutToBytes("\x83\x41", 1), "");
    EXPECT_EQ(CutToBytes("abc", 0), "");
}

TEST(TextTest, CharCount) {
    EXPECT_EQ(CharCount(""), 0u);
    EXPECT_EQ(CharCount("ab"), 2u);
    EXPECT_EQ(CharCount("\x83\x41\x83\x5C"
                        "a"),
              3u);
}

TEST(TextTest, ConversionBothWays) {
    const std::string utf8 =
        "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88 \xE8\xA1\xA8.ini";  // ソフト 表.ini
    const std::string cp932 = "\x83\x5C\x83\x74\x83\x67 \x95\x5C.ini";
    bool exact = false;
    EXPECT_EQ(FromUtf8(utf8, &exact), cp932);
    EXPECT_TRUE(exact);
    EXPECT_EQ(ToUtf8(cp932), utf8);
    EXPECT_EQ(ToUtf8("plain"), "plain");
    EXPECT_EQ(FromUtf8("plain", &exact), "plain");
    EXPECT_TRUE(exact);
    // Half-width katakana "ｱ" is one CP932 byte.
    EXPECT_EQ(FromUtf8("\xEF\xBD\xB1"), "\xB1");
    EXPECT_EQ(ToUtf8("\xB1"), "\xEF\xBD\xB1");
}

TEST(TextTest, UnconvertibleCharactersBecomeOneSubstituteEach) {
    bool exact = true;
    // U+1F600 and U+00E9 have no CP932 form.
    EXPECT_EQ(FromUtf8("a\xF0\x9F\x98\x80"
                       "b\xC3\xA9",
                       &exact),
              "a?b?");
    EXPECT_FALSE(exact);
    exact = true;
    EXPECT_EQ(FromUtf8("a\xFF"
                       "b",
                       &exact),
              "a?b");  // not UTF-8 at all
    EXPECT_FALSE(exact);
    EXPECT_EQ(FromUtf8("\xE3\x82"), "??");  // cut short
    // A CP932 byte pair that maps to nothing, and a lead byte at the end.
    EXPECT_EQ(ToUtf8("a\x85\x40"
                     "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(ToUtf8("a\x83"), "a\xEF\xBF\xBD");
}

// The DOS name of a host file name: exact when it has an exact CP932 form, else with a
// visible "?" for each character that has none.
TEST(TextTest, DosNameOfHostName) {
    struct Case {
        const char* what;
        std::string host;
        std::string dos;
        bool exact;
    } cases[] = {
        {"ASCII", "win.ini", "win.ini", true},
        {"UTF-8", "\xE8\xA1\xA8.ini", "\x95\x5C.ini", true},
        {"UTF-8 full-width pound", "\xEF\xBF\xA1.ini", "\x81\x92.ini", true},
        {"raw CP932 ending in a backslash byte", "\x95\x5C.ini", "\x95\x5C.ini", true},
        {"raw CP932 ending in a bar byte", "\x81\x7C.ini", "\x81\x7C.ini", true},
        {"raw CP932 word", "\x83\x5C\x83\x74\x83\x67.ini", "\x83\x5C\x83\x74\x83\x67.ini", true},
        {"raw CP932 half-width katakana", "\xB1.ini", "\xB1.ini", true},
        // Valid UTF-8 is read as UTF-8 even where the bytes would be CP932 too (ﾃｩ).
        {"UTF-8 without a CP932 form", "\xC3\xA9.ini", "?.ini", false},
        {"best fit only: pound", "\xC2\xA3.ini", "?.ini", false},
        {"best fit only: em dash",
         "a\xE2\x80\x94"
         "b",
         "a?b", false},
        {"no CP932 form", "x\xF0\x9F\x98\x80.ini", "x?.ini", false},
        {"neither UTF-8 nor CP932", "\xFF\x5C.ini", "??.ini", false},
        {"backslash", "a\\b.ini", "a?b.ini", false},
        {"bar and colon", "a|b:c.ini", "a?b?c.ini", false},
        {"line feed and tab", "new\nline\t.ini", "new?line?.ini", false},
    };
    for (const Case& c : cases) {
        bool exact = !c.exact;
        EXPECT_EQ(DosNameOfHostName(c.host, &exact), c.dos) << c.what;
        EXPECT_EQ(exact, c.exact) << c.what;
    }
}

TEST(TextTest, LongTextsConvert) {
    std::string utf8;
    std::string cp932;
    for (int i = 0; i < 5000; ++i) {
        utf8 += "\xE3\x82\xA2";  // ア
        cp932 += "\x83\x41";
    }
    EXPECT_EQ(FromUtf8(utf8), cp932);
    EXPECT_EQ(ToUtf8(cp932), utf8);
}

TEST(TextTest, JoinPathPutsExactlyOneBackslash) {
    EXPECT_EQ(JoinPath("c:\\windows", "win.ini"), "c:\\windows\\win.ini");
    EXPECT_EQ(JoinPath("c:\\windows\\", "win.ini"), "c:\\windows\\win.ini");
    EXPECT_EQ(JoinPath("c:\\windows\\", "\\win.ini"), "c:\\windows\\win.ini");
    EXPECT_EQ(JoinPath("c:\\windows", "\\win.ini"), "c:\\windows\\win.ini");
    EXPECT_EQ(JoinPath("c:\\", "config.sys"), "c:\\config.sys");
    EXPECT_EQ(JoinPath("", "win.ini"), "win.ini");
    // The 0x5C that ends "ソ" is no backslash.
    EXPECT_EQ(JoinPath("c:\\\x83\x5C", "a"), "c:\\\x83\x5C\\a");
    // A directory in its host form ends in its own separator.
    EXPECT_EQ(JoinPath("/opt/tolmi/", "win.BAK"), "/opt/tolmi/win.BAK");
    EXPECT_EQ(JoinPath("/opt/tolmi/", "\\win.ini"), "/opt/tolmi/win.ini");
}

}  // namespace
}  // namespace tolmi::text
