/*
 * Checks how the data part of a line in a Wine registry file decodes into a type, a display text
 * and raw bytes. Each table row passes through RegistryValueData::Decode by itself, and a second
 * table holds spellings that must come back untouched with ok false. The last test checks the
 * names given to type numbers.
 */
#include "registry/RegistryValueData.h"

#include <gtest/gtest.h>

namespace tolmi::registry {
namespace {

TEST(RegistryValueDataTest, EachFormDecodesToItsTypeAndText) {
    struct Case {
        const char* data;
        std::uint32_t type;
        const char* text;
        // Size of the raw data, not of the text: strings count as UTF-16 with their final NUL, so
        // the four characters of テスト値 give (4 + 1) * 2 = 10 and an empty string still gives 2.
        std::size_t bytes;
    } cases[] = {
        {"\"\\x30c6\\x30b9\\x30c8\\x5024\"", kRegSz, "テスト値", 10},
        {"\"\"", kRegSz, "", 2},
        {"str(2):\"%SystemRoot%\\\\system32\"", kRegExpandSz, "%SystemRoot%\\system32", 44},
        {"str(7):\"a\\0b\\0\"", kRegMultiSz, "\"a\" \"b\"", 10},
        {"dword:0000002a", kRegDword, "0x0000002a (42)", 4},
        {"dword:ffffffff", kRegDword, "0xffffffff (4294967295)", 4},
        {"hex:1f,00", kRegBinary, "1f 00", 2},
        {"hex:", kRegBinary, "", 0},
        {"hex(2):25,00,41,00,00,00", kRegExpandSz, "%A", 6},
        {"hex(7):61,00,00,00,62,00,00,00,00,00", kRegMultiSz, "\"a\" \"b\"", 10},
        {"hex(4):2a,00,00,00", kRegDword, "0x0000002a (42)", 4},
        {"hex(b):01,00,00,00,00,00,00,00", kRegQword, "0x0000000000000001 (1)", 8},
        {"hex(ffff0007):01,02", 0xffff0007u, "01 02", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        RegistryValueData value = RegistryValueData::Decode(c.data);
        EXPECT_TRUE(value.ok);
        EXPECT_EQ(value.type, c.type);
        EXPECT_EQ(value.text, c.text);
        EXPECT_EQ(value.bytes.size(), c.bytes);
    }
}

TEST(RegistryValueDataTest, DataThatDoesNotParseIsKeptAsWritten) {
    for (const char* data : {"\"unclosed", "\"a\"b", "\"bad\\x\"", "dword:12", "dword:0000000g", "hex:1", "hex:01,,02",
                             "hex:01,zz", "hex(:01", "str(2)\"x\"", "-", "word"}) {
        SCOPED_TRACE(data);
        RegistryValueData value = RegistryValueData::Decode(data);
        EXPECT_FALSE(value.ok);
        EXPECT_EQ(value.text, data);
    }
}

TEST(RegistryValueDataTest, TypesAreNamed) {
    EXPECT_EQ(TypeName(kRegSz), "REG_SZ");
    EXPECT_EQ(TypeName(kRegDword), "REG_DWORD");
    // The low half equals REG_MULTI_SZ, but the number must match whole, so it is shown in
    // hexadecimal.
    EXPECT_EQ(TypeName(0xffff0007u), "hex(ffff0007)");
}

}  // namespace
}  // namespace tolmi::registry
