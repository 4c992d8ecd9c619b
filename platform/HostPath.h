#pragma once

#include <string>
#include <string_view>

namespace tolmi::hostpath {

// Host path texts (UTF-8, "/"-separated), as the file layer joins and splits them.

// `dir` joined with `name` by exactly one "/".
std::string Child(const std::string& dir, std::string_view name);
// The directory of `path` ("." for a bare name, "/" for a child of the root).
std::string Parent(const std::string& path);
// Whether `path` is `dir` or lies under it.
bool Holds(const std::string& dir, const std::string& path);
// The process's current directory ("/" when it cannot be told).
std::string CurrentDirectory();
// Creates `path` and its missing parents, each new one private to the user (mode 0700);
// false when one of them cannot be made. (QDir::mkpath and
// std::filesystem::create_directories cannot give a new directory its mode as it is made.)
bool MakePrivateDirectories(const std::string& path);
// The account's home: $HOME, else the password database's entry ("/" when neither says).
std::string HomeDirectory();

}  // namespace tolmi::hostpath
