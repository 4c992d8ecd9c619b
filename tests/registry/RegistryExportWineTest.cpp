// The export applied by Wine's own regedit to a copy of the prefix before the change gives
// the registry after it. Needs Wine; skipped where it is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "registry/RegistryExport.h"

namespace tolmi::registry {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RegistryExportWineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v wine >/dev/null 2>&1 && command -v wineserver >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "Wine is not installed: the recorded registry files cover the reader elsewhere";
        std::string templ = (fs::temp_directory_path() / "tolmi-wine-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        fs::create_directory(dir_ / "tmp");
        ASSERT_EQ(Wine(dir_ / "changed", "wineboot -i"), 0);
        fs::copy(dir_ / "changed", dir_ / "copy", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    void TearDown() override {
        if (dir_.empty()) return;
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Runs one Wine command in a prefix and waits for its wineserver to write the registry.
    // Wine's server directory goes below the test's own, so nothing is left in /tmp.
    int Wine(const fs::path& prefix, const std::string& command) const {
        std::string env = "WINEPREFIX='" + prefix.string() + "' TMPDIR='" + (dir_ / "tmp").string() +
                          "' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d' ";
        int status = std::system((env + command + " >/dev/null 2>&1").c_str());
        int waited = std::system((env + "wineserver -w >/dev/null 2>&1").c_str());
        return status != 0 ? status : waited;
    }

    // Applies the export of what `commands` changed to the copy and returns what still differs.
    RegistryDiffResult ApplyToCopy(const std::string& commands, bool* unicode) {
        WineRegistryFile before = WineRegistryFile::Parse(ReadAll(dir_ / "copy" / "user.reg"));
        EXPECT_EQ(Wine(dir_ / "changed", "sh -c '" + commands + "'"), 0);
        WineRegistryFile after = WineRegistryFile::Parse(ReadAll(dir_ / "changed" / "user.reg"));
        EXPECT_TRUE(before.ok() && after.ok());
        RegistryExport out = RegistryExport::Of(DiffRegistries(before, after), after.relativeTo);
        EXPECT_EQ(out.leftOut, 0u);
        *unicode = out.unicode;
        std::ofstream(dir_ / "copy" / "drive_c" / "changes.reg", std::ios::binary) << out.bytes;
        EXPECT_EQ(Wine(dir_ / "copy", "wine regedit /S 'C:\\changes.reg'"), 0);
        return DiffRegistries(WineRegistryFile::Parse(ReadAll(dir_ / "copy" / "user.reg")), after);
    }

    fs::path dir_;
};

TEST_F(RegistryExportWineTest, ApplyingTheExportGivesTheSameValues) {
    const std::string key = "HKCU\\Software\\Tolmi Test";
    bool unicode = true;
    RegistryDiffResult left = ApplyToCopy(
        "wine reg add \"" + key + "\" /v Count /t REG_DWORD /d 42 /f && "
        "wine reg add \"" + key + "\" /v Quote /d \"say \\\"hi\\\" \\\\ bye\" /f && "
        "wine reg add \"" + key + "\" /v Path /t REG_EXPAND_SZ /d \"%SystemRoot%\\x\" /f && "
        "wine reg add \"" + key + "\" /v List /t REG_MULTI_SZ /d \"a\\0b\" /f && "
        "wine reg add \"" + key + "\" /v Bin /t REG_BINARY /d 0102ff /f && "
        "wine reg delete \"HKCU\\Control Panel\\Colors\" /v ActiveBorder /f && "
        "wine reg delete \"HKCU\\Control Panel\\Accessibility\\Blind Access\" /f",
        &unicode);
    EXPECT_FALSE(unicode);
    EXPECT_TRUE(left.changes.empty()) << left.changes.size() << " changes left, first in " << left.changes[0].key;

    left = ApplyToCopy("wine reg add \"" + key + "\\テスト\" /v 名前 /d テスト値 /f", &unicode);
    EXPECT_TRUE(unicode);
    EXPECT_TRUE(left.changes.empty()) << left.changes.size() << " changes left, first in " << left.changes[0].key;
}

}  // namespace
}  // namespace tolmi::registry
