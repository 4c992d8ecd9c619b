#pragma once

#include <string>
#include <vector>

namespace tolmi {

// What the command line asks for before any window exists. Only `--help` or `--version`
// standing alone is taken here; every other command line opens the window, which gives
// "/f" its meaning and ignores the rest.
enum class ProgramRequest { OpenWindow, PrintUsage, PrintVersion };

ProgramRequest RequestOf(const std::vector<std::string>& args);

// The usage in Japanese and English (UTF-8), ending with the help document's place when
// `helpFileHostPath` is not empty.
std::string UsageText(const std::string& helpFileHostPath);

// "tolmi 1.00" and a line feed.
std::string VersionText();

}  // namespace tolmi
