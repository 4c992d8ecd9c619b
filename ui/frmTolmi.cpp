#include "ui/frmTolmi.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <utility>

#include "app/Settings.h"
#include "app/WindowCommands.h"
#include "app/WindowView.h"
#include "monitor/Texts.h"
#include "platform/HostCompressedFiles.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWindowLook.h"
#include "store/RegistryRun.h"
#include "store/RunStore.h"
#include "store/RunUndo.h"
#include "ui/InstallerControls.h"
#include "ui/PictureBox.h"
#include "ui/KeptRunItems.h"
#include "ui/ProgramLanguage.h"
#include "ui/Pictures.h"
#include "ui/RegistryChangeView.h"
#include "ui/RegistryUndoBox.h"
#include "ui/RowMenu.h"
#include "ui/StatusListModel.h"
#include "ui/StatusRowDelegate.h"
#include "ui/WindowPlacer.h"
#include "ui/frmDiff.h"

namespace tolmi {

frmTolmi::frmTolmi(MainWindowModel& model, StoreServices& services, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                              Qt::WindowCloseButtonHint),
      model_(model),
      services_(services) {
    setObjectName(QStringLiteral("frmTolmi"));
    setFont(ProgramFont());
    BuildControls();
    BuildMenus();
    BuildStatusLine();
    Retranslate();

    // The client area of the design at the desktop's font size, between the menu bar and
    // the status line; the window grows from there, never below it.
    const QSize client = DesignClient();
    centralWidget()->setMinimumSize(client);
    model_.frame.clientWidth = client.width() * kTwipsPerPixel;
    model_.frame.clientHeight = client.height() * kTwipsPerPixel;
    model_.frame.clientWidthAtLoad = model_.frame.clientWidth;
    model_.frame.clientHeightAtLoad = model_.frame.clientHeight;
    ResizeClient(client);

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        model_.frame.screenWidth = screen->geometry().width() * kTwipsPerPixel;
        model_.frame.screenHeight = screen->geometry().height() * kTwipsPerPixel;
    }
    model_.frame.width = frameGeometry().width() * kTwipsPerPixel;
    model_.frame.height = frameGeometry().height() * kTwipsPerPixel;
    placer_ = new WindowPlacer(*this);

    Refresh();
    cboSchDir_->setFocus(Qt::OtherFocusReason);
}

frmTolmi::~frmTolmi() = default;

void frmTolmi::Load(const LoadInputs& inputs) {
    // The window's outer size is what its default position is worked out from; the
    // platform knows the frame once the native window exists, if it knows it before the
    // window is shown at all (else FollowFrame places the window again).
    winId();
    // A screen of another scale takes pictures drawn for it.
    if (QWindow* native = windowHandle()) {
        connect(native, &QWindow::screenChanged, this, [this] { Refresh(); });
    }
    model_.frame.width = WindowPlacer::OuterFrame(*this).width() * kTwipsPerPixel;
    model_.frame.height = WindowPlacer::OuterFrame(*this).height() * kTwipsPerPixel;
    LoadStep(model_, services_, *this, inputs);
    Refresh();
}

void frmTolmi::ResizeClient(QSize client) {
    client = client.expandedTo(DesignClient());
    resize(client.width(), client.height() + menuBar()->sizeHint().height() +
                               statusBar()->sizeHint().height());
    centralWidget()->resize(client);
    LayOutClient();
}

void frmTolmi::ShowWindow() {
    // The size the settings kept, else the design's.
    ResizeClient(QSize(model_.frame.clientWidth / kTwipsPerPixel,
                       model_.frame.clientHeight / kTwipsPerPixel));
    // Where the settings put the frame, kept aside: the window's moves record themselves in
    // the model as they come. An edge that came from its default follows the frame's size.
    const int left = model_.frame.left;
    const int top = model_.frame.top;
    placer_->Place([this, left, top](QSize frame) {
        model_.frame.left = left;
        model_.frame.top = top;
        model_.frame.width = frame.width() * kTwipsPerPixel;
        model_.frame.height = frame.height() * kTwipsPerPixel;
        PlaceDefaultedEdges(model_);
        return QPoint(model_.frame.left / kTwipsPerPixel, model_.frame.top / kTwipsPerPixel);
    });
    Refresh();
    show();
    RecordFrame();
}

void frmTolmi::SetListTabStops(int first, int second) {
    rowDelegate_->SetTabStops({first, second});
    lstStatus_->viewport()->update();
}

