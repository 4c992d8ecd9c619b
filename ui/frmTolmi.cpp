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
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "app/Settings.h"
#include "app/WindowCommands.h"
#include "monitor/MonitoringRun.h"
#include "monitor/RunStoreSteps.h"
#include "monitor/RunUndo.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWindowLook.h"
#include "ui/PictureBox.h"
#include "ui/Pictures.h"
#include "ui/StatusListModel.h"
#include "ui/StatusRowDelegate.h"
#include "ui/WindowPlacer.h"
#include "ui/frmDiff.h"
#include "ui/frmEditPrg.h"

namespace tolmi {

namespace {

std::string Cp932(const QString& s) {
    return text::FromUtf8(s.toStdString());
}

// Twips of the design to pixels, 15 to a pixel.
QRect Twips(int left, int top, int width, int height) {
    constexpr int k = frmTolmi::kTwipsPerPixel;
    return QRect(left / k, top / k, width / k, height / k);
}

}  // namespace

frmTolmi::frmTolmi(MainWindowModel& model, Services& services, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      model_(model),
      services_(services) {
    setObjectName(QStringLiteral("frmTolmi"));
    setFont(ProgramFont());
    BuildControls();
    BuildMenus();

    // Fixed single border: the client area of the design plus the menu bar.
    const QSize client(MainWindowModel::kClientWidth / kTwipsPerPixel,
                       MainWindowModel::kClientHeight / kTwipsPerPixel);
    centralWidget()->setFixedSize(client);
    setFixedSize(client.width(), client.height() + menuBar()->sizeHint().height());

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        model_.screenWidth = screen->geometry().width() * kTwipsPerPixel;
        model_.screenHeight = screen->geometry().height() * kTwipsPerPixel;
    }
    model_.width = frameGeometry().width() * kTwipsPerPixel;
    model_.height = frameGeometry().height() * kTwipsPerPixel;
    placer_ = new WindowPlacer(*this);

    Refresh();
    cboSchDir_->setFocus(Qt::OtherFocusReason);
}

frmTolmi::~frmTolmi() = default;

void frmTolmi::BuildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    lblFile_ = new QLabel(client);
    lblFile_->setObjectName(QStringLiteral("lblFile"));
    lblFile_->setGeometry(Twips(120, 120, 1335, 270));
    lblFile_->setText(FromCp932(T().lblFile));
    lblFile_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    cboSchDir_ = new QComboBox(client);
    cboSchDir_->setObjectName(QStringLiteral("cboSchDir"));
    cboSchDir_->setGeometry(Twips(1560, 120, 3255, 390));
    cboSchDir_->setEditable(true);
    // Entries stay in the order they were added; the program adds them, typing never does.
    cboSchDir_->setInsertPolicy(QComboBox::NoInsert);
    cboSchDir_->setDuplicatesEnabled(true);
    cboSchDir_->setCompleter(nullptr);
    cboSchDir_->lineEdit()->installEventFilter(this);
    cboSchDir_->installEventFilter(this);
    lblFile_->setBuddy(cboSchDir_);

    lstStatus_ = new QListView(client);
    lstStatus_->setObjectName(QStringLiteral("lstStatus"));
    lstStatus_->setGeometry(Twips(120, 600, 4695, 2460));
    lstStatus_->setFont(ProgramListFont());
    lstStatus_->setSelectionMode(QAbstractItemView::SingleSelection);
    lstStatus_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstStatus_->setUniformItemSizes(true);
    // A row wider than the list (a long number or name pushes its later fields on to the
    // next stops) is reached by scrolling sideways; its text stays as it is.
    lstStatus_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lstStatus_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    lstStatus_->setTextElideMode(Qt::ElideNone);
    lstStatus_->installEventFilter(this);
    // A right click reaches the rows' area, the menu key the list itself.
    lstStatus_->viewport()->installEventFilter(this);
    lstStatus_->setAccessibleName(FromCp932(T().lstStatusName));
    lstStatus_->setAccessibleDescription(FromCp932(T().lstStatusDescription));
    rows_ = new StatusListModel(model_.lstStatusRows, lstStatus_);
    rowDelegate_ = new StatusRowDelegate(lstStatus_);
    lstStatus_->setModel(rows_);
    lstStatus_->setItemDelegate(rowDelegate_);
    connect(rows_, &QAbstractItemModel::modelReset, rowDelegate_, &StatusRowDelegate::ForgetWidths);

