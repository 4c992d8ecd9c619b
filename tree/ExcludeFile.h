#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CompressedFiles.h"
#include "tree/ExcludeRules.h"

namespace tolmi {

// The excludes the user keeps, in exclude.txt in the program directory: CP932, CR LF, one
// exclude a line (written as in the pattern field, with or without its "!"), "#" opening a
// comment line, and "[directory]" headings: the lines below a heading are excludes within
// that directory, the lines before the first heading apply below every include's base.
// The file exists only once the user first saves an exclude; the settings file is never
// touched for it.
class ExcludeFile {
  public:
    static constexpr const char* kName = "exclude.txt";

    explicit ExcludeFile(std::string hostPath);

    struct Contents {
        bool exists = false;
        std::string error;  // CP932: why the file could not be read (then no rules)
        ExcludeRules rules;
        std::vector<std::size_t> badLines;  // 1-based: lines that are no exclude
    };
    Contents Read() const;

    // Adds the excludes below the heading `scope` (a DOS directory; empty: before the first
    // heading), after the ones already there, and writes the whole file again in one
    // replacement: a kill leaves the old file or the new one, and copies saving at once
    // take turns. Lines already in the file stay as they are, each ended by CR LF; an
    // exclude already under that heading is not added twice. false, with `error` (CP932)
    // saying why, when the file cannot be read or written; a file this save made is then
    // taken back.
    bool Save(std::string_view scope, const std::vector<std::string>& excludes,
              CompressedFiles& files, std::string* error = nullptr) const;

  private:
    bool SaveLocked(std::string_view scope, const std::vector<std::string>& excludes,
                    CompressedFiles& files, std::string* error) const;
    // The file's lines without their ends; false when it exists and cannot be read.
    bool Lines(std::vector<std::string>& lines, bool& exists, std::string& error) const;

    std::string hostPath_;
};

}  // namespace tolmi
