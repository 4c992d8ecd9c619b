#include "platform/Text.h"
#include "registry/RegistryExport.h"

#include <gtest/gtest.h>

#include "tests/registry/RecordedRegistry.h"

namespace tolmi::registry {
namespace {

using testing::RecordedRegistry;

std::string Utf16Le(std::string_view utf8) {
    std::string out = "\xff\xfe";
    for (char16_t u : text::Utf8ToUtf16(utf8)) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

TEST(RegistryExportTest, RegAddBecomesARegeditFile) {
    WineRegistryFile before = WineRegistryFile::Parse(RecordedRegistry("user.reg-regadd.before"));
    WineRegistryFile after = WineRegistryFile::Parse(RecordedRegistry("user.reg-regadd.after"));
    RegistryExport out = RegistryExport::Of(DiffRegistries(before, after), after.relativeTo);
    // テスト値 has no ANSI form that every prefix reads alike: the file is regedit's Unicode one.
    EXPECT_TRUE(out.unicode);
    EXPECT_EQ(out.bytes, Utf16Le("Windows Registry Editor Version 5.00\r\n"
                                 "\r\n[HKEY_CURRENT_USER\\Software\\Tolmi Test]\r\n"
                                 "\"Name\"=\"テスト値\"\r\n"));
    EXPECT_EQ(out.leftOut, 0u);
}

TEST(RegistryExportTest, EveryKindOfChangeIsWrittenExactly) {
    WineRegistryFile before = WineRegistryFile::Parse(
        "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n"
        "[Software\\\\A] 1\n\"Changed\"=\"old\"\n\"Gone\"=\"x\"\n\n"
        "[Software\\\\Removed] 1\n\"V\"=\"1\"\n\n"
        "[Software\\\\Removed\\\\Child] 1\n\"W\"=\"1\"\n");
    WineRegistryFile after = WineRegistryFile::Parse(
        "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n"
        "[Software\\\\A] 2\n\"Changed\"=\"new \\\"quoted\\\" \\\\ path\"\n@=dword:0000002a\n"
        "\"Expand\"=str(2):\"%SystemRoot%\"\n\"Multi\"=str(7):\"a\\0b\\0\"\n\"Bin\"=hex:01,02\n"
        "\"Tab\"=\"a\\tb\"\n\"Broken\"=\"x\\x\"\n#link\n");
    ASSERT_TRUE(before.ok() && after.ok());
    RegistryExport out = RegistryExport::Of(DiffRegistries(before, after), after.relativeTo);
    EXPECT_FALSE(out.unicode);
    EXPECT_EQ(out.bytes,
              "REGEDIT4\r\n"
              "\r\n[HKEY_LOCAL_MACHINE\\Software\\A]\r\n"
              "@=dword:0000002a\r\n"
              "\"Bin\"=hex:01,02\r\n"
              "\"Changed\"=\"new \\\"quoted\\\" \\\\ path\"\r\n"
              "\"Expand\"=hex(2):25,53,79,73,74,65,6d,52,6f,6f,74,25,00\r\n"
              "\"Gone\"=-\r\n"
              "\"Multi\"=hex(7):61,00,62,00,00\r\n"
              "\"Tab\"=hex(1):61,09,62,00\r\n"
              "\r\n[-HKEY_LOCAL_MACHINE\\Software\\Removed]\r\n"
              "\r\n[-HKEY_LOCAL_MACHINE\\Software\\Removed\\Child]\r\n");
    EXPECT_EQ(out.leftOut, 2u);  // the #link flag and the value whose escape is broken
}

TEST(RegistryExportTest, RootsAreNamedAsRegeditNamesThem) {
    EXPECT_EQ(RootKeyName("REGISTRY\\Machine"), "HKEY_LOCAL_MACHINE");
    EXPECT_EQ(RootKeyName("REGISTRY\\User\\S-1-5-21-0-0-0-1000"), "HKEY_CURRENT_USER");
    EXPECT_EQ(RootKeyName("REGISTRY\\User\\.Default"), "HKEY_USERS\\.Default");
    EXPECT_EQ(RootKeyName("REGISTRY\\Other"), "");
}

}  // namespace
}  // namespace tolmi::registry
