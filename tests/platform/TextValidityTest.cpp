/*
 * Runs the CP932 and UTF-8 validity checks over tables of byte strings. The first table asks both
 * checks about the same bytes, since a string can pass both, one or neither. The second asks only
 * the UTF-8 check, with values on either side of each limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"
#include "platform/TextValidity.h"

namespace tolmi {
namespace {

TEST(TextValidityTest, TellsTheTwoEncodingsApart) {
    struct Case {
        const char* what;
        // A literal is split where a hex digit follows an escape, because "\xbfa" would be read as
        // one longer escape.
        std::string bytes;
        // E8 A1 A8 E7 A4 BA passes as the pairs E8 A1 and E7 A4, with A8 and BA as single-byte
        // katakana. In "caf\xe9 au lait" the lead byte E9 is followed by a space, which is no
        // trail byte, so it fails.
        bool cp932;
        bool utf8;
    } cases[] = {
        {"empty", "", true, true},
        {"ASCII", "[boot]\r\nshell=progman.exe\r\n", true, true},
        {"CP932 kanji and kana", "\x95\x5c\x8e\xa6=\xb1\xb2\xb3", true, false},  // 表示=ｱｲｳ
        {"UTF-8 hiragana", "\xe3\x81\x82", false, true},                         // あ
        // Bytes that read as both: 表示 in UTF-8 is also four CP932 characters.
        {"short UTF-8 kanji", "\xe8\xa1\xa8\xe7\xa4\xba", true, true},
        {"UTF-8 with byte order mark",
         "\xef\xbb\xbf"
         "a",
         false, true},
        {"CP932 lead byte cut off", "ab\x82", false, false},
        {"CP932 bad trail byte", "\x82\x20", false, false},
        {"byte without a CP932 form", "a\x80z", false, false},
        {"UTF-8 overlong slash", "\xc0\xaf", true, false},  // ﾀｯ
        {"UTF-8 surrogate", "\xed\xa0\x80", false, false},
        {"UTF-8 cut off", "\xe8\xa1", true, false},  // one kanji
        {"Latin-1", "caf\xe9 au lait", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::IsValidCp932(c.bytes), c.cp932) << c.what;
        EXPECT_EQ(text::IsValidUtf8(c.bytes), c.utf8) << c.what;
    }
}

// The edges of well-formed UTF-8: every form of a code point is taken, and nothing else.
TEST(TextValidityTest, KnowsWellFormedUtf8) {
    // The limits in numbers: F4 8F BF BF is U+10FFFF and F4 90 80 80 would be U+110000. ED 9F BF
    // is U+D7FF and EE 80 80 is U+E000, with the surrogates between them. C1 BF would spell 0x7F,
    // which fits in one byte.
    struct Case {
        const char* what;
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"two-byte", "\xc2\xa9", true},                // ©
        {"four-byte", "\xf0\x9f\x98\x80", true},      // an emoji
        {"last code point", "\xf4\x8f\xbf\xbf", true},
        {"last before the surrogates", "\xed\x9f\xbf", true},
        {"first after the surrogates", "\xee\x80\x80", true},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false},
        {"lead byte past F4", "\xf5\x80\x80\x80", false},
        {"overlong two-byte", "\xc1\xbf", false},
        {"overlong three-byte", "\xe0\x9f\xbf", false},
        {"overlong four-byte", "\xf0\x8f\xbf\xbf", false},
        {"stray continuation byte", "a\xbf", false},
        {"four-byte without its last byte", "\xf0\x9f\x98z", false},
        {"cut off at the end", "a\xf0\x9f\x98", false},
    };
    for (const Case& c : cases) EXPECT_EQ(text::IsValidUtf8(c.bytes), c.utf8) << c.what;
}

}  // namespace
}  // namespace tolmi
