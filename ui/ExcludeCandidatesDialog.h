#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "app/CalibrationExcludes.h"

class QListWidget;

namespace tolmi {

// The exclude candidates offered to the user, each ticked to begin with, to be added below
// the heading `scope` of the exclude file; the user unticks what is to stay watched.
class ExcludeCandidatesDialog : public QDialog {
    Q_OBJECT

  public:
    ExcludeCandidatesDialog(std::vector<CandidateExclude> candidates, const std::string& scope,
                            QWidget* parent = nullptr);

    // The candidates with the ticks as the user left them.
    std::vector<CandidateExclude> Chosen() const;

  private:
    std::vector<CandidateExclude> candidates_;
    QListWidget* list_;
};

}  // namespace tolmi
