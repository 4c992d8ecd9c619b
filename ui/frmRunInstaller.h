#pragma once

#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;

namespace tolmi {

// The choice of the installer to run and watch: the file (typed, or found with the file
// dialog) and the arguments it gets, typed as on a command line.
class frmRunInstaller final : public QDialog {
    Q_OBJECT
  public:
    explicit frmRunInstaller(QWidget* parent = nullptr);

    std::string HostFile() const;   // UTF-8, as chosen
    std::string Arguments() const;  // CP932, as typed

  private:
    void Browse();

    QLineEdit* txtFile_ = nullptr;
    QLineEdit* txtArguments_ = nullptr;
    QPushButton* cmdOk_ = nullptr;
};

}  // namespace tolmi
