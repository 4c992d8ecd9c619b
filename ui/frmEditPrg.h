#pragma once

#include <QDialog>

#include "app/MainWindowModel.h"
#include "platform/HelpViewer.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tolmi {

class WindowPlacer;

// The editor-settings dialog: shows the editor command and, on OK, stores what was typed
// into the window model. Modal, created anew for every visit.
class frmEditPrg : public QDialog {
    Q_OBJECT

  public:
    frmEditPrg(MainWindowModel& model, HelpViewer& help, QWidget* parent = nullptr);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void OnOk();
    void OnHelp();

    MainWindowModel& model_;
    HelpViewer& help_;
    QLabel* label1_;
    QLineEdit* txtEditProg_;
    QPushButton* cmdOk_;
    QPushButton* cmdCancel_;
    QPushButton* cmdHelp_;
    QLabel* label2_;
    WindowPlacer* placer_;
};

}  // namespace tolmi
