#pragma once

#include <cstdlib>
#include <string>

#include "tests/TempDir.h"

namespace tolmi::testing {

// Small real installers, built by the tests themselves from source kept here, for runs
// under Wine. What each writes is named by the constants, so that a test can look for it.
struct TestInstaller {
    std::string file;        // the built installer; empty when it could not be built
    std::string skipReason;  // why not, for GTEST_SKIP
};

// The MSI: HKLM\Software\TolmiTest "Installed"="yes" (a 32-bit package, so Wine keeps it
// under Wow6432Node), the file readme.txt in Program Files, and the line Installed=yes in
// the section [Tolmi] of tolmitst.ini in the Windows directory.
inline constexpr const char* kMsiRegistryKey = "TolmiTest";
inline constexpr const char* kMsiIniFile = "tolmitst.ini";

// The NSIS installer: HKLM\Software\TolmiNsis "Installed"="yes" (a 64-bit installer),
// "Program Files\TolmiNsis\installed.txt" holding "installed", and exit status 7.
inline constexpr const char* kNsisRegistryKey = "TolmiNsis";
inline constexpr int kNsisExitStatus = 7;

inline bool HaveTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a tool on files in `dir` (a test's temp directory: no quote in it).
inline bool RunTool(const std::string& dir, const std::string& command) {
    return std::system(("cd '" + dir + "' && " + command + " >tool.log 2>&1").c_str()) == 0;
}

// wixl has no IniFile element: the table and its row go in with msibuild afterwards, with
// the action that writes them.
inline TestInstaller BuildTestMsi(const TempDir& dir) {
    if (!HaveTool("wixl") || !HaveTool("msibuild"))
        return {{}, "wixl and msibuild (msitools) are not installed: no MSI to run"};
    dir.File("msi/readme.txt", "hello\r\n");
    dir.File("msi/tolmi.wxs", R"(<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="TolmiTest" Language="1033" Version="1.0.0" Manufacturer="Tolmi"
           UpgradeCode="6f0b1c9e-3b8e-4f7a-9d1e-2a4c5b6d7e8f">
    <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"/>
    <Media Id="1" Cabinet="tolmi.cab" EmbedCab="yes"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFilesFolder">
        <Directory Id="INSTALLDIR" Name="TolmiTest">
          <Component Id="Main" Guid="1a2b3c4d-5e6f-4a1b-8c2d-3e4f5a6b7c8d">
            <File Id="Readme" Source="readme.txt" KeyPath="yes"/>
            <RegistryValue Root="HKLM" Key="Software\TolmiTest" Name="Installed" Type="string" Value="yes"/>
          </Component>
        </Directory>
      </Directory>
    </Directory>
    <Feature Id="All" Level="1"><ComponentRef Id="Main"/></Feature>
  </Product>
</Wix>
)");
    const std::string q = "msibuild tolmi.msi -q ";
    const bool built =
        RunTool(dir / "msi", "wixl -o tolmi.msi tolmi.wxs") &&
        RunTool(dir / "msi",
                q + "\"CREATE TABLE \\`IniFile\\` (\\`IniFile\\` CHAR(72) NOT NULL, "
                    "\\`FileName\\` CHAR(255) NOT NULL LOCALIZABLE, \\`DirProperty\\` CHAR(72), "
                    "\\`Section\\` CHAR(96) NOT NULL LOCALIZABLE, \\`Key\\` CHAR(128) NOT NULL "
                    "LOCALIZABLE, \\`Value\\` CHAR(255) NOT NULL LOCALIZABLE, \\`Action\\` SHORT "
                    "NOT NULL, \\`Component_\\` CHAR(72) NOT NULL PRIMARY KEY \\`IniFile\\`)\"") &&
        RunTool(dir / "msi",
                q + "\"INSERT INTO \\`IniFile\\` (\\`IniFile\\`, \\`FileName\\`, \\`Section\\`, "
                    "\\`Key\\`, \\`Value\\`, \\`Action\\`, \\`Component_\\`) VALUES ('TolmiIni', "
                    "'tolmitst.ini', 'Tolmi', 'Installed', 'yes', 0, 'Main')\"") &&
        RunTool(dir / "msi",
                q + "\"INSERT INTO \\`InstallExecuteSequence\\` (\\`Action\\`, \\`Sequence\\`) "
                    "VALUES ('WriteIniValues', 5100)\"");
    if (!built) return {{}, "wixl or msibuild failed: " + TempDir::Read(dir / "msi/tool.log")};
    return {dir / "msi/tolmi.msi", {}};
}

inline TestInstaller BuildTestNsis(const TempDir& dir) {
    if (!HaveTool("makensis"))
        return {{}, "makensis (nsis) is not installed: no NSIS installer to run"};
    dir.File("nsis/tolmi.nsi", R"(Unicode true
Target amd64-unicode
Name "TolmiNsis"
OutFile "tolmi-nsis.exe"
InstallDir "$PROGRAMFILES64\TolmiNsis"
RequestExecutionLevel admin
SilentInstall silent
Section
  SetOutPath "$INSTDIR"
  FileOpen $0 "$INSTDIR\installed.txt" w
  FileWrite $0 "installed"
  FileClose $0
  SetRegView 64
  WriteRegStr HKLM "Software\TolmiNsis" "Installed" "yes"
  SetErrorLevel 7
SectionEnd
)");
    if (!RunTool(dir / "nsis", "makensis -V2 tolmi.nsi"))
        return {{}, "makensis failed: " + TempDir::Read(dir / "nsis/tool.log")};
    return {dir / "nsis/tolmi-nsis.exe", {}};
}

}  // namespace tolmi::testing
