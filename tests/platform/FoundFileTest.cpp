#include <gtest/gtest.h>

#include <string>

#include "platform/FoundFile.h"

namespace tolmi {
namespace {

// A snapshot of a million files holds a million of these.
static_assert(sizeof(FoundFile) <= 64);

// The host name comes back exactly, however it is kept, before and after the name is
// lower-cased.
TEST(FoundFileTest, KeepsTheHostNameExactly) {
    const std::string longName = "a-name-of-more-than-thirty-two-bytes-";
    struct Case {
        std::string name, host, lowered;
    } cases[] = {
        {"win.ini", "win.ini", "win.ini"},
        {"WIN.INI", "WIN.INI", "win.ini"},
        {"Data0000001.Txt", "Data0000001.Txt", "data0000001.txt"},
        // A capital beyond the first 32 bytes.
        {longName + "Setup.INI", longName + "Setup.INI", longName + "setup.ini"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF",
         "abcdefghijklmnopqrstuvwxyzabcdef"},
        // UTF-8 on the host, CP932 in the name.
        {"\x95\x5C.INI", "\xE8\xA1\xA8.INI", "\x95\x5C.ini"},
        // Raw CP932 on the host: the trail byte 0x41 of "ア" is no capital.
        {"\x83\x41X.ini", "\x83\x41X.ini", "\x83\x41x.ini"},
        // A substitute for a character without a CP932 form.
        {"?.INI", "\xC2\xA3.INI", "?.ini"},
        {"Tab?bed.ini", "Tab\tbed.ini", "tab?bed.ini"},
    };
    for (const Case& c : cases) {
        FoundFile f(c.name, c.host, 1234, true, {5, 6});
        EXPECT_EQ(f.Name(), c.name);
        EXPECT_EQ(f.HostName(), c.host) << c.host;
        f.LowerName();
        EXPECT_EQ(f.Name(), c.lowered) << c.host;
        EXPECT_EQ(f.HostName(), c.host) << c.host;
        EXPECT_EQ(f.Mtime(), 1234);
        EXPECT_EQ(f.Id(), (FileId{5, 6}));
        EXPECT_EQ(f.HostPathIn("/d"), "/d/" + c.host);
        EXPECT_EQ(f.HostPathIn("/"), "/" + c.host);
        FoundFile copy = f;
        EXPECT_EQ(copy.HostName(), c.host);
    }
    EXPECT_FALSE(FoundFile("?.ini", "\xC2\xA3.ini", 0, false).ExactName());
}

}  // namespace
}  // namespace tolmi