void frmTolmi::SyncComboItems(const std::vector<std::string>& items) {
    if (items == shownItems_) return;
    const QString text = cboSchDir_->currentText();
    bool appended = items.size() > shownItems_.size() &&
                    std::equal(shownItems_.begin(), shownItems_.end(), items.begin());
    if (!appended) {
        cboSchDir_->clear();
        shownItems_.clear();
    }
    for (std::size_t i = shownItems_.size(); i < items.size(); ++i) {
        cboSchDir_->addItem(FromCp932(items[i]));
    }
    shownItems_ = items;
    // Changing the entries never changes the edit text, nor chooses an entry: the first
    // entry added to an empty list would otherwise become the current one.
    const int current = cboSchDir_->currentIndex();
    if (current >= 0 && cboSchDir_->itemText(current) != text) cboSchDir_->setCurrentIndex(-1);
    if (cboSchDir_->currentText() != text) cboSchDir_->setEditText(text);
}

void frmTolmi::Refresh() {
    const bool wasRefreshing = refreshing_;
    refreshing_ = true;
    WindowView view = ViewOf(model_);
    if (view.language != language_) {
        FollowLanguage(view.language);
        view = ViewOf(model_);
    }

    const QString title = WindowTitle(FromCp932(view.title));
    if (windowTitle() != title) setWindowTitle(title);
    if (!iconShown_ || shownIcon_ != view.icon) {
        setWindowIcon(PictureIcon(view.icon));
        shownIcon_ = view.icon;
        iconShown_ = true;
    }

    lblFile_->setEnabled(view.lblFileEnabled);
    cboSchDir_->setEnabled(view.cboSchDirEnabled);
    SyncComboItems(view.cboSchDirItems);
    const QString pattern = FromCp932(view.cboSchDirText);
    if (cboSchDir_->currentText() != pattern) cboSchDir_->setEditText(pattern);

    const QString caption = FromCp932(view.cmdOnOffCaption);
    if (cmdOnOff_->text() != caption) cmdOnOff_->setText(caption);
    cmdOnOff_->setEnabled(view.cmdOnOffEnabled);
    cmdDel_->setEnabled(view.cmdDelEnabled);

    rows_->Sync();
    if (view.lstStatusSelected < 0 && lstStatus_->currentIndex().isValid()) {
        lstStatus_->selectionModel()->clear();
    }
    lstStatus_->setVisible(view.lstStatusVisible);
    lblMessage_->setText(FromCp932(view.lblMessageCaption));
    lblMessage_->setVisible(view.lblMessageVisible);
    const QString lookedIn = FromCp932(view.lblMessageToolTip);
    if (lblMessage_->toolTip() != lookedIn) lblMessage_->setToolTip(lookedIn);
    QString status = FromCp932(view.statusLine).toHtmlEscaped();
    if (view.statusLineFirstUseLink) {
        status += QStringLiteral("&nbsp;&nbsp;<a href=\"topic:%1\">%2</a>")
                      .arg(kFirstUseTopic)
                      .arg(FromCp932(T().firstUseLink).toHtmlEscaped());
    }
    if (status != shownStatus_) {
        lblStatus_->setText(status);
        lblStatus_->setToolTip(FromCp932(view.statusLine));
        shownStatus_ = status;
    }
    ShowPictures(view.imgOnOff);
    const QString state = FromCp932(view.imgOnOffState);
    if (imgOnOff_->accessibleDescription() != state) imgOnOff_->setAccessibleDescription(state);

    for (const TickAction& tick : ticks_) {
        const MenuItemView& item = view.Item(tick.tick);
        tick.action->setChecked(item.checked);
        tick.action->setEnabled(item.enabled);
    }
    mnuClip_->setEnabled(view.mnuClip.enabled);
    mnuUndoAll_->setEnabled(view.mnuUndoAll.enabled);
    mnuSuspend_->setEnabled(view.mnuSuspend.enabled);
    mnuExcluded_->setEnabled(view.mnuExcluded.enabled);
    mnuRegistry_->setEnabled(view.mnuRegistry.enabled);
    installer_->Refresh(view);
    mnuCalibrate_->setEnabled(view.mnuCalibrate.enabled);
    keptRuns_->Refresh(view);
    mnuJapanese_->setChecked(view.mnuJapanese.checked);
    mnuEnglish_->setChecked(view.mnuEnglish.checked);
    diffs_.Sync(model_.session.rows);

    if (isVisible()) {
        if (view.windowState == WindowState::Minimized && !isMinimized()) {
            showMinimized();
        } else if (view.windowState == WindowState::Normal && (isMinimized() || isMaximized())) {
            showNormal();
        }
    }

    refreshing_ = wasRefreshing;
}

