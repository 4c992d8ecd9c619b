#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "monitor/Session.h"
#include "store/ContentChange.h"
#include "store/StoreServices.h"

namespace tolmi {

// What a report row offers: the diff window (変更内容の表示), putting back its start content
// (元に戻す), deleting an added file (削除), the content of an added file (内容の表示). A
// marked row offers nothing.
struct RowActions {
    bool showChange = false;
    bool undo = false;
    bool remove = false;
    bool showContent = false;
};

// The undo of a run from its before-copies, row by row or all at once. Nothing is deleted
// or overwritten without its copy and the user's confirmation, and only the exact host file
// of a row; a file changed again since the stop needs a second confirmation saying so.

RowActions ActionsOf(const Session& session, const Paths& paths, const StoreServices& services,
                     std::size_t row);

// The content change of an updated or deleted row for the diff window, the current file
// read from the row's own host file.
ContentChange ChangeOf(const Session& session, const Paths& paths, StoreServices& services,
                       std::size_t row);

// The content of an added row's file as it is now, for the diff window: read from the row's
// own host file only, never through a link (in the file's place or, in a tree, on its way).
ContentChange AddedContentOf(const Session& session, std::size_t row, CompressedFiles& files);

// The editor at `line` of the row's file.
void OpenRowInEditor(const Session& session, const Paths& paths, StoreServices& services,
                     std::size_t row, std::uint64_t line);

// 元に戻す on an updated or deleted row: asks (twice when the file changed since the stop),
// restores the start content with its time, and marks the row. true when it was restored.
bool UndoRow(Session& session, const Paths& paths, StoreServices& services, std::size_t row);

// すべて元に戻す: deletes every added file and restores every updated or deleted file that
// has a copy, after one confirmation with the counts (and one more for the files changed
// since the stop), then tells in one box what could not be undone and why.
void UndoRun(Session& session, const Paths& paths, StoreServices& services);

}  // namespace tolmi
