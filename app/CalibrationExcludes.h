#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "monitor/StatusRows.h"
#include "platform/CompressedFiles.h"

namespace tolmi {

// The excludes a calibration run proposes: what changed while nothing but a no-op of the
// launcher ran (or while the machine idled) is noise, not the installer's doing. Each row
// becomes a candidate, ticked: a file its own path, and three or more rows in one directory
// that directory (never read again). A Wine registry file (system.reg, user.reg, userdef.reg)
// is proposed unticked, on its own: Wine rewrites its stamps at every start, but installers
// write the registry there. The user confirms the list; the ticked ones are kept in
// exclude.txt under the field's scope.
struct CandidateExclude {
    std::string exclude;  // CP932, as an exclude.txt line: a path, or a directory ending in
                          // its separator
    std::size_t rows = 1;  // how many of the calibration's rows it stands for
    bool ticked = true;
};

// The candidates of a calibration's report rows (names below the field's directory part),
// in the rows' order of their first row.
std::vector<CandidateExclude> CalibrationCandidates(const StatusRows& rows);

// Adds the ticked candidates to `excludeFileHostPath` below the heading `scope` (the field's
// directory part). false with `error` (CP932) when the file cannot be written.
bool SaveCalibrationExcludes(const std::string& excludeFileHostPath, const std::string& scope,
                             const std::vector<CandidateExclude>& candidates,
                             CompressedFiles& files, std::string* error = nullptr);

}  // namespace tolmi
