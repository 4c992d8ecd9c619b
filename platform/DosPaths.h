#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/DriveTable.h"

namespace tolmi {

// Resolves DOS paths (CP932) onto host paths (UTF-8) through the drive table, as a
// case-insensitive disk would: component by component under the drive's host directory,
// each component matched case-insensitively (an exact match first); "\" and "/" both
// separate; a path without a drive is relative to the current directory; an absolute host
// path ("/...") is taken as it is, and so is one in the home directory ("~/..."). "." and
// ".." never climb above a drive's host directory. Holds the drive table and the program
// directory.
class DosPaths {
  public:
    explicit DosPaths(DriveTable drives);

    const DriveTable& Drives() const { return drives_; }

    // A DOS path that begins with `dosDir` (its shown form, ending in its separator) lies
    // in exactly the host directory `hostDir`.
    void SetProgramDirectory(std::string dosDir, std::string hostDir);

    enum class Last { MustExist, MayBeNew };
    // The host path of `dos`; with MayBeNew the last component need not exist (it is then
    // taken as written). nullopt when it cannot be resolved, with `err` saying why, and
    // `gone`, when given, set when the path is known not to be there: the directory that
    // should hold the missing component was read to its end without it. A drive that is
    // not ready, a directory that cannot be read, a path through something that is no
    // directory, or every folder gone up to the drive's root is not known to be gone.
    std::optional<std::string> Resolve(std::string_view dos, Last last, int& err,
                                       bool* gone = nullptr) const;
    std::optional<std::string> ResolveExisting(std::string_view dos) const;
    std::optional<std::string> ResolveForWrite(std::string_view dos) const;

    // Up to and including the last separator ("\" or "/", never the trail byte of a
    // double-byte character), else a leading drive ("a:"), else empty.
    static std::string_view DirectoryPartOf(std::string_view pattern);

  private:
    DriveTable drives_;
    std::string programDos_;
    std::string programHost_;
};

}  // namespace tolmi
