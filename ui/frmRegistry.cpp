/*
 * Runs a modal window over a snapshot of registry changes: the menu item's handler gathers them,
 * moves them into the dialog and blocks in exec() until it is closed. The constructor makes one
 * combo box entry and one page per changed file, in the order of changes_.files, so a single index
 * serves the list, the stack and View(). Export works from the same snapshot, whichever page is
 * showing.
 */
#include "ui/frmRegistry.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

#include "monitor/Texts.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWindowLook.h"
#include "store/RunStore.h"
#include "store/StoreMessages.h"
#include "ui/RegistryChangeView.h"

namespace tolmi {

frmRegistry::frmRegistry(RegistryRunChange changes, CompressedFiles& files, MessageBox& box,
                         QWidget* parent)
    : QDialog(parent), changes_(std::move(changes)), files_(files), box_(box) {
    setObjectName(QStringLiteral("frmRegistry"));
    setFont(ProgramFont());
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    lblFile_ = new QLabel(this);
    cboFile_ = new QComboBox(this);
    cboFile_->setObjectName(QStringLiteral("cboRegistryFile"));
    lblFile_->setBuddy(cboFile_);
    top->addWidget(lblFile_);
    top->addWidget(cboFile_);
    top->addStretch(1);
    layout->addLayout(top);

    lblNone_ = new QLabel(this);
    lblNone_->setObjectName(QStringLiteral("lblRegistryNone"));
    layout->addWidget(lblNone_);
    views_ = new QStackedWidget(this);
    // Entry and page are added in the same pass, because the combo box index is used directly as
    // the page index. Sorting or skipping in only one of them would show the wrong file.
    for (const RegistryFileChange& file : changes_.files) {
        cboFile_->addItem(QString::fromStdString(file.name));
        views_->addWidget(new RegistryChangeView(file, RegistryChangeView::Lines::Own, views_));
    }
    layout->addWidget(views_, 1);
    // Nothing is missed by connecting after the filling: Qt makes the first entry and the first
    // page current by itself, so both already stand at 0.
    connect(cboFile_, &QComboBox::currentIndexChanged, views_, &QStackedWidget::setCurrentIndex);
    lblNone_->setVisible(changes_.files.empty());
    cboFile_->setEnabled(!changes_.files.empty());

    cmdExport_ = new QPushButton(this);
    cmdExport_->setObjectName(QStringLiteral("cmdExport"));
    cmdExport_->setAutoDefault(true);
    cmdClose_ = new QPushButton(this);
    cmdClose_->setObjectName(QStringLiteral("cmdClose"));
    cmdClose_->setAutoDefault(true);
    cmdClose_->setDefault(true);
    // Only what was read key by key can be written as a .reg file.
    bool exportable = false;
    // One parsed file is enough: flags of false, true, false enable the button, and an empty list
    // leaves it disabled.
    for (const RegistryFileChange& file : changes_.files) exportable |= file.parsed;
    cmdExport_->setEnabled(exportable);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdExport_);
    buttons->addWidget(cmdClose_);
    layout->addLayout(buttons);
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdExport_, &QPushButton::clicked, this, [this] {
        const QString path = choosePath_();
        if (!path.isEmpty()) ExportTo(path);
    });
    // The click handler calls this member at the time of the click, so a chooser set after
    // construction replaces it. A cancelled dialog gives an empty path, which exports nothing.
    choosePath_ = [this] {
        return QFileDialog::getSaveFileName(this, FromCp932(T().registryExportTitle),
                                            QStringLiteral("tolmi-registry.reg"),
                                            FromCp932(T().registryExportFilter));
    };
    // Writes to the labels and both buttons, so it can run only once they all exist.
    Retranslate();
    FitOnScreen(*this, QSize(900, 520) * FontScale());
}

// An index outside the pages gives nullptr, as the stack then returns no widget.
RegistryChangeView* frmRegistry::View(int file) const {
    return qobject_cast<RegistryChangeView*>(views_->widget(file));
}

// The path stays UTF-8 for writing and is converted only for the message, whose other parts are
// CP932. False means the write failed; entries left out still count as success, so with 3 left out
// the user is told the number and the result is true.
bool frmRegistry::ExportTo(const QString& path) {
    const Texts& t = T();
    std::size_t leftOut = 0;
    const std::string host = path.toStdString();
    const FileOutcome written = ExportRegistryChanges(changes_, files_, host, &leftOut);
    if (!written.ok()) {
        box_.Show(t.registryExportFailed + "\n" + text::FromUtf8(host) + "\n" +
                      store_messages::Outcome(written),
                  mb::kOk + mb::kIconExclamation, t.registryExportTitle);
        return false;
    }
    if (leftOut != 0) {
        box_.Show(t.registryExportLeftOut + std::to_string(leftOut) + t.countSuffix, mb::kOk,
                  t.registryExportTitle);
    }
    return true;
}

void frmRegistry::Retranslate() {
    const Texts& t = T();
    setWindowTitle(FromCp932(t.registryTitle));
    lblFile_->setText(FromCp932(t.registryFile));
    lblNone_->setText(FromCp932(t.registryNoChanges));
    cmdExport_->setText(FromCp932(t.registryExport));
    cmdClose_->setText(FromCp932(t.diffClose));
}

// The handler keeps references to the model and the services, so both must outlive the window; the
// connection itself ends with the window.
QAction* AddRegistryMenuItem(QWidget& window, QMenu& menu, const MainWindowModel& model,
                             StoreServices& services) {
    QAction* item = menu.addAction(FromCp932(T().mnuRegistry));
    item->setObjectName(QStringLiteral("mnuRegistry"));
    QObject::connect(item, &QAction::triggered, &window, [&window, &model, &services] {
        if (services.store == nullptr) return;
        services.pointer.SetHourglass(true);
        RegistryRunChange changes = RegistryChangesOf(model.session, model.paths, services);
        // Restored before exec(), or the hourglass would stay for as long as the dialog is open.
        services.pointer.SetHourglass(false);
        frmRegistry dialog(std::move(changes), services.store->Files(), services.messageBox,
                           &window);
        dialog.exec();
    });
    return item;
}

void frmRegistry::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) Retranslate();
}

}  // namespace tolmi
