#pragma once

#include <QDialog>
#include <vector>

#include "tree/TreeWalk.h"

class QTreeWidget;

namespace tolmi {

// The list of what the excludes of the last tree walk took out: each file, or each
// directory that was never read, beside the rule that removed it. Modal, read-only.
class ExcludedFilesDialog : public QDialog {
    Q_OBJECT

  public:
    ExcludedFilesDialog(const std::vector<ExcludedEntry>& excluded, QWidget* parent = nullptr);

  private:
    QTreeWidget* list_;
};

}  // namespace tolmi
