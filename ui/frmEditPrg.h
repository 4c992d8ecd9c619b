#pragma once

#include <QDialog>
#include <QPoint>
#include <QSize>

#include "app/MainWindowModel.h"
#include "platform/HelpViewer.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tolmi {

// The editor-settings dialog: shows the editor command and, on OK, stores what was typed
// into the window model. Modal, created anew for every visit.
class frmEditPrg : public QDialog {
    Q_OBJECT

  public:
    frmEditPrg(MainWindowModel& model, HelpViewer& help, QWidget* parent = nullptr);

  protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void OnOk();
    void OnHelp();
    void CentreOnScreen();
    void FollowFrame();

    MainWindowModel& model_;
    HelpViewer& help_;
    QLabel* label1_;
    QLineEdit* txtEditProg_;
    QPushButton* cmdOk_;
    QPushButton* cmdCancel_;
    QPushButton* cmdHelp_;
    QLabel* label2_;
    // Where the dialog was centred and the outer size it was centred by; invalid once the
    // user has moved it.
    QPoint centredAt_;
    QSize centredFrame_;
};

}  // namespace tolmi