    lblMessage_ = new QLabel(client);
    lblMessage_->setObjectName(QStringLiteral("lblMessage"));
    lblMessage_->setGeometry(Twips(120, 720, 4695, 375));
    // While a long snapshot is read it shows over the list, whose rows must not shine through.
    lblMessage_->setAutoFillBackground(true);
    lblMessage_->hide();

    cmdOnOff_ = new QPushButton(client);
    cmdOnOff_->setObjectName(QStringLiteral("cmdOnOff"));
    cmdOnOff_->setGeometry(Twips(120, 3240, 1215, 495));

    cmdDel_ = new QPushButton(client);
    cmdDel_->setObjectName(QStringLiteral("cmdDel"));
    cmdDel_->setGeometry(Twips(3600, 3240, 1215, 495));
    cmdDel_->setText(FromCp932(T().cmdDel));

    imgOnOff_ = new PictureBox(client);
    imgOnOff_->setObjectName(QStringLiteral("imgOnOff"));
    imgOnOff_->setGeometry(Twips(2280, 3240, 495, 495));
    // A screen reader hears the state the picture shows; Refresh() keeps it current.
    imgOnOff_->setAccessibleName(FromCp932(T().imgOnOffName));

    // The two picture holders of the design; never shown.
    imgOn_ = new QLabel(client);
    imgOn_->setObjectName(QStringLiteral("imgOn"));
    imgOn_->setGeometry(Twips(3720, 3120, 495, 495));
    imgOn_->setPixmap(PicturePixmap(Picture::Monitoring));
    imgOn_->setAccessibleName(FromCp932(T().imgOnName));
    imgOn_->setAccessibleDescription(FromCp932(T().imgOnDescription));
    imgOn_->hide();
    imgOff_ = new QLabel(client);
    imgOff_->setObjectName(QStringLiteral("imgOff"));
    imgOff_->setGeometry(Twips(4200, 3120, 480, 480));
    imgOff_->setPixmap(PicturePixmap(Picture::Idle));
    imgOff_->setAccessibleName(FromCp932(T().imgOffName));
    imgOff_->setAccessibleDescription(FromCp932(T().imgOffDescription));
    imgOff_->hide();

    setTabOrder(cboSchDir_, cmdOnOff_);
    setTabOrder(cmdOnOff_, cmdDel_);
    setTabOrder(cmdDel_, lstStatus_);

    connect(cboSchDir_, &QComboBox::editTextChanged, this, [this](const QString& text) {
        Run([&] {
            model_.cboSchDirText = Cp932(text);
            UpdateStartButton(model_);
        });
    });
    connect(cboSchDir_, &QComboBox::activated, this, [this](int) {
        Run([&] {
            model_.cboSchDirText = Cp932(cboSchDir_->currentText());
            UpdateStartButton(model_);
        });
    });
    connect(cmdOnOff_, &QPushButton::clicked, this,
            [this] { Run([&] { ToggleMonitoring(model_, services_); }); });
    connect(cmdDel_, &QPushButton::clicked, this,
            [this] { Run([&] { DeleteAddedFile(model_, services_); }); });
    connect(imgOnOff_, &PictureBox::clicked, this,
            [this] { Run([&] { TimeReport(model_, services_); }); });
    connect(lstStatus_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { ShowRowChange(index.row()); });
    // The selection, not the focus frame: Tab into the list puts the frame on a row without
    // selecting it, and a click below the rows takes the selection away.
    connect(lstStatus_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList selected = lstStatus_->selectionModel()->selectedRows();
        Run([&] { SelectRow(model_, selected.isEmpty() ? -1 : selected.front().row()); });
    });
}

