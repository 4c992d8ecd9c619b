#pragma once

#include "app/MainWindowModel.h"
#include "monitor/Services.h"

class QWidget;

namespace tolmi {

// 較正: asks for the idle time where no Wine prefix stands behind the drives, runs the
// calibration with its wait in a small modal window that can give it up, and offers its
// candidates for exclude.txt. The window's own run and rows stay as they were.
class CalibrationCommand {
  public:
    CalibrationCommand(MainWindowModel& model, Services& services, QWidget* parent);

    void Run();

  private:
    MainWindowModel& model_;
    Services& services_;
    QWidget* parent_;
};

}  // namespace tolmi
