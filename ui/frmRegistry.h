#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

#include "app/MainWindowModel.h"
#include "store/StoreServices.h"
#include "platform/CompressedFiles.h"
#include "platform/MessageBox.h"
#include "store/RegistryRun.h"

class QAction;
class QComboBox;
class QMenu;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace tolmi {

class RegistryChangeView;

// レジストリの変更: what the last run changed in the Wine prefix's registry, file by file
// (system.reg, user.reg, userdef.reg), each in its RegistryChangeView, and the export of
// all of it as one .reg file.
class frmRegistry final : public QDialog {
    Q_OBJECT
  public:
    frmRegistry(RegistryRunChange changes, CompressedFiles& files, MessageBox& box,
                QWidget* parent = nullptr);

    // Where the export goes: asked in a file dialog, or told by a test. Empty: not exported.
    void SetPathChooser(std::function<QString()> choose) { choosePath_ = std::move(choose); }
    // Writes the .reg file to `path` (a host path), telling a failure or what was left out.
    bool ExportTo(const QString& path);

    RegistryChangeView* View(int file) const;
    int FileCount() const { return static_cast<int>(changes_.files.size()); }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void Retranslate();

    RegistryRunChange changes_;
    CompressedFiles& files_;
    MessageBox& box_;
    std::function<QString()> choosePath_;
    QLabel* lblFile_ = nullptr;
    QComboBox* cboFile_ = nullptr;
    QStackedWidget* views_ = nullptr;
    QLabel* lblNone_ = nullptr;
    QPushButton* cmdExport_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
};

// レジストリの変更(&G)... at the end of `menu`: opens the window of the last run's registry
// changes, each file read as it is now.
QAction* AddRegistryMenuItem(QWidget& window, QMenu& menu, const MainWindowModel& model,
                             StoreServices& services);

}  // namespace tolmi
