/*
 * Asks for a program file and its arguments, and hands both back as plain strings once the dialog
 * is accepted. The two edit fields are the only state: Browse() merely writes into the file field,
 * and the getters read the fields when called. OK follows the file field's text, however it got
 * there. Captions are taken once, in the constructor.
 */
#include "ui/frmRunInstaller.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "monitor/Texts.h"
#include "platform/PlatformTexts.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWindowLook.h"

namespace tolmi {

frmRunInstaller::frmRunInstaller(QWidget* parent) : QDialog(parent) {
    const Texts& t = T();
    setObjectName(QStringLiteral("frmRunInstaller"));
    setWindowTitle(WindowTitle(FromCp932(t.installerTitle)));

    txtFile_ = new QLineEdit(this);
    txtFile_->setObjectName(QStringLiteral("txtInstallerFile"));
    txtFile_->setMinimumWidth(360);
    auto* browse = new QPushButton(FromCp932(t.installerBrowse), this);
    browse->setObjectName(QStringLiteral("cmdBrowse"));
    // Without this, Browse would become the default button while focused and take Enter from OK.
    browse->setAutoDefault(false);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(txtFile_, 1);
    fileRow->addWidget(browse);
    txtArguments_ = new QLineEdit(this);
    txtArguments_->setObjectName(QStringLiteral("txtInstallerArguments"));

    auto* form = new QFormLayout;
    auto* fileLabel = new QLabel(FromCp932(t.installerFile), this);
    // Set by hand because the row holds a layout, not a single field; an access key in the label
    // then leads to the edit field and not to the button.
    fileLabel->setBuddy(txtFile_);
    auto* argumentsLabel = new QLabel(FromCp932(t.installerArguments), this);
    argumentsLabel->setBuddy(txtArguments_);
    form->addRow(fileLabel, fileRow);
    form->addRow(argumentsLabel, txtArguments_);
    auto* note = new QLabel(FromCp932(t.installerNote), this);
    note->setObjectName(QStringLiteral("lblInstallerNote"));
    note->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    cmdOk_ = buttons->addButton(FromCp932(t.editOk), QDialogButtonBox::AcceptRole);
    cmdOk_->setObjectName(QStringLiteral("cmdOK"));
    cmdOk_->setDefault(true);
    QPushButton* cancel = buttons->addButton(FromCp932(PT().buttonCancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &frmRunInstaller::Browse);
    // Nothing to run until a file is named.
    cmdOk_->setEnabled(false);
    // textChanged also fires for setText(), so a file picked in Browse() enables OK just as typing
    // does. Trimming serves this test only: three blanks keep OK disabled, but the field's text is
    // left alone.
    connect(txtFile_, &QLineEdit::textChanged, this,
            [this](const QString& file) { cmdOk_->setEnabled(!file.trimmed().isEmpty()); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);
    txtFile_->setFocus(Qt::OtherFocusReason);
}

std::string frmRunInstaller::HostFile() const {
    return txtFile_->text().toStdString();
}

// Converted to CP932, unlike HostFile(), which keeps UTF-8 so that a name with characters outside
// CP932 survives.
std::string frmRunInstaller::Arguments() const {
    return text::FromUtf8(txtArguments_->text().toStdString());
}

void frmRunInstaller::Browse() {
    const Texts& t = T();
    const QString typed = txtFile_->text();
    // The file dialog opens beside what is already typed: /home/a/setup.exe starts it in /home/a.
    // A relative name is resolved against the working directory.
    const QString start = typed.isEmpty() ? QString() : QFileInfo(typed).absolutePath();
    // Two semicolons separate the entries of a Qt filter list, so the installer filter comes first
    // and is the one preselected.
    const QString chosen = QFileDialog::getOpenFileName(
        this, FromCp932(t.installerTitle), start,
        FromCp932(t.installerFilter) + QStringLiteral(";;") + FromCp932(t.installerFilterAll));
    // Cancelling returns an empty string, and the typed text must then stay.
    if (!chosen.isEmpty()) txtFile_->setText(chosen);
}

}  // namespace tolmi
