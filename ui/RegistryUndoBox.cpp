/*
 * Decides whether a restore may go ahead when a running wineserver stands in its way.
 * CheckRegistryRestore judges the chosen rows, and the user is asked just when it refuses. The
 * choice goes to ClearWineServer, whose result settles the answer: anything but
 * ServerCleared::Gone brings a message and false.
 */
#include "ui/RegistryUndoBox.h"

#include <QMessageBox>
#include <QPushButton>

#include "monitor/Texts.h"
#include "platform/Text.h"
#include "platform/WineServer.h"
#include "platform/qt/QtText.h"
#include "store/RegistryRun.h"

namespace tolmi {

bool MayRestoreRegistry(QWidget* parent, const Session& session, StoreServices& services,
                        const std::vector<std::size_t>& rows) {
    // Without a wineServer service there is nothing to ask, so the restore is allowed unchecked.
    if (services.wineServer == nullptr) return true;
    const RegistryRestoreCheck check = CheckRegistryRestore(session, *services.wineServer, rows);
    if (!check.Refused()) return true;
    const Texts& t = T();
    const std::string prefix = t.registryServerPrefix + text::FromUtf8(check.prefix->dir());

    QMessageBox box(QMessageBox::Warning, FromCp932(t.registryServerTitle),
                    FromCp932(t.registryServerRunning + "\n" + prefix), QMessageBox::NoButton,
                    parent);
    box.setObjectName(QStringLiteral("boxWineServer"));
    QPushButton* wait = box.addButton(FromCp932(t.registryServerWait), QMessageBox::AcceptRole);
    wait->setObjectName(QStringLiteral("cmdWaitServer"));
    QPushButton* end = box.addButton(FromCp932(t.registryServerEnd), QMessageBox::DestructiveRole);
    end->setObjectName(QStringLiteral("cmdEndServer"));
    QPushButton* cancel =
        box.addButton(FromCp932(t.registryServerCancel), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    box.setDefaultButton(wait);
    // Escape counts as cancel, while Enter takes the default, waiting, rather than ending the
    // server.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() != wait && box.clickedButton() != end) return false;

    // The hourglass covers the whole ClearWineServer call and is taken off before the message
    // below can appear.
    services.pointer.SetHourglass(true);
    const ServerCleared cleared =
        ClearWineServer(*services.wineServer, *check.prefix,
                        box.clickedButton() == wait ? ServerChoice::Wait : ServerChoice::End);
    services.pointer.SetHourglass(false);
    if (cleared == ServerCleared::Gone) return true;
    services.messageBox.Show(t.registryServerStill + "\n" + prefix, mb::kOk + mb::kIconExclamation,
                             t.registryServerTitle);
    return false;
}

}  // namespace tolmi
