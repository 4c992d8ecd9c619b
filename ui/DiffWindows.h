#pragma once

#include <QPointer>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "monitor/StatusRows.h"

namespace tolmi {

class frmDiff;

// The diff windows the main window has open, each for one row of the rows it was opened
// on: a window belongs to the report it shows, and a new start or stop closes it.
class DiffWindows {
  public:
    // The open window of `row` of the rows of `rowsGeneration`, brought to the front;
    // nullptr when there is none.
    frmDiff* Raise(std::size_t row, std::uint64_t rowsGeneration);
    void Add(frmDiff* window, std::size_t row, std::uint64_t rowsGeneration);
    // Closes the windows of rows replaced since, and greys the undo of rows acted on (and
    // the editor of an added file deleted).
    void Sync(const StatusRows& rows);
    void CloseAll();

  private:
    struct Open {
        QPointer<frmDiff> window;
        std::size_t row;
        std::uint64_t rowsGeneration;
    };
    std::vector<Open> open_;
};

}  // namespace tolmi
