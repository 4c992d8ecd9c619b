/*
 * Checks the comparison of two file contents: ContentDiff::Compare picks a kind (identical, line
 * ends only, lines, binary or too large) and, for text, gives rows with line numbers, line ends
 * and partners. Further tests take the steps around it one by one: recognizing the encoding,
 * splitting a line into characters and marking the characters that changed inside a pair of lines.
 * Rows, CharacterRows and Marks turn results into short strings so that the tables stay readable.
 * The last tests use large and random files, where both files are rebuilt from the rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "store/ContentDiff.h"
#include "tests/RandomBytes.h"

namespace tolmi {
namespace {

// One row as " old,new:text", "-old,0:text" or "+0,new:text".
std::vector<std::string> Rows(const ContentDiff& d) {
    std::vector<std::string> rows;
    for (const DiffLine& l : d.lines) {
        char mark = l.kind == DiffLineKind::Same      ? ' '
                    : l.kind == DiffLineKind::Removed ? '-'
                                                      : '+';
        // The bytes come without their line end, so a row looks the same for LF and CR LF files;
        // ends are checked through fields of their own.
        rows.push_back(mark + std::to_string(l.oldLine) + "," + std::to_string(l.newLine) + ":" +
                       l.bytes);
    }
    return rows;
}

using Expected = std::vector<std::string>;

TEST(ContentDiffTest, InsertedRemovedAndChangedLines) {
    struct Case {
        const char* what;
        std::string before, after;
        Expected rows;
        // Line of the new file to open at, counted from 1. Where lines were removed it is the line
        // now in their place, and past the end it falls back to the last line: taking b out of a,
        // b gives 1. An emptied file still gives 1.
        std::size_t firstLine;
    } cases[] = {
        {"inserted", "a\nb\nc\n", "a\nx\nb\nc\n", {" 1,1:a", "+0,2:x", " 2,3:b", " 3,4:c"}, 2},
        {"removed", "a\nb\nc\n", "a\nc\n", {" 1,1:a", "-2,0:b", " 3,2:c"}, 2},
        {"changed", "a\nb\nc\n", "a\nB\nc\n", {" 1,1:a", "-2,0:b", "+0,2:B", " 3,3:c"}, 2},
        {"first line changed", "a\nb\n", "A\nb\n", {"-1,0:a", "+0,1:A", " 2,2:b"}, 1},
        {"last line removed", "a\nb\n", "a\n", {" 1,1:a", "-2,0:b"}, 1},
        {"line appended", "a\n", "a\nb\n", {" 1,1:a", "+0,2:b"}, 2},
        {"emptied", "a\nb\n", "", {"-1,0:a", "-2,0:b"}, 1},
        {"from nothing", "", "x\n", {"+0,1:x"}, 1},
        {"blank lines count", "a\n\nb\n", "a\nb\n", {" 1,1:a", "-2,0:", " 3,2:b"}, 2},
        {"two places",
         "1\n2\n3\n4\n5\n",
         "1\nX\n3\n4\nY\n",
         {" 1,1:1", "-2,0:2", "+0,2:X", " 3,3:3", " 4,4:4", "-5,0:5", "+0,5:Y"},
         2},
        {"removals before additions",
         "k=1\nl=2\n",
         "k=3\nl=4\n",
         {"-1,0:k=1", "-2,0:l=2", "+0,1:k=3", "+0,2:l=4"},
         1},
        {"CR LF file",
         "[boot]\r\nshell=progman.exe\r\n",
         "[boot]\r\nshell=setup.exe\r\n",
         {" 1,1:[boot]", "-2,0:shell=progman.exe", "+0,2:shell=setup.exe"},
         2},
        {"repeated lines", "x\nx\nx\n", "x\nx\n", {" 1,1:x", " 2,2:x", "-3,0:x"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ContentDiff d = ContentDiff::Compare(c.before, c.after);
        // Must stop the test on failure, since the checks below index into the rows, and other
        // kinds can have none.
        ASSERT_EQ(d.kind, ContentDiff::Kind::Lines);
        EXPECT_EQ(Rows(d), c.rows);
        EXPECT_EQ(d.firstChangeLine, c.firstLine);
        // Together with the check below this pins the row exactly: it is a change, and everything
        // before it is unchanged.
        EXPECT_NE(d.lines[d.firstChangeRow].kind, DiffLineKind::Same);
        EXPECT_TRUE(std::all_of(d.lines.begin(), d.lines.begin() + d.firstChangeRow,
                                [](const DiffLine& l) { return l.kind == DiffLineKind::Same; }));
    }
}

TEST(ContentDiffTest, LineEndsAloneAreToldApart) {
    ContentDiff d = ContentDiff::Compare("a\r\nb\r\n", "a\nb\n");
    EXPECT_EQ(d.kind, ContentDiff::Kind::LineEndsOnly);
    EXPECT_EQ(d.oldLineEnds, LineEnds::CrLf);
    EXPECT_EQ(d.newLineEnds, LineEnds::Lf);
    // The text of the lines is equal, so every row counts as unchanged although the kind reports a
    // difference.
    EXPECT_EQ(Rows(d), (Expected{" 1,1:a", " 2,2:b"}));
    EXPECT_EQ(d.firstChangeLine, 1u);

    d = ContentDiff::Compare("a\r\nb\r\nc", "a\r\nb\r\nc\r\n");
    EXPECT_EQ(d.kind, ContentDiff::Kind::LineEndsOnly);
    // The last line has no end in the old file. It does not make the ends mixed; just the ends
    // that exist are judged, and the missing one is told by oldEndsWithLineEnd.
    EXPECT_EQ(d.oldLineEnds, LineEnds::CrLf);
    EXPECT_EQ(d.newLineEnds, LineEnds::CrLf);
    EXPECT_FALSE(d.oldEndsWithLineEnd);
    EXPECT_TRUE(d.newEndsWithLineEnd);
    EXPECT_EQ(d.firstChangeLine, 3u);

    d = ContentDiff::Compare("a\r\nb\nc\r", "a\rb\rc\r");
    EXPECT_EQ(d.kind, ContentDiff::Kind::LineEndsOnly);
    // One CR LF, one LF and one CR: a lone CR ends a line too, so the old side has three lines
    // with three different ends.
    EXPECT_EQ(d.oldLineEnds, LineEnds::Mixed);
    EXPECT_EQ(d.newLineEnds, LineEnds::Cr);
    EXPECT_EQ(d.firstChangeLine, 1u);

    // A changed line and other line ends: the text is compared without the ends.
    d = ContentDiff::Compare("a\r\nb\r\nc\r\n", "a\nB\nc\n");
    EXPECT_EQ(d.kind, ContentDiff::Kind::Lines);
    EXPECT_EQ(Rows(d), (Expected{" 1,1:a", "-2,0:b", "+0,2:B", " 3,3:c"}));
    EXPECT_EQ(d.oldLineEnds, LineEnds::CrLf);
    EXPECT_EQ(d.newLineEnds, LineEnds::Lf);
}

TEST(ContentDiffTest, IdenticalContentSaysSo) {
    ContentDiff d = ContentDiff::Compare("[windows]\r\n", "[windows]\r\n");
    EXPECT_EQ(d.kind, ContentDiff::Kind::Identical);
    EXPECT_TRUE(d.lines.empty());
    // 0 is no valid line number and means there is no change to open at.
    EXPECT_EQ(d.firstChangeLine, 0u);
    EXPECT_EQ(ContentDiff::Compare("", "").kind, ContentDiff::Kind::Identical);
}

TEST(ContentDiffTest, TextIsShownInItsEncoding) {
    const std::string cp932 = "\x95\x5c\x8e\xa6=1\r\n";         // 表示=1 (0x5C trail byte)
    const std::string utf8 = "\xe3\x81\x82\xe3\x81\x84=1\r\n";  // あい=1
    const std::string bom = "\xef\xbb\xbf\xe8\xa1\xa8\xe7\xa4\xba=1\r\n";  // BOM 表示=1
    struct Case {
        const char* what;
        std::string bytes;
        // The rows add up to one rule: bytes that pass as UTF-8 from start to end and hold more
        // than ASCII are UTF-8, the others code page 932, plain ASCII included. In the row of kana
        // that do not pass, C3 BD is a valid pair but C4 cannot be followed by another C4; in the
        // cut row the last C3 lacks its second byte.
        TextEncoding encoding;
    } cases[] = {
        {"code page 932 with a 0x5C trail byte", cp932, TextEncoding::Cp932},
        {"katakana in code page 932", "\x83\x5c\x83\x74\x83\x67=2\r\n", TextEncoding::Cp932},
        {"half-width kana in code page 932", "\xb1\xb2\xb3=1\r\n", TextEncoding::Cp932},
        // あい and 表示 in UTF-8 read as code page 932 too, but they are Japanese in UTF-8.
        {"Japanese in UTF-8", utf8, TextEncoding::Utf8},
        {"kanji in UTF-8", "\xe8\xa1\xa8\xe7\xa4\xba", TextEncoding::Utf8},
        {"byte order mark", bom, TextEncoding::Utf8},
        // Letters of two bytes each, which pair as code page 932 just as well: a line of
        // Debian's ca-certificates.conf and the copyright line of a fontconfig file.
        {"ca-certificates.conf",
         "mozilla/NetLock_Arany_=Class_Gold=_F\xc5\x91tan\xc3\xbas\xc3\xadtv\xc3\xa1ny.crt\n",
         TextEncoding::Utf8},
        {"fontconfig", "     \xc2\xa9 2006-2008 Nicolas Mailhot\n", TextEncoding::Utf8},
        {"accented letter", "caf\xc3\xa9", TextEncoding::Utf8},
        // Half-width kana that happen to pass as UTF-8 (ﾃｽ, which is ý there) are read as
        // UTF-8 too; the window lets the reader switch.
        {"kana that pass as UTF-8", "\xc3\xbd=1\r\n", TextEncoding::Utf8},
        {"kana that do not", "\xc3\xbd\xc4\xc4=1\r\n", TextEncoding::Cp932},
        {"cut UTF-8", "\xc3\xa9\xc3\xa9\xc3", TextEncoding::Cp932},
        {"ASCII", "plain", TextEncoding::Cp932},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ContentDiff::EncodingOf(c.bytes), c.encoding);
    }

    ContentDiff d =
        ContentDiff::Compare(cp932, cp932 + "\x83\x5c\x83\x74\x83\x67=2\r\n");  // ソフト
    ASSERT_EQ(d.kind, ContentDiff::Kind::Lines);
    EXPECT_EQ(d.newEncoding, TextEncoding::Cp932);
    // Row 0 is the unchanged line and row 1 the one appended.
    EXPECT_EQ(ContentDiff::DisplayText(d.lines[1].bytes, d.newEncoding),
              "\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88=2");

    // An installer that wrote the file anew in UTF-8.
    d = ContentDiff::Compare(cp932, utf8);
    ASSERT_EQ(d.kind, ContentDiff::Kind::Lines);
    EXPECT_EQ(d.oldEncoding, TextEncoding::Cp932);
    EXPECT_EQ(d.newEncoding, TextEncoding::Utf8);
    // Row 0 was removed and row 1 added, so each is shown in the encoding of the side it came
    // from; using one encoding for both would garble one of them.
    EXPECT_EQ(ContentDiff::DisplayText(d.lines[0].bytes, d.oldEncoding),
              "\xe8\xa1\xa8\xe7\xa4\xba=1");
    EXPECT_EQ(ContentDiff::DisplayText(d.lines[1].bytes, d.newEncoding),
              "\xe3\x81\x82\xe3\x81\x84=1");

    // Either side can be read in the other encoding; what is no character of it shows as
    // U+FFFD, never as the other encoding's reading.
    EXPECT_EQ(ContentDiff::DisplayText("caf\xc3\xa9", TextEncoding::Cp932),
              "caf\xef\xbe\x83\xef\xbd\xa9");  // cafﾃｩ
    // Just the byte 95 is replaced, as it cannot begin a UTF-8 character; 5C is then read afresh
    // and stays a backslash.
    EXPECT_EQ(ContentDiff::DisplayText("\x95\x5c=1", TextEncoding::Utf8), "\xef\xbf\xbd\\=1");
}

// One character as "offset+length:U+code", or "offset+length:?" for bytes that are none.
std::vector<std::string> CharacterRows(const std::vector<TextCharacter>& chars) {
    std::vector<std::string> rows;
    for (const TextCharacter& c : chars) {
        // Room for the eight hexadecimal digits of a 32-bit number and the final NUL.
        char code[16];
        std::snprintf(code, sizeof code, "%X", static_cast<unsigned>(c.code));
        // Unicode ends at 0x10FFFF, so keys from 0x110000 up are free to stand for bytes that are
        // no character, without ever equalling a real one.
        rows.push_back(std::to_string(c.offset) + "+" + std::to_string(c.length) + ":" +
                       (c.key >= 0x110000 ? std::string("?") : std::string(code)));
    }
    return rows;
}

TEST(ContentDiffTest, LinesSplitIntoCharacters) {
    struct Case {
        const char* what;
        std::string bytes;
        TextEncoding encoding;
        // Offsets and lengths count bytes and cover the line without gaps. 1+2:8868 is 表 in the
        // two bytes from offset 1. A lead byte without a fitting second byte stands alone, so the
        // blank after 81 remains a character, and the cut sequence E8 A1 gives two entries rather
        // than one.
        Expected chars;
    } cases[] = {
        {"code page 932", "a\x95\x5c\xb1", TextEncoding::Cp932, {"0+1:61", "1+2:8868", "3+1:FF71"}},
        {"lone lead bytes",
         "\x81 a\x81",
         TextEncoding::Cp932,
         {"0+1:?", "1+1:20", "2+1:61", "3+1:?"}},
        {"UTF-8",
         "\xc3\xa9\xe8\xa1\xa8\xf0\x9f\x98\x80",
         TextEncoding::Utf8,
         {"0+2:E9", "2+3:8868", "5+4:1F600"}},
        {"not UTF-8",
         "\x95\x5c\xe8\xa1",
         TextEncoding::Utf8,
         {"0+1:?", "1+1:5C", "2+1:?", "3+1:?"}},
        {"empty", "", TextEncoding::Utf8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CharacterRows(ContentDiff::Characters(c.bytes, c.encoding)), c.chars);
    }
    // 表 is the same character whichever encoding it came in; undecodable bytes are equal
    // only to the same bytes.
    EXPECT_EQ(ContentDiff::Characters("\x95\x5c", TextEncoding::Cp932)[0].key,
              ContentDiff::Characters("\xe8\xa1\xa8", TextEncoding::Utf8)[0].key);
    // Both are undecodable, yet they differ as bytes, so a change from one to the other is not
    // lost.
    EXPECT_NE(ContentDiff::Characters("\x80", TextEncoding::Utf8)[0].key,
              ContentDiff::Characters("\x81", TextEncoding::Utf8)[0].key);
}

// "^" under each character that changed, "." under each that stayed; empty when nothing is
// marked inside the line.
std::string Marks(const std::vector<bool>& changed) {
    std::string out;
    for (bool c : changed) out += c ? '^' : '.';
    return out;
}

TEST(ContentDiffTest, ChangedCharactersInsideAChangedLine) {
    struct Case {
        const char* what;
        std::string before, after;
        // One mark for each character, not each byte. Both are empty when marking parts would not
        // help, either because the lines share nothing or because one of them is empty; the line
        // then counts as changed as a whole.
        std::string oldMarks, newMarks;
        TextEncoding oldEncoding = TextEncoding::Cp932;
        TextEncoding newEncoding = TextEncoding::Cp932;
    } cases[] = {
        {"trailing blanks gone", "key=1  ", "key=1", ".....^^", "....."},
        {"trailing blanks added", "key=1", "key=1 \t", ".....", ".....^^"},
        {"tab into spaces", "a\tb", "a       b", ".^.", ".^^^^^^^."},
        {"value appended", "load=", "load=setup.exe", ".....", ".....^^^^^^^^^"},
        {"number changed", "size=100", "size=200", ".....^..", ".....^.."},
        // The p that progman and setup share is no help: the whole word is marked.
        {"word replaced", "shell=progman.exe", "shell=setup.exe", "......^^^^^^^....",
         "......^^^^^...."},
        {"nothing in common", "abc", "xyz", "", ""},
        {"nothing left", "abc", "", "", ""},
        {"kanji", "\x95\x5c\x8e\xa6=1", "\x95\x5c\x8e\xa6=2", "...^", "...^"},
        // The file was written anew in UTF-8: the characters are compared, not the bytes.
        {"across encodings", "\x95\x5c\x8e\xa6=1", "\xe8\xa1\xa8\xe7\xa4\xba=2", "...^", "...^",
         TextEncoding::Cp932, TextEncoding::Utf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both sides are decoded before they are compared. 表示=1 is six bytes in code page 932 and
        // 表示=2 is eight in UTF-8, but each has four characters, and just the last differs.
        const InlineChange change =
            ContentDiff::CompareCharacters(ContentDiff::Characters(c.before, c.oldEncoding),
                                           ContentDiff::Characters(c.after, c.newEncoding));
        EXPECT_EQ(Marks(change.oldChanged), c.oldMarks);
        EXPECT_EQ(Marks(change.newChanged), c.newMarks);
    }

    // Past its work limit a pair of long lines is marked as a whole, not by halves.
    std::string a, b;
    // Both strings run through the same 26 letters, one in steps of 1 and the other in steps of 7.
    // Each letter finds many possible matches in the other line but seldom in the same order,
    // which makes the comparison costly.
    for (int i = 0; i < 300; ++i) {
        a += static_cast<char>('a' + i % 26);
        b += static_cast<char>('a' + (i * 7) % 26);
    }
    const auto ca = ContentDiff::Characters(a, TextEncoding::Cp932);
    const auto cb = ContentDiff::Characters(b, TextEncoding::Cp932);
    // A limit of 1'000 is too little for 300 characters a side, so the marks come back empty; with
    // the default limit there is one mark for each character.
    EXPECT_TRUE(ContentDiff::CompareCharacters(ca, cb, 1'000).oldChanged.empty());
    EXPECT_EQ(ContentDiff::CompareCharacters(ca, cb).oldChanged.size(), ca.size());
}

// Every removed line pairs with the added line in its place, and every line knows its ends.
TEST(ContentDiffTest, ChangedLinesPairAndLinesKeepTheirEnds) {
    ContentDiff d = ContentDiff::Compare("k=1\nl=2\nm\r\n", "k=3\nl=4\nx=1\nm\n");
    ASSERT_EQ(Rows(d),
              (Expected{"-1,0:k=1", "-2,0:l=2", "+0,1:k=3", "+0,2:l=4", "+0,3:x=1", " 3,4:m"}));
    const std::size_t none = DiffLine::kNoPartner;
    std::vector<std::size_t> partners;
    for (const DiffLine& l : d.lines) partners.push_back(l.partner);
    // Within a block of changes the first removed line pairs with the first added one and so on:
    // rows 0 and 2, rows 1 and 3. Row 4 is the third addition against two removals and has no
    // partner, and neither has the unchanged row 5.
    EXPECT_EQ(partners, (std::vector<std::size_t>{2, 3, 0, 1, none, none}));
    EXPECT_EQ(d.lines[0].oldEnd, LineEnds::Lf);
    // A removed line is not in the new file, so it has no end there.
    EXPECT_EQ(d.lines[0].newEnd, LineEnds::None);
    EXPECT_EQ(d.lines[2].newEnd, LineEnds::Lf);
    EXPECT_EQ(d.lines[5].oldEnd, LineEnds::CrLf);
    EXPECT_EQ(d.lines[5].newEnd, LineEnds::Lf);
    EXPECT_TRUE(d.lines[5].EndChanged());
    // Its ends are LF and None, but the line exists on one side alone, so this does not count as a
    // changed end.
    EXPECT_FALSE(d.lines[0].EndChanged());

    // Two lines of a CR LF file lost their CR: both are known, the first is opened at.
    d = ContentDiff::Compare("a\r\nb\r\nc\r\nd\r\ne", "a\r\nb\nc\r\nd\ne");
    ASSERT_EQ(d.kind, ContentDiff::Kind::LineEndsOnly);
    std::vector<std::size_t> endChanged;
    for (const DiffLine& l : d.lines) {
        if (l.EndChanged()) endChanged.push_back(l.newLine);
    }
    EXPECT_EQ(endChanged, (std::vector<std::size_t>{2, 4}));
    EXPECT_EQ(d.firstChangeLine, 2u);
    // The last line has no end on either side, so it is not among the changed ones.
    EXPECT_EQ(d.lines[4].oldEnd, LineEnds::None);
}

TEST(ContentDiffTest, BinaryFilesGiveSizesAndTheFirstDifferentByte) {
    struct Case {
        const char* what;
        std::string before, after;
        // Offset counted from 0. Where one file is the start of the other it is the length of the
        // shorter, 3 in the last row. A NUL on one side is enough to make the pair binary, and so
        // is a byte such as E9 before a blank, which neither encoding accepts. Contents with a NUL
        // give their length, as a plain literal would end there.
        std::uint64_t first;
    } cases[] = {
        {"NUL byte", std::string("MZ\x90\0\x03", 5), std::string("MZ\x90\0\x04\x05", 6), 4},
        {"one side text", "text\r\n", std::string("te\0t", 4), 2},
        {"neither encoding", "caf\xe9 au lait", "caf\xe9 noir", 5},
        {"one the start of the other", std::string("ab\0", 3), std::string("ab\0cd", 5), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ContentDiff d = ContentDiff::Compare(c.before, c.after);
        EXPECT_EQ(d.kind, ContentDiff::Kind::Binary);
        EXPECT_EQ(d.oldSize, c.before.size());
        EXPECT_EQ(d.newSize, c.after.size());
        EXPECT_EQ(d.firstDifferentByte, c.first);
        EXPECT_TRUE(d.lines.empty());
    }
}

TEST(ContentDiffTest, AbsurdSizesAreRefused) {
    // One byte over the limit, on one side alone; the sizes are still reported.
    const std::string huge(ContentDiff::kMaxBytes + 1, 'a');
    ContentDiff d = ContentDiff::Compare("a", huge);
    EXPECT_EQ(d.kind, ContentDiff::Kind::TooLarge);
    EXPECT_EQ(d.newSize, huge.size());

    // Every line kept but in the opposite order: the line diff's worst case, given up once
    // its work runs past the limit.
    std::string forward;
    std::string backward;
    const int n = 2'000;
    for (int i = 0; i < n; ++i) forward += "key" + std::to_string(i) + "=1\n";
    for (int i = n; i-- > 0;) backward += "key" + std::to_string(i) + "=1\n";
    // The third argument limits the work, not the size: the same two files are compared in full
    // below with the default limit.
    EXPECT_EQ(ContentDiff::Compare(forward, backward, 100'000).kind, ContentDiff::Kind::TooLarge);
    d = ContentDiff::Compare(forward, backward);
    ASSERT_EQ(d.kind, ContentDiff::Kind::Lines);
    // In two opposite orders no two lines can both be kept, so one row is unchanged and n - 1
    // lines are removed and n - 1 added: 1 + 1'999 + 1'999 = 3'999 rows.
    EXPECT_EQ(d.lines.size(), 2u * n - 1);
}

// Large files whose changes are few, or whose every line changed, are still compared.
TEST(ContentDiffTest, LargeFilesAreCompared) {
    std::string before;
    for (int i = 0; i < 30'000; ++i)
        before += "key" + std::to_string(i) + "=" + std::to_string(i % 7) + "\r\n";
    std::string after = before;
    // The equals sign keeps the search from stopping at a longer key such as key1000. The
    // replacement has the same length, so nothing after it moves.
    after.replace(after.find("key100="), 7, "KEY100=");
    after.replace(after.find("key29900="), 9, "KEY29900=");
    ContentDiff d = ContentDiff::Compare(before, after);
    ASSERT_EQ(d.kind, ContentDiff::Kind::Lines);
    EXPECT_EQ(d.lines.size(), 30'002u);
    EXPECT_EQ(d.firstChangeLine, 101u);

    // Lines moved all over: long enough for the library to start over part-way.
    std::vector<std::string> lines;
    for (int i = 0; i < 20'000; ++i) lines.push_back("key" + std::to_string(i));
    std::vector<std::string> moved = lines;
    // Swapping keeps every line exactly once and changes just the order, so both files hold the
    // same lines.
    for (std::size_t i = 0; i + 7 < moved.size(); i += 3)
        std::swap(moved[i], moved[(i * 7919) % moved.size()]);
    std::string a, b;
    for (const std::string& l : lines) a += l + "\n";
    for (const std::string& l : moved) b += l + "\n";
    d = ContentDiff::Compare(a, b);
    ASSERT_EQ(d.kind, ContentDiff::Kind::Lines);
    // Which lines are kept is left open here. What must hold is that the rows without the added
    // ones give the old file, and the rows without the removed ones the new file.
    std::vector<std::string> oldBack, newBack;
    for (const DiffLine& l : d.lines) {
        if (l.kind != DiffLineKind::Added) oldBack.push_back(l.bytes);
        if (l.kind != DiffLineKind::Removed) newBack.push_back(l.bytes);
    }
    EXPECT_TRUE(oldBack == lines);
    EXPECT_TRUE(newBack == moved);

    std::string rewritten;
    for (int i = 0; i < 30'000; ++i) rewritten += "new" + std::to_string(i) + "\r\n";
    d = ContentDiff::Compare(before, rewritten);
    ASSERT_EQ(d.kind, ContentDiff::Kind::Lines);
    // No line is shared, so there are 30'000 removed rows followed by 30'000 added ones; the next
    // two checks look at the place where they meet.
    EXPECT_EQ(d.lines.size(), 60'000u);
    EXPECT_EQ(d.lines[29'999].kind, DiffLineKind::Removed);
    EXPECT_EQ(d.lines[30'000].kind, DiffLineKind::Added);
}

// Longest common subsequence by the textbook table, for checking small cases.
std::size_t LcsLength(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // t[i][j] is the longest common subsequence of a from line i on and b from line j on. The
    // extra row and column stay 0 for an empty rest. Filling runs backwards because a cell needs
    // its neighbours at i + 1 and j + 1, and the answer for both whole files ends up in t[0][0].
    // For x, x, x against x, x it is 2. Time and memory grow with the product of the lengths.
    std::vector<std::vector<std::size_t>> t(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = a.size(); i-- > 0;) {
        for (std::size_t j = b.size(); j-- > 0;)
            t[i][j] = a[i] == b[j] ? t[i + 1][j + 1] + 1 : std::max(t[i + 1][j], t[i][j + 1]);
    }
    return t[0][0];
}

// On random files: the diff gives back both files exactly, numbers every line in order,
// and keeps as many lines as can be kept.
TEST(ContentDiffTest, RandomEditsGiveBackBothFiles) {
    const std::string alphabet = testing::RandomBytes(99, 4000);
    std::size_t at = 0;
    // Takes the next byte of the pool and reduces it to 0 to n - 1, so n must not be 0. The cast
    // keeps bytes from 0x80 up from turning negative, and the index starts over once the pool is
    // used up.
    auto next = [&](std::size_t n) {
        return static_cast<unsigned char>(alphabet[at++ % alphabet.size()]) % n;
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> a;
        std::vector<std::string> b;
        // 0 to 24 lines, so empty files occur too.
        std::size_t na = next(25);
        // Six different letters for up to 24 lines give many repeated lines, where a diff has
        // several ways to match and can easily keep too few.
        for (std::size_t i = 0; i < na; ++i)
            a.push_back(std::string(1, static_cast<char>('a' + next(6))));
        for (const std::string& line : a) {
            // 0 drops the line, 1 puts a new line before it and 2 replaces it, perhaps by the same
            // letter; 3 to 5 keep it, about half of the lines. Inserted lines are capitals, which
            // do not occur in a and so cannot match by chance.
            std::size_t op = next(6);
            if (op == 0) continue;                                                       // removed
            if (op == 1) b.push_back(std::string(1, static_cast<char>('A' + next(3))));  // inserted
            b.push_back(op == 2 ? std::string(1, static_cast<char>('a' + next(6))) : line);
        }
        std::string before, after;
        for (const std::string& l : a) before += l + "\n";
        for (const std::string& l : b) after += l + "\n";
        ContentDiff d = ContentDiff::Compare(before, after);
        // The edits may cancel out or never happen. Identical files give no rows, so there would
        // be nothing to rebuild them from.
        if (before == after) {
            EXPECT_EQ(d.kind, ContentDiff::Kind::Identical);
            continue;
        }
        ASSERT_EQ(d.kind, ContentDiff::Kind::Lines) << before << "|" << after;
        std::vector<std::string> oldBack, newBack;
        std::size_t same = 0, oldNo = 0, newNo = 0;
        for (const DiffLine& l : d.lines) {
            if (l.kind != DiffLineKind::Added) {
                oldBack.push_back(l.bytes);
                // The counter moves on just for rows that exist on this side, so a number skipped,
                // repeated or out of order fails here; the side a row is missing from must say 0.
                EXPECT_EQ(l.oldLine, ++oldNo);
            } else {
                EXPECT_EQ(l.oldLine, 0u);
            }
            if (l.kind != DiffLineKind::Removed) {
                newBack.push_back(l.bytes);
                EXPECT_EQ(l.newLine, ++newNo);
            } else {
                EXPECT_EQ(l.newLine, 0u);
            }
            same += l.kind == DiffLineKind::Same;
        }
        ASSERT_EQ(oldBack, a);
        ASSERT_EQ(newBack, b);
        // Rebuilding both files would also succeed if every line were removed and added again;
        // comparing with the table proves that the diff is as short as possible.
        EXPECT_EQ(same, LcsLength(a, b)) << before << "|" << after;
    }
}

}  // namespace
}  // namespace tolmi
