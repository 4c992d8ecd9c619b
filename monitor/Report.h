#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "monitor/Snapshot.h"
#include "monitor/StatusRows.h"

namespace tolmi {

// The report of a run: the start listing, and the merge of the stop snapshot with the start
// snapshot into rows.

// Moves the working snapshot into the start snapshot (emptying the working one) and, in the
// same pass, appends the numbered listing row of every entry to `rows`.
void KeepSnapshot(Snapshot& working, Snapshot& start, StatusRows& rows);

// Merges the stop snapshot with the start snapshot, appending "削除", "追加" and "更新"
// rows to `rows` in one combined descending order of name. A name is its lower-cased DOS
// form: a name with one host file at the start and one at the stop is one file, however its
// host spelling or its directory's changed in between. Only names with several host files
// on one side (case twins: Setup.ini beside setup.ini) are paired by their exact host
// names, then by host file, so that an added row never stands for a file that was there at
// the start. A name that holds substitutes pairs by its host name or host file only. Nothing
// is reported deleted that the stop could not read, nor added that the start could not.
//
// `contentDiffers`, when given, is asked about every file whose time text is the same at
// both ends (with the stop file's host path and the position of its start entry in `start`);
// a file whose content it finds changed is reported updated too, with its unchanged time.
using ContentCheck = std::function<bool(const std::string& stopHostPath, std::size_t startIndex)>;
// `tick`, when given, is called every few tens of thousands of entries, so that the window
// can be painted through the comparison of a huge directory.
void CompareSnapshots(const Snapshot& stop, const Snapshot& start, StatusRows& rows,
                      const ContentCheck& contentDiffers = {},
                      const std::function<void()>& tick = {});

}  // namespace tolmi