void frmTolmi::FollowLanguage(Language language) {
    language_ = language;
    // A translation that cannot be loaded leaves the windows in Japanese; the choice is
    // still the user's, and kept.
    ProgramLanguage::Apply(language);
    Retranslate();
    rowDelegate_->ForgetWidths();
    rows_->Reword();
    if (languageChanged_) languageChanged_(ProgramLanguage::Current());
}

void frmTolmi::RecordFrame() {
    if (!isVisible() || isMinimized() || isMaximized()) return;
    const QSize client = centralWidget()->size();
    model_.frame.clientWidth = client.width() * kTwipsPerPixel;
    model_.frame.clientHeight = client.height() * kTwipsPerPixel;
    const QRect frame = WindowPlacer::OuterFrame(*this);
    model_.frame.left = frame.x() * kTwipsPerPixel;
    model_.frame.top = frame.y() * kTwipsPerPixel;
    model_.frame.width = frame.width() * kTwipsPerPixel;
    model_.frame.height = frame.height() * kTwipsPerPixel;
}

void frmTolmi::closeEvent(QCloseEvent* event) {
    diffs_.CloseAll();
    if (!closed_) {
        ClosingStep(model_, services_);
        closed_ = true;
        Refresh();
    }
    event->accept();
}

void frmTolmi::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) Retranslate();
    if (event->type() != QEvent::WindowStateChange) return;
    const Qt::WindowStates state = windowState();
    model_.frame.windowState = state & Qt::WindowMinimized   ? WindowState::Minimized
                               : state & Qt::WindowMaximized ? WindowState::Maximized
                                                             : WindowState::Normal;
}

void frmTolmi::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    RecordFrame();
}

void frmTolmi::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    RecordFrame();
}

frmDiff* frmTolmi::ShowRowChange(int row) {
    if (closed_ || refreshing_ || row < 0) return nullptr;
    const auto index = static_cast<std::size_t>(row);
    if (model_.shown.Kept()) return keptRuns_->ShowRowChange(index, diffs_);
    const RowActions can = ActionsOf(model_.session, model_.paths, services_, index);
    if (!can.showChange) return nullptr;
    const std::uint64_t generation = model_.session.rows.RowsGeneration();
    if (frmDiff* open = diffs_.Raise(index, generation)) return open;

    services_.pointer.SetHourglass(true);
    std::optional<RegistryFileChange> registry =
        RegistryChangeOfRow(model_.session, model_.paths, services_, index);
    ContentChange change =
        registry ? registry->lines : ChangeOf(model_.session, model_.paths, services_, index);
    services_.pointer.SetHourglass(false);
    frmDiff* diff = OpenDiffWindow(index, std::move(change), can.undo);
    if (registry) AttachRegistryView(*diff, std::move(*registry));
    return diff;
}

frmDiff* frmTolmi::ShowRowContent(int row) {
    if (closed_ || refreshing_ || row < 0) return nullptr;
    const auto index = static_cast<std::size_t>(row);
    if (!ActionsOf(model_.session, model_.paths, services_, index).showContent) return nullptr;
    if (frmDiff* open = diffs_.Raise(index, model_.session.rows.RowsGeneration())) return open;

    services_.pointer.SetHourglass(true);
    // Later copies have no store of their own to read through.
    std::optional<HostCompressedFiles> own;
    CompressedFiles& files = services_.store ? services_.store->Files() : own.emplace();
    ContentChange content = AddedContentOf(model_.session, index, files);
    services_.pointer.SetHourglass(false);
    return OpenDiffWindow(index, std::move(content), false);
}

frmDiff* frmTolmi::OpenDiffWindow(std::size_t index, ContentChange change, bool canUndo) {
    const std::uint64_t generation = model_.session.rows.RowsGeneration();
    auto* diff = new frmDiff(model_.session.rows.Name(index), std::move(change), this);
    diff->setAttribute(Qt::WA_DeleteOnClose);
    if (!canUndo) diff->SetUndoEnabled(false);
    connect(diff, &frmDiff::openEditorRequested, this, [this, index](int line) {
        Run([&] { OpenRowInEditor(model_, services_, index, static_cast<std::uint64_t>(line)); });
    });
    QPointer<frmDiff> guard(diff);
    connect(diff, &frmDiff::undoRequested, this, [this, index, guard] {
        bool undone = false;
        if (!MayRestoreRegistry(guard, model_.session, services_, {index})) return;
        Run([&] { undone = UndoRow(model_, services_, index); });
        // The file now holds what the window showed as its start: nothing is left to show.
        if (undone && guard) guard->close();
    });
    diffs_.Add(diff, index, generation);
    diff->show();
    return diff;
}