QAction* frmTolmi::AddTick(QMenu* menu, const std::string& caption, const char* name,
                           MenuItemModel MainWindowModel::*item) {
    QAction* action = menu->addAction(FromCp932(caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    connect(action, &QAction::triggered, this,
            [this, item] { Run([&] { ToggleTick(model_.*item); }); });
    ticks_.push_back({action, item});
    return action;
}

void frmTolmi::BuildMenus() {
    QMenu* option = menuBar()->addMenu(FromCp932(T().mnuOption));
    option->setObjectName(QStringLiteral("mnuOption"));
    AddTick(option, T().mnuIcon, "mnuIcon", &MainWindowModel::mnuIcon);
    AddTick(option, T().mnuLog, "mnuLog", &MainWindowModel::mnuLog);
    option->addSeparator()->setObjectName(QStringLiteral("mnuSB1"));
    mnuClip_ = option->addAction(FromCp932(T().mnuClip));
    mnuClip_->setObjectName(QStringLiteral("mnuClip"));
    mnuClip_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuClip_->setShortcutContext(Qt::WindowShortcut);
    connect(mnuClip_, &QAction::triggered, this,
            [this] { Run([&] { CopyToClipboard(model_, services_); }); });
    option->addSeparator()->setObjectName(QStringLiteral("mnuSB2"));
    AddTick(option, T().mnuBkupConfig, "mnuBkupConfig", &MainWindowModel::mnuBkupConfig);
    AddTick(option, T().mnuBkupAutoexec, "mnuBkupAutoexec", &MainWindowModel::mnuBkupAutoexec);
    AddTick(option, T().mnuBkupWinIni, "mnuBkupWinIni", &MainWindowModel::mnuBkupWinIni);
    AddTick(option, T().mnuBkupSystemIni, "mnuBkupSystemIni", &MainWindowModel::mnuBkupSystemIni);
    option->addSeparator()->setObjectName(QStringLiteral("mnuSB3"));
    QAction* editor = option->addAction(FromCp932(T().mnuEditor));
    editor->setObjectName(QStringLiteral("mnuEditor"));
    connect(editor, &QAction::triggered, this, [this] {
        Run([&] {
            frmEditPrg dialog(model_, services_.help, this);
            dialog.exec();
        });
    });
    option->addSeparator()->setObjectName(QStringLiteral("mnuSB4"));
    AddTick(option, T().mnuKeepCopies, "mnuKeepCopies", &MainWindowModel::mnuKeepCopies);
    AddTick(option, T().mnuCompareContent, "mnuCompareContent",
            &MainWindowModel::mnuCompareContent);
    mnuUndoAll_ = option->addAction(FromCp932(T().mnuUndoAll));
    mnuUndoAll_->setObjectName(QStringLiteral("mnuUndoAll"));
    connect(mnuUndoAll_, &QAction::triggered, this,
            [this] { Run([&] { UndoRun(model_, services_); }); });
    option->addSeparator()->setObjectName(QStringLiteral("mnuSB5"));
    mnuSuspend_ = option->addAction(FromCp932(T().mnuSuspend));
    mnuSuspend_->setObjectName(QStringLiteral("mnuSuspend"));
    connect(mnuSuspend_, &QAction::triggered, this, [this] {
        Run([&] { SuspendRun(model_); });
        if (model_.suspending) close();
    });

    QMenu* help = menuBar()->addMenu(FromCp932(T().mnuHelp));
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction* contents = help->addAction(FromCp932(T().mnuContents));
    contents->setObjectName(QStringLiteral("mnuContents"));
    connect(contents, &QAction::triggered, this, [this] { Run([&] { HelpContents(services_); }); });
    help->addSeparator()->setObjectName(QStringLiteral("mnuSB"));
    QAction* about = help->addAction(FromCp932(T().mnuVerInfo));
    about->setObjectName(QStringLiteral("mnuVerInfo"));
    connect(about, &QAction::triggered, this, [this] { Run([&] { AboutMessage(services_); }); });
}

template <typename Command>
void frmTolmi::Run(Command command) {
    if (refreshing_ || closed_) return;
    command();
    Refresh();
}

void frmTolmi::Load(const LoadInputs& inputs) {
    // The window's outer size is what its default position is worked out from; the
    // platform knows the frame once the native window exists, if it knows it before the
    // window is shown at all (else FollowFrame places the window again).
    winId();
    model_.width = WindowPlacer::OuterFrame(*this).width() * kTwipsPerPixel;
    model_.height = WindowPlacer::OuterFrame(*this).height() * kTwipsPerPixel;
    LoadStep(model_, services_, *this, inputs);
    Refresh();
}

void frmTolmi::ShowWindow() {
    // Where the settings put the frame, kept aside: the window's moves record themselves in
    // the model as they come. An edge that came from its default follows the frame's size.
    const int left = model_.left;
    const int top = model_.top;
    placer_->Place([this, left, top](QSize frame) {
        model_.left = left;
        model_.top = top;
        model_.width = frame.width() * kTwipsPerPixel;
        model_.height = frame.height() * kTwipsPerPixel;
        PlaceDefaultedEdges(model_);
        return QPoint(model_.left / kTwipsPerPixel, model_.top / kTwipsPerPixel);
    });
    Refresh();
    show();
    RecordFrame();
}

void frmTolmi::SetListTabStops(int first, int second) {
    rowDelegate_->SetTabStops({first, second});
    lstStatus_->viewport()->update();
}

void frmTolmi::SyncComboItems() {
    const auto& items = model_.cboSchDirItems;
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

    const QString title = WindowTitle(FromCp932(model_.caption));
    if (windowTitle() != title) setWindowTitle(title);
    if (!iconShown_ || shownIcon_ != model_.icon) {
        setWindowIcon(QIcon(PicturePixmap(model_.icon)));
        shownIcon_ = model_.icon;
        iconShown_ = true;
    }

    lblFile_->setEnabled(model_.lblFileEnabled);
    cboSchDir_->setEnabled(model_.cboSchDirEnabled);
    SyncComboItems();
    const QString pattern = FromCp932(model_.cboSchDirText);
    if (cboSchDir_->currentText() != pattern) cboSchDir_->setEditText(pattern);

    if (cmdOnOff_->text() != FromCp932(model_.cmdOnOffCaption))
        cmdOnOff_->setText(FromCp932(model_.cmdOnOffCaption));
    cmdOnOff_->setEnabled(model_.cmdOnOffEnabled);
    cmdDel_->setEnabled(model_.cmdDelEnabled);

    rows_->Sync();
    if (model_.selectedRowIndex < 0 && lstStatus_->currentIndex().isValid()) {
        lstStatus_->selectionModel()->clear();
    }
    lstStatus_->setVisible(model_.lstStatusVisible);
    lblMessage_->setText(FromCp932(model_.lblMessageCaption));
    lblMessage_->setVisible(model_.lblMessageVisible);
    imgOnOff_->setPixmap(PicturePixmap(model_.imgOnOff));
    const QString state = FromCp932(model_.imgOnOff == Picture::Monitoring ? T().imgOnOffMonitoring
                                                                           : T().imgOnOffIdle);
    if (imgOnOff_->accessibleDescription() != state) imgOnOff_->setAccessibleDescription(state);

    for (const Tick& tick : ticks_) {
        const MenuItemModel& item = model_.*tick.item;
        tick.action->setChecked(item.checked);
        tick.action->setEnabled(item.enabled);
    }
    mnuClip_->setEnabled(model_.mnuClip.enabled);
    mnuUndoAll_->setEnabled(model_.mnuUndoAll.enabled);
    mnuSuspend_->setEnabled(model_.mnuSuspend.enabled);
    SyncDiffWindows();

    if (isVisible()) {
        if (model_.windowState == WindowState::Minimized && !isMinimized()) {
            showMinimized();
        } else if (model_.windowState == WindowState::Normal && (isMinimized() || isMaximized())) {
            showNormal();
        }
    }

    refreshing_ = wasRefreshing;
}

void frmTolmi::RecordFrame() {
    if (!isVisible() || isMinimized() || isMaximized()) return;
    const QRect frame = WindowPlacer::OuterFrame(*this);
    model_.left = frame.x() * kTwipsPerPixel;
    model_.top = frame.y() * kTwipsPerPixel;
    model_.width = frame.width() * kTwipsPerPixel;
    model_.height = frame.height() * kTwipsPerPixel;
}

void frmTolmi::closeEvent(QCloseEvent* event) {
    for (OpenDiff& d : diffs_) {
        if (d.window) d.window->close();
    }
    if (!closed_) {
        ClosingStep(model_, services_);
        closed_ = true;
        Refresh();
    }
    event->accept();
}

void frmTolmi::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const Qt::WindowStates state = windowState();
    model_.windowState = state & Qt::WindowMinimized   ? WindowState::Minimized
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
    const RowActions can = ActionsOf(model_, services_, index);
    if (!can.showChange) return nullptr;
    const std::uint64_t generation = model_.lstStatusRows.RowsGeneration();
    for (const OpenDiff& open : diffs_) {
        if (open.window && open.row == index && open.rowsGeneration == generation) {
            open.window->raise();
            open.window->activateWindow();
            return open.window;
        }
    }

    services_.pointer.SetHourglass(true);
    ContentChange change = ChangeOf(model_, services_, index);
    services_.pointer.SetHourglass(false);
    auto* diff = new frmDiff(model_.lstStatusRows.Name(index), std::move(change), this);
    diff->setAttribute(Qt::WA_DeleteOnClose);
    if (!can.undo) diff->SetUndoEnabled(false);
    connect(diff, &frmDiff::openEditorRequested, this, [this, index](int line) {
        Run([&] { OpenRowInEditor(model_, services_, index, static_cast<std::uint64_t>(line)); });
    });
    QPointer<frmDiff> guard(diff);
    connect(diff, &frmDiff::undoRequested, this, [this, index, guard] {
        bool undone = false;
        Run([&] { undone = UndoRow(model_, services_, index); });
        // The file now holds what the window showed as its start: nothing is left to show.
        if (undone && guard) guard->close();
    });
    diffs_.push_back({diff, index, generation});
    diff->show();
    return diff;
}

void frmTolmi::SyncDiffWindows() {
    const StatusRows& rows = model_.lstStatusRows;
    std::vector<OpenDiff> open;
    for (OpenDiff& d : diffs_) {
        if (!d.window) continue;
        // A window belongs to the report it was opened on; a new start or stop replaces it.
        if (d.rowsGeneration != rows.RowsGeneration()) {
            d.window->close();
            continue;
        }
        if (d.row < rows.size() && rows.Marked(d.row)) d.window->SetUndoEnabled(false);
        open.push_back(d);
    }
    diffs_ = std::move(open);
}

void frmTolmi::ShowRowMenu(const QPoint& globalPos) {
    if (model_.selectedRowIndex < 0) return;
    const auto row = static_cast<std::size_t>(model_.selectedRowIndex);
    const RowActions can = ActionsOf(model_, services_, row);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuRow"));
    QAction* show = menu.addAction(FromCp932(T().ctxShowDiff));
    show->setObjectName(QStringLiteral("mnuRowShowDiff"));
    show->setEnabled(can.showChange);
    QAction* undo = menu.addAction(FromCp932(T().ctxUndo));
    undo->setObjectName(QStringLiteral("mnuRowUndo"));
    undo->setEnabled(can.undo);
    QAction* remove = menu.addAction(FromCp932(T().ctxDelete));
    remove->setObjectName(QStringLiteral("mnuRowDelete"));
    remove->setEnabled(can.remove);
    QAction* chosen = menu.exec(globalPos);
    if (chosen == show) {
        ShowRowChange(static_cast<int>(row));
    } else if (chosen == undo) {
        Run([&] { UndoRow(model_, services_, row); });
    } else if (chosen == remove) {
        Run([&] { DeleteAddedFile(model_, services_); });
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
    ShowRowMenu(at);
    return true;
}

bool frmTolmi::eventFilter(QObject* watched, QEvent* event) {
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
