#pragma once

#include <QWidget>

#include "store/RegistryRun.h"

class QCheckBox;
class QLabel;
class QTreeView;

namespace tolmi {

class DiffLineModel;
class RegistryChangeModel;

// One registry file's change as the registry sees it (the keys and values added, removed
// and changed), with a switch to the plain line diff. The lines are shown by the view
// itself, or, inside the diff window, by that window's own list: the view then says when
// they are wanted (plainDiffToggled).
class RegistryChangeView final : public QWidget {
    Q_OBJECT
  public:
    enum class Lines { Own, Others };
    RegistryChangeView(RegistryFileChange change, Lines lines, QWidget* parent = nullptr);

    const RegistryFileChange& Change() const { return change_; }
    RegistryChangeModel* Model() const { return model_; }
    // Whether the plain line diff is shown in place of the registry's view.
    bool PlainShown() const;
    void ShowPlain(bool plain);

  signals:
    void plainDiffToggled(bool plain);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void Retranslate();

    RegistryFileChange change_;
    Lines lines_;
    QLabel* lblNotes_ = nullptr;
    QTreeView* lstRegistry_ = nullptr;
    RegistryChangeModel* model_ = nullptr;
    QCheckBox* chkPlain_ = nullptr;
    QTreeView* lstLines_ = nullptr;
    DiffLineModel* lineModel_ = nullptr;
};

class frmDiff;

// Shows `change` in the diff window `diff` of its file's row, in place of the lines until
// the switch asks for them.
void AttachRegistryView(frmDiff& diff, RegistryFileChange change);

}  // namespace tolmi
