// Apt's Pre-Install-Pkgs stream as the hook reads it: a stream recorded from apt itself,
// and streams written by hand after apt's documented format for the cases a small
// installation does not show (upgrades, downgrades, removals, %-encoding, older versions).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "hook/AptHookStream.h"

namespace tolmi::hook {
namespace {

// Opened as binary so that line ends stay as recorded. A file that can't be opened gives an empty
// string and no error, which the test must look for itself.
std::string Recorded(const std::string& name) {
    std::ifstream in(std::string(TOLMI_HOOK_DATA) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The parameters follow the nine fields of a version 3 line, so an expected action reads like the
// line it comes from: name, then version, architecture and multi-arch of the old package, the
// direction, the same three for the new one, and the action.
AptPackageAction A(std::string name, std::string oldV, std::string oldArch, std::string oldMa,
                   std::string dir, std::string newV, std::string newArch, std::string newMa,
                   std::string action) {
    // Filled by position. Every field is a string, so a changed order here or in AptPackageAction
    // would still compile and only mix up the values.
    return {std::move(name),    std::move(oldV),  std::move(oldArch),
            std::move(oldMa),   std::move(dir),   std::move(newV),
            std::move(newArch), std::move(newMa), std::move(action)};
}

// `version` is the version the parser should report, and `unread` the number of lines it should
// set aside because they fit no form.
struct StreamCase {
    const char* what;
    std::string stream;
    int version;
    std::string commandLine;
    std::vector<AptPackageAction> packages;
    std::size_t unread;
};

// Settings that stand before the command line and must be passed over without counting as unread.
// In the last one "%202>" is an encoded blank followed by "2>", not a longer escape.
const std::string kConfig =
    "APT::Architecture=amd64\n"
    "APT::Build-Essential::=build-essential\n"
    "DPkg::Pre-Install-Pkgs::=/usr/sbin/tolmi-apt-hook%20packages%202>/dev/null%20||%20true\n";

// Older versions leave fields empty where version 3 writes "-" or "none": version 2 has no
// architecture or multi-arch, and version 1 gives only the file, kept as the action. In the case
// with 3 unread lines these are the setting without "=", the line of three fields, and the line
// for bar, which has all nine fields but "?" as its direction.
std::vector<StreamCase> Cases() {
    // Has to match the path inside the recorded stream, where it stands both in the command line
    // and as the action of the first package line.
    const std::string deb = "/tmp/t22apt/tolmi-test-pkg_1.0_all.deb";
    return {
        {"recorded from apt-get install of a local .deb",
         Recorded("local-install.v3"),
         3,
         "apt-get install -y " + deb,
         {A("tolmi-test-pkg", "-", "-", "none", "<", "1.0", "all", "none", deb),
          A("tolmi-test-pkg", "-", "-", "none", "<", "1.0", "all", "none", "**CONFIGURE**")},
         0},
        {"an upgrade, a downgrade, a removal, a reinstall",
         "VERSION 3\n" + kConfig +
             "CommandLine::AsString=apt%20full-upgrade\n\n"
             "libc6 2.36-9 amd64 same < 2.36-9+deb12u4 amd64 same "
             "/var/cache/apt/archives/libc6_2.36-9+deb12u4_amd64.deb\n"
             "hello 2.10-3 amd64 foreign > 2.10-2 amd64 foreign "
             "/var/cache/apt/archives/hello_2.10-2_amd64.deb\n"
             "nano 7.2-1 amd64 none > - - none **REMOVE**\n"
             "tzdata 2024a-0 all foreign = 2024a-0 all foreign **CONFIGURE**\n",
         3,
         "apt full-upgrade",
         {A("libc6", "2.36-9", "amd64", "same", "<", "2.36-9+deb12u4", "amd64", "same",
            "/var/cache/apt/archives/libc6_2.36-9+deb12u4_amd64.deb"),
          A("hello", "2.10-3", "amd64", "foreign", ">", "2.10-2", "amd64", "foreign",
            "/var/cache/apt/archives/hello_2.10-2_amd64.deb"),
          A("nano", "7.2-1", "amd64", "none", ">", "-", "-", "none", "**REMOVE**"),
          A("tzdata", "2024a-0", "all", "foreign", "=", "2024a-0", "all", "foreign",
            "**CONFIGURE**")},
         0},
        {"a command line with encoded blanks, equals, percent and a non-ASCII name",
         "VERSION 3\nCommandLine::AsString=apt-get%20install%20-o%20a%3db%20100%25%20%e8%a1%a8\n\n",
         3,
         "apt-get install -o a=b 100% \xe8\xa1\xa8",
         {},
         0},
        {"a .deb file name with a blank is the whole last field",
         "VERSION 3\n\nfoo - - none < 1 amd64 none /tmp/my debs/foo_1_amd64.deb\n",
         3,
         "",
         {A("foo", "-", "-", "none", "<", "1", "amd64", "none", "/tmp/my debs/foo_1_amd64.deb")},
         0},
        {"CR LF line ends and no end on the last line",
         "VERSION 3\r\nCommandLine::AsString=apt%20install%20foo\r\n\r\nfoo - - none < 1 all none "
         "**CONFIGURE**",
         3,
         "apt install foo",
         {A("foo", "-", "-", "none", "<", "1", "all", "none", "**CONFIGURE**")},
         0},
        {"version 2: five fields",
         "VERSION 2\nCommandLine::AsString=apt%20install%20foo\n\nfoo - < 1.2 "
         "/var/cache/apt/archives/foo_1.2_all.deb\n",
         2,
         "apt install foo",
         {A("foo", "-", "", "", "<", "1.2", "", "", "/var/cache/apt/archives/foo_1.2_all.deb")},
         0},
        {"version 1: one .deb a line",
         "/var/cache/apt/archives/a_1_all.deb\n/var/cache/apt/archives/b_2_all.deb\n",
         1,
         "",
         {A("", "", "", "", "", "", "", "", "/var/cache/apt/archives/a_1_all.deb"),
          A("", "", "", "", "", "", "", "", "/var/cache/apt/archives/b_2_all.deb")},
         0},
        {"lines that fit no form are counted, the rest kept",
         "VERSION 3\nnot a key value line\n\nfoo - - none < 1 all none **CONFIGURE**\n"
         "too few fields\nbar 1 all none ? 2 all none **CONFIGURE**\n",
         3,
         "",
         {A("foo", "-", "-", "none", "<", "1", "all", "none", "**CONFIGURE**")},
         3},
        {"an unknown version line is not read as packages", "VERSION x\nfoo\n", 1, "", {}, 1},
        {"an empty stream", "", 1, "", {}, 0},
    };
}

TEST(AptHookStreamTest, ReadsEveryFormOfTheStream) {
    for (const StreamCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        // An empty stream is right for one case only. Anywhere else it means that Recorded could
        // not read its file, and this says so before the comparisons fail in a less clear way.
        ASSERT_FALSE(c.stream.empty() && std::string(c.what) != "an empty stream")
            << "recorded stream missing";
        const AptHookInfo info = AptHookStream::Parse(c.stream);
        EXPECT_EQ(info.version, c.version);
        EXPECT_EQ(info.commandLine, c.commandLine);
        EXPECT_EQ(info.packages, c.packages);
        // Only the number of unread lines is compared, not their text.
        EXPECT_EQ(info.unreadLines.size(), c.unread);
    }
}

TEST(AptHookStreamTest, PercentDecodingLeavesWhatIsNoEscape) {
    // An escape needs two hex digits, in either case; anything else stays as written. In "%%41"
    // the first percent sign is followed by "%4", which is no hex pair, so it is kept alone and
    // reading goes on at the next character, where %41 gives A.
    const std::pair<const char*, const char*> cases[] = {
        {"a%20b", "a b"}, {"%3D%3d", "=="}, {"100%", "100%"}, {"%2", "%2"},
        {"%zz", "%zz"},   {"%%41", "%A"},   {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(AptHookStream::PercentDecode(in), out) << in;
}

// Apt writes the whole stream before it waits for the command: a reader that stopped early
// would leave apt blocked on a full pipe.
TEST(AptHookStreamTest, ReadsAPipeToItsEnd) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // A little over 1 MiB, far more than a pipe holds by default on Linux, so the writer can
    // finish only if the reader keeps taking bytes past its limit.
    const std::string big = "VERSION 3\n" + std::string(1 << 20, 'x') + "=1\n\n";
    // Writing needs a thread of its own: on the test's thread it would block on the full pipe
    // before the reading began.
    std::thread writer([&] {
        std::size_t done = 0;
        while (done < big.size()) {
            // A write to a pipe may take only part of the bytes, so each turn goes on from `done`.
            // Closing the descriptor after the loop is what gives the reader its end of file.
            const ssize_t n = ::write(fds[1], big.data() + done, big.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fds[1]);
    });
    std::string read;
    // An EXPECT, so that a failure still reaches the join: leaving the test with the thread
    // unjoined would end the whole program.
    EXPECT_TRUE(AptHookStream::ReadToEnd(fds[0], read, 1000));
    // Joined before the read end is closed, since a write to a pipe without a reader raises
    // SIGPIPE.
    writer.join();
    ::close(fds[0]);
    // The 1000 bytes are the ten of the version line and 990 of the x's.
    EXPECT_EQ(read, big.substr(0, 1000));  // kept up to the limit, the rest taken and dropped
}

}  // namespace
}  // namespace tolmi::hook
