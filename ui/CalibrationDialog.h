#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "app/CalibrationExcludes.h"

class QTreeWidget;

namespace tolmi {

// The confirmation of a calibration's candidate excludes: each one with the rows it stands
// for, ticked as proposed; the user unticks what must stay watched. Modal; accepted, the
// ticked ones are the ones to keep.
class CalibrationDialog : public QDialog {
    Q_OBJECT

  public:
    CalibrationDialog(std::vector<CandidateExclude> candidates, const std::string& scope,
                      QWidget* parent = nullptr);

    // The candidates with the user's ticks.
    std::vector<CandidateExclude> Candidates() const;

  private:
    std::vector<CandidateExclude> candidates_;
    QTreeWidget* list_;
};

}  // namespace tolmi
