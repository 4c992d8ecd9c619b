#include "registry/RegistryExport.h"

#include <gtest/gtest.h>

#include "tests/registry/RecordedRegistry.h"

namespace tolmi::registry {
namespace {

using testing::RecordedRegistry;

TEST(RegistryExportTest, RegAddBecomesARegeditFile) {
    WineRegistryFile before = WineRegistryFile::Parse(RecordedRegistry("user.reg-regadd.before"));
    WineRegistryFile after = WineRegistryFile::Parse(RecordedRegistry("user.reg-regadd.after"));
    RegistryExport out = RegistryExport::Of(DiffRegistries(before, after), after.relativeTo);
    // テスト値 has no ASCII form, so it goes as the UTF-16 bytes the registry holds.
    EXPECT_EQ(out.text,
              "REGEDIT4\r\n"
              "\r\n[HKEY_CURRENT_USER\\Software\\Tolmi Test]\r\n"
              "\"Name\"=hex(1):c6,30,b9,30,c8,30,24,50,00,00\r\n");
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
    EXPECT_EQ(out.text,
              "REGEDIT4\r\n"
              "\r\n[HKEY_LOCAL_MACHINE\\Software\\A]\r\n"
              "@=dword:0000002a\r\n"
              "\"Bin\"=hex:01,02\r\n"
              "\"Changed\"=\"new \\\"quoted\\\" \\\\ path\"\r\n"
              "\"Expand\"=hex(2):25,00,53,00,79,00,73,00,74,00,65,00,6d,00,52,00,6f,00,6f,00,74,00,25,00,00,00\r\n"
              "\"Gone\"=-\r\n"
              "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
              "\"Tab\"=hex(1):61,00,09,00,62,00,00,00\r\n"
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
