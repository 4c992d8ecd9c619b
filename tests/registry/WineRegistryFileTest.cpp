/*
 * Checks the parser that turns the text of a Wine registry file into keys and values, first on
 * recorded files, then on small inputs written here. Good input must give decoded paths and names
 * with line numbers. Bad input must give a named problem and the line it stands on instead of keys
 * to work with. The last test checks the string unescaping by itself, including what is left when
 * an escape is broken.
 */
#include "registry/WineRegistryFile.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/registry/RecordedRegistry.h"

namespace tolmi::registry {
namespace {

using testing::RecordedRegistry;

TEST(WineRegistryFileTest, RecordedFilesParseWhole) {
    for (const char* name : {"user.reg-regadd.before", "user.reg-regadd.after", "system.reg-update.before",
                             "system.reg-update.after", "system.reg-win98.after"}) {
        SCOPED_TRACE(name);
        std::string bytes = RecordedRegistry(name);
        WineRegistryFile file = WineRegistryFile::Parse(bytes);
        ASSERT_TRUE(file.ok()) << static_cast<int>(file.problem) << " at line " << file.problemLine;
        std::size_t headers = 0;
        // Counts key headers without the parser: a bracket counts just at the start of a line, so
        // one inside a value's text adds nothing.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] == '[' && (i == 0 || bytes[i - 1] == '\n')) ++headers;
        EXPECT_EQ(file.keys.size(), headers);
    }
}

TEST(WineRegistryFileTest, KeysValuesAndFlagsAreDecoded) {
    WineRegistryFile file = WineRegistryFile::Parse(
        "WINE REGISTRY Version 2\n"
        ";; All keys relative to REGISTRY\\\\Machine\n"
        "\n#arch=win64\n\n"
        "[Software\\\\Tolmi Test\\\\\\x30c6\\x30b9\\x30c8] 1797783251\n"
        "#time=1dd909d266b23fc\n"
        "@=\"default\"\n"
        "\"Quote\\\"d\"=\"a\\\\b\"\n"
        "\"Bin\"=hex:01,02,\\\n"
        "  03,04\n"
        "\n"
        "[Software\\\\Link] 1797783252\n"
        "#link\n"
        "\"SymbolicLinkValue\"=hex(6):5c,00\n");
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file.relativeTo, "REGISTRY\\Machine");
    ASSERT_EQ(file.keys.size(), 2u);
    const RegistryKey& key = file.keys[0];
    EXPECT_EQ(key.path, "Software\\Tolmi Test\\テスト");
    EXPECT_EQ(key.stamp, "1797783251");
    EXPECT_EQ(key.time, "1dd909d266b23fc");
    EXPECT_EQ(key.line, 6u);
    ASSERT_EQ(key.values.size(), 3u);
    EXPECT_TRUE(key.values[0].defaultValue);
    EXPECT_EQ(key.values[0].data, "\"default\"");
    EXPECT_EQ(key.values[1].name, "Quote\"d");
    // A name is unescaped while parsing, but data keeps its quotes and backslashes as written, so
    // it can be decoded later by its type.
    EXPECT_EQ(key.values[1].data, "\"a\\\\b\"");
    // The backslash at the end of the line and the indent of the next one are dropped, joining
    // both lines into one list of bytes.
    EXPECT_EQ(key.values[2].data, "hex:01,02,03,04");
    // The #link line is kept as a value with flag set, ahead of the real one, hence two; #time
    // went into a field of the key instead.
    ASSERT_EQ(file.keys[1].values.size(), 2u);
    EXPECT_TRUE(file.keys[1].values[0].flag);
    EXPECT_EQ(file.keys[1].values[0].name, "#link");
}

TEST(WineRegistryFileTest, BadInputIsNamedNeverACrash) {
    const std::string header = "WINE REGISTRY Version 2\n";
    struct Case {
        const char* what;
        std::string bytes;
        RegistryProblem problem;
        // Line of the problem counted from 1; 0 stands for the file as a whole, as when its size
        // alone refuses it.
        std::size_t line;
    } cases[] = {
        {"another file", "[Section]\nkey=value\n", RegistryProblem::NotWineRegistry, 1},
        {"an older version", "WINE REGISTRY Version 1\n", RegistryProblem::NotWineRegistry, 1},
        {"cut inside a line", header + "[Software] 1\n\"Name\"=\"val", RegistryProblem::CutShort, 3},
        {"cut inside binary data", header + "[Software] 1\n\"Bin\"=hex:01,\\\n", RegistryProblem::CutShort, 3},
        {"a key without its bracket", header + "[Software\\\\Tolmi 1\n", RegistryProblem::BrokenKeyLine, 2},
        {"a broken escape in a name", header + "[Software] 1\n\"N\\x\"=\"v\"\n", RegistryProblem::BrokenEscape, 3},
        {"a broken escape in a path", header + "[Soft\\xware] 1\n", RegistryProblem::BrokenEscape, 2},
        {"a name without its quote", header + "[Software] 1\n\"Name=\"v\n", RegistryProblem::BrokenValueLine, 3},
        {"a value without =", header + "[Software] 1\n\"Name\" \"v\"\n", RegistryProblem::BrokenValueLine, 3},
        {"a value before any key", header + "\"Name\"=\"v\"\n", RegistryProblem::BrokenValueLine, 2},
        {"too large", header + std::string(WineRegistryFile::kMaxBytes, '\n'), RegistryProblem::TooLarge, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WineRegistryFile file = WineRegistryFile::Parse(c.bytes);
        EXPECT_EQ(file.problem, c.problem);
        EXPECT_EQ(file.problemLine, c.line);
    }
}

// A broken escape clears ok but still gives text: a lone \x becomes U+FFFD, and a backslash at the
// end is dropped. In the octal row \0 is a NUL, \012 a line feed and \123 is 64 + 16 + 3 = 83, the
// letter S, which leaves the 4 as a plain character. The expected string needs its length of 4
// spelled out because it begins with a NUL.
TEST(WineRegistryFileTest, EscapesDecodeAsWineWritesThem) {
    struct Case {
        const char* in;
        std::u16string out;
        bool ok;
    } cases[] = {
        {"plain", u"plain", true},
        {"a\\\\b\\\"c", u"a\\b\"c", true},
        {"\\t\\n\\r\\a\\b\\v\\f\\e", u"\t\n\r\a\b\v\f\x1b", true},
        {"\\x30c6", u"\u30c6", true},
        {"\\x30c6\\x30b9", u"\u30c6\u30b9", true},
        {"\\xe9t\\xe9", u"\u00e9t\u00e9", true},   // up to four digits: "e9t" stops at t
        {"\\x00e9a", u"\u00e9a", true},            // four digits, then a hex letter
        {"\\0\\012\\1234", std::u16string(u"\0\nS4", 4), true},  // octal, at most three digits
        {"\\x", u"\uFFFD", false},
        {"end\\", u"end", false},
        {"caf\xc3\xa9", u"caf\u00e9", true},       // a raw UTF-8 byte run is kept
        {"bad\xff", u"bad\uFFFD", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // Starts as the opposite of what is expected, so the check fails if the function leaves ok
        // unset.
        bool ok = !c.ok;
        EXPECT_EQ(UnescapeWineString(c.in, &ok), c.out);
        EXPECT_EQ(ok, c.ok);
    }
}

}  // namespace
}  // namespace tolmi::registry
