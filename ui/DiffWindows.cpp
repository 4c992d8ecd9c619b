/*
 * Tracks open diff windows by the pair of row and rows generation, so that asking for a row again
 * can find its window instead of needing a second one. Add records a window, Raise looks one up,
 * and Sync brings the list in line with the current rows. The list holds QPointers, which turn
 * null when a window is destroyed, so every use tests the pointer first.
 */
#include "ui/DiffWindows.h"

#include <utility>

#include "ui/frmDiff.h"

namespace tolmi {

frmDiff* DiffWindows::Raise(std::size_t row, std::uint64_t rowsGeneration) {
    for (const Open& open : open_) {
        if (open.window && open.row == row && open.rowsGeneration == rowsGeneration) {
            open.window->raise();
            open.window->activateWindow();
            return open.window;
        }
    }
    return nullptr;
}

void DiffWindows::Add(frmDiff* window, std::size_t row, std::uint64_t rowsGeneration) {
    open_.push_back({window, row, rowsGeneration});
}

void DiffWindows::Sync(const StatusRows& rows) {
    std::vector<Open> still;
    for (Open& d : open_) {
        if (!d.window) continue;
        // Under a new generation the same row number may stand for a different file.
        if (d.rowsGeneration != rows.RowsGeneration()) {
            d.window->close();
            continue;
        }
        // The size test comes first, so Marked is asked only about a row that exists.
        if (d.row < rows.size() && rows.Marked(d.row)) {
            d.window->SetUndoEnabled(false);
            // A marked added row's file was deleted: there is nothing to open any more.
            if (rows.Kind(d.row) == RowKind::Added) d.window->SetEditorEnabled(false);
        }
        still.push_back(d);
    }
    open_ = std::move(still);
}

void DiffWindows::CloseAll() {
    for (Open& d : open_) {
        if (d.window) d.window->close();
    }
}

}  // namespace tolmi