void frmTolmi::ShowRowMenu(const QPoint& globalPos, bool byKeyboard) {
    if (SelectedRow(model_) < 0) return;
    const auto row = static_cast<std::size_t>(SelectedRow(model_));
    const RowActions can = model_.shown.Kept() ? keptRuns_->ActionsOf(row)
                                               : ActionsOf(model_.session, model_.paths, services_, row);
    switch (ChooseRowAction(lstStatus_, can, globalPos, byKeyboard)) {
        case RowChoice::ShowChange:
            ShowRowChange(static_cast<int>(row));
            break;
        case RowChoice::Undo:
            if (!MayRestoreRegistry(this, model_.session, services_, {row})) break;
            Run([&] { UndoRow(model_, services_, row); });
            break;
        case RowChoice::Delete:
            Run([&] { DeleteAddedFile(model_, services_); });
            break;
        case RowChoice::ShowContent:
            ShowRowContent(static_cast<int>(row));
            break;
        case RowChoice::None:
            break;
    }
}

// The list's own keys and menu: Enter opens the diff window of the current row; the menu
// key (which the platform delivers as a keyboard context menu), Shift+F10 and a right
// click open the row's context menu.
bool frmTolmi::ListEvent(QEvent* event) {
    bool byKeyboard = false;
    QModelIndex index;
    QPoint at;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier && lstStatus_->currentIndex().isValid()) {
            return ShowRowChange(lstStatus_->currentIndex().row()) != nullptr;
        }
        if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier) return false;
        byKeyboard = true;
    } else if (event->type() == QEvent::ContextMenu) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        byKeyboard = menuEvent->reason() != QContextMenuEvent::Mouse;
        if (!byKeyboard) {
            at = menuEvent->globalPos();
            index = lstStatus_->indexAt(lstStatus_->viewport()->mapFromGlobal(at));
        }
    } else {
        return false;
    }
    if (byKeyboard) {
        index = lstStatus_->currentIndex();
        if (index.isValid()) {
            const QRect rect = lstStatus_->visualRect(index);
            at = lstStatus_->viewport()->mapToGlobal(rect.bottomLeft());
        }
    }
    if (!index.isValid()) return true;
    // The menu acts on the selected row, as the delete button does: the row it was opened on
    // is selected first (the focus frame alone selects nothing).
    if (!lstStatus_->selectionModel()->isSelected(index)) {
        lstStatus_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    ShowRowMenu(at, byKeyboard);
    return true;
}

bool frmTolmi::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::Resize) LayOutClient();
    if ((watched == lstStatus_ || (lstStatus_ && watched == lstStatus_->viewport())) &&
        ListEvent(event)) {
        return true;
    }
    if (watched == lstStatus_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        // The list has no copy of its own: the report goes to the clipboard only through
        // mnuClip, whose shortcut comes first while it is enabled.
        return true;
    }
    QLineEdit* edit = cboSchDir_ ? cboSchDir_->lineEdit() : nullptr;
    if (edit != nullptr && (watched == edit || watched == cboSchDir_)) {
        if (event->type() == QEvent::FocusIn) {
            // Focus arriving by any way selects the whole pattern, so typing replaces it; a
            // mouse click sets its caret after the focus, hence the deferred selection.
            edit->selectAll();
            QTimer::singleShot(0, edit, [edit] {
                if (edit->hasFocus()) edit->selectAll();
            });
        } else if (event->type() == QEvent::KeyPress) {
            // An Alt chord that reaches the edit field matched no access key; it is no
            // typing. Otherwise the Alt+W of the first caption, pressed once the button
            // reads 開始(&S), would put a "w" into the pattern.
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->modifiers() & Qt::AltModifier) && !(key->modifiers() & Qt::ControlModifier) &&
                !key->text().isEmpty() && key->text().front().isPrint()) {
                return true;
            }
        } else if (event->type() == QEvent::ShortcutOverride && mnuClip_->isEnabled()) {
            // Ctrl+C belongs to the menu item while it is enabled, even in the edit field.
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_C)) {
                event->ignore();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace tolmi
