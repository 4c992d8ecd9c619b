/*
 * Builds the main window's controls, status line and menus, puts them in place and ties them to
 * the commands they run. The design's positions are held in twips and turned into pixels at each
 * use, once when a control is made and again at each layout pass. A signal mostly writes the
 * user's input into the model or runs one command through Run(), and the refresh that follows
 * brings the widgets back in line with the model. Many menu items are made without text;
 * Retranslate() fills them in and so needs BuildControls() and BuildMenus() to have run first. A
 * small accessibility class describes the client area to screen readers without the two hidden
 * picture holders.
 */
#include "ui/frmTolmi.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <algorithm>

#include "app/KeptRunCommands.h"
#include "app/MonitoringRun.h"
#include "app/WindowCommands.h"
#include "monitor/Texts.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWindowLook.h"
#include "store/RegistryRun.h"
#include "store/RunUndo.h"
#include "ui/CalibrationCommand.h"
#include "ui/ExcludedFilesDialog.h"
#include "ui/InstallerControls.h"
#include "ui/KeptRunItems.h"
#include "ui/PictureBox.h"
#include "ui/RegistryUndoBox.h"
#include "ui/frmRegistry.h"
#include "ui/Pictures.h"
#include "ui/StatusListModel.h"
#include "ui/StatusRowDelegate.h"
#include "ui/frmEditPrg.h"
namespace tolmi {

// The main window's controls and menus, built once as the design lays them out, each
// connected to the command it runs.

namespace {

// Text typed into a widget leaves Qt as UTF-8 and is converted here before it enters the model;
// FromCp932 is the way back for captions.
std::string Cp932(const QString& s) {
    return text::FromUtf8(s.toStdString());
}

// Twips of the design to pixels, 15 to a pixel at the design's font size.
int Pixels(int twips) {
    // Rounds to the nearest pixel after scaling: 120 twips give 8 pixels at a font scale of 1 and
    // 10 at 1.25.
    return qRound(twips * FontScale() / frmTolmi::kTwipsPerPixel);
}

// Position and size are rounded separately, so a width does not depend on where the control
// stands.
QRect Twips(int left, int top, int width, int height) {
    return QRect(Pixels(left), Pixels(top), Pixels(width), Pixels(height));
}

// Where the design puts each control of the client area, in twips.
const QRect kLblFile(120, 120, 1335, 270);
// Field, list and delete button share one right edge in the design: 1560 + 3255, 120 + 4695 and
// 3600 + 1215 all come to 4815 twips. LayOutClient() moves that edge by the same amount for all
// three, so a changed width here has to be matched there.
const QRect kCboSchDir(1560, 120, 3255, 390);
const QRect kLstStatus(120, 600, 4695, 2460);
// Lies inside the list on purpose: it spans 720 to 1095 twips from the top, the list 600 to 3060.
const QRect kLblMessage(120, 720, 4695, 375);
const QRect kCmdOnOff(120, 3240, 1215, 495);
const QRect kCmdDel(3600, 3240, 1215, 495);
const QRect kImgOnOff(2280, 3240, 495, 495);
const QRect kImgOn(3720, 3120, 495, 495);
const QRect kImgOff(4200, 3120, 480, 480);

// The constants stay in twips and are scaled at each call, so a layout pass uses the font scale of
// that moment and not one fixed when the constants were initialised.
QRect Design(const QRect& twips) {
    return Twips(twips.x(), twips.y(), twips.width(), twips.height());
}

// Marks a widget that screen readers are not told of: the hidden picture holders, which
// hold what imgOnOff shows and are never seen.
constexpr const char* kNotForScreenReaders = "tolmiNotForScreenReaders";

// The client area as screen readers see it: its controls, without the ones so marked.
class ClientAccessible final : public QAccessibleWidget {
  public:
    explicit ClientAccessible(QWidget* client) : QAccessibleWidget(client, QAccessible::Client) {}

    // Count, child and index all come from Shown(), so an index handed out by one fits the others
    // as long as the widgets do not change.
    int childCount() const override { return static_cast<int>(Shown().size()); }
    QAccessibleInterface* child(int index) const override {
        const QWidgetList shown = Shown();
        if (index < 0 || index >= shown.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(shown[index]);
    }
    // Gives -1 for a marked widget, and also for an interface whose object is no widget: the cast
    // then yields null, which Shown() never holds.
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) return -1;
        return static_cast<int>(Shown().indexOf(qobject_cast<QWidget*>(child->object())));
    }

  private:
    // The child widgets Qt would list, in their order, less the marked ones.
    QWidgetList Shown() const {
        // Being hidden does not take a widget off the list, only the mark does. The message label,
        // for one, is listed while it is hidden.
        QWidgetList shown;
        for (QObject* o : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w == nullptr || w->isWindow() || qobject_cast<QMenu*>(w) ||
                w->property(kNotForScreenReaders).toBool())
                continue;
            shown.append(w);
        }
        return shown;
    }
};

// Answers for one widget only: a plain QWidget named "client" whose parent is the main window. For
// anything else nullptr lets Qt go on to its other factories.
QAccessibleInterface* ClientAccessibleFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QWidget") || object == nullptr ||
        object->objectName() != QLatin1String("client") ||
        qobject_cast<frmTolmi*>(object->parent()) == nullptr)
        return nullptr;
    // The class name matched above makes the static cast valid. Qt keeps the returned interface
    // and deletes it.
    return new ClientAccessible(static_cast<QWidget*>(object));
}

}  // namespace

void frmTolmi::BuildControls() {
    // A static local is initialised once, so the factory is installed once per process however
    // many windows are built, and before the client widget exists that it has to answer for.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(ClientAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    auto* client = new QWidget(this);
    // ClientAccessibleFactory recognises the client area by this name; with another name screen
    // readers would get Qt's standard description, picture holders included.
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    lblFile_ = new QLabel(client);
    lblFile_->setObjectName(QStringLiteral("lblFile"));
    lblFile_->setGeometry(Design(kLblFile));
    lblFile_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    cboSchDir_ = new QComboBox(client);
    cboSchDir_->setObjectName(QStringLiteral("cboSchDir"));
    cboSchDir_->setGeometry(Design(kCboSchDir));
    cboSchDir_->setEditable(true);
    // Entries stay in the order they were added; the program adds them, typing never does.
    cboSchDir_->setInsertPolicy(QComboBox::NoInsert);
    cboSchDir_->setDuplicatesEnabled(true);
    // Qt's default completer would extend typed text to a matching entry, and editTextChanged
    // would then carry text into the model that the user never typed.
    cboSchDir_->setCompleter(nullptr);
    // The line edit inside the combo box is a widget with events of its own, so the filter goes on
    // both.
    cboSchDir_->lineEdit()->installEventFilter(this);
    cboSchDir_->installEventFilter(this);
    // A mnemonic in the label's caption moves the focus to its buddy, the combo box.
    lblFile_->setBuddy(cboSchDir_);

    lstStatus_ = new QListView(client);
    lstStatus_->setObjectName(QStringLiteral("lstStatus"));
    lstStatus_->setGeometry(Design(kLstStatus));
    lstStatus_->setFont(ProgramListFont());
    lstStatus_->setSelectionMode(QAbstractItemView::SingleSelection);
    lstStatus_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view takes one size for all rows, so the delegate has to give every row the same size.
    lstStatus_->setUniformItemSizes(true);
    // A row wider than the list (a long number or name pushes its later fields on to the
    // next stops) is reached by scrolling sideways; its text stays as it is.
    lstStatus_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lstStatus_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    lstStatus_->setTextElideMode(Qt::ElideNone);
    lstStatus_->installEventFilter(this);
    // A right click reaches the rows' area, the menu key the list itself.
    lstStatus_->viewport()->installEventFilter(this);
    // The list is the parent of the model and the delegate and deletes both; setModel and
    // setItemDelegate alone would not take ownership.
    rows_ = new StatusListModel(model_.session.rows, model_.session.wineStampRows, lstStatus_);
    rowDelegate_ = new StatusRowDelegate(lstStatus_);
    // Gives the list a new selection model, so it has to come before the connection to
    // selectionChanged further down. Setting another model later would leave that connection on
    // the old selection model.
    lstStatus_->setModel(rows_);
    lstStatus_->setItemDelegate(rowDelegate_);
    connect(rows_, &QAbstractItemModel::modelReset, rowDelegate_, &StatusRowDelegate::ForgetWidths);

    // Made after the list, since a later sibling is stacked above an earlier one; made before it,
    // the label would be covered by the list.
    lblMessage_ = new QLabel(client);
    lblMessage_->setObjectName(QStringLiteral("lblMessage"));
    lblMessage_->setGeometry(Design(kLblMessage));
    // While a long snapshot is read it shows over the list, whose rows must not shine through.
    lblMessage_->setAutoFillBackground(true);
    lblMessage_->hide();

    cmdOnOff_ = new QPushButton(client);
    cmdOnOff_->setObjectName(QStringLiteral("cmdOnOff"));
    cmdOnOff_->setGeometry(Design(kCmdOnOff));

    cmdDel_ = new QPushButton(client);
    cmdDel_->setObjectName(QStringLiteral("cmdDel"));
    cmdDel_->setGeometry(Design(kCmdDel));

    imgOnOff_ = new PictureBox(client);
    imgOnOff_->setObjectName(QStringLiteral("imgOnOff"));
    imgOnOff_->setGeometry(Design(kImgOnOff));
    // A screen reader hears the state the picture shows; Refresh() keeps it current.

    // The two picture holders of the design; never shown.
    imgOn_ = new QLabel(client);
    imgOn_->setObjectName(QStringLiteral("imgOn"));
    imgOn_->setGeometry(Design(kImgOn));
    // Needed besides hide(): the client's accessible list leaves widgets out by this mark, not by
    // their visibility.
    imgOn_->setProperty(kNotForScreenReaders, true);
    imgOn_->hide();
    imgOff_ = new QLabel(client);
    imgOff_->setObjectName(QStringLiteral("imgOff"));
    imgOff_->setGeometry(Design(kImgOff));
    imgOff_->setProperty(kNotForScreenReaders, true);
    imgOff_->hide();

    client->installEventFilter(this);

    // Each call puts its second widget right after its first, so the chain has to be built from
    // front to back. It differs from the order of creation, in which the list comes before the
    // buttons.
    setTabOrder(cboSchDir_, cmdOnOff_);
    setTabOrder(cmdOnOff_, cmdDel_);
    setTabOrder(cmdDel_, lstStatus_);

    // This signal also fires when a refresh writes the field. Run() drops the command then, so the
    // refresh neither changes the pattern nor starts another refresh.
    connect(cboSchDir_, &QComboBox::editTextChanged, this,
            [this](const QString& text) { Run([&] { model_.input.patternText = Cp932(text); }); });
    // Choosing the entry already in the field changes no text and sends no editTextChanged, but it
    // does send this signal.
    connect(cboSchDir_, &QComboBox::activated, this, [this](int) {
        Run([&] { model_.input.patternText = Cp932(cboSchDir_->currentText()); });
    });
    connect(cmdOnOff_, &QPushButton::clicked, this,
            [this] {
                // Both steps share one Run(), so the window is refreshed once, after a kept run
                // has been left and monitoring has been toggled.
                Run([&] {
                    LeaveKeptRun(model_);
                    ToggleMonitoring(model_, services_);
                });
            });
    connect(cmdDel_, &QPushButton::clicked, this,
            [this] { Run([&] { DeleteAddedFile(model_, services_); }); });
    connect(imgOnOff_, &PictureBox::clicked, this,
            [this] { Run([&] { TimeReport(model_, services_); }); });
    // Does not go through Run(): it opens or raises a window and is no model command. For a row
    // that offers no diff, ShowRowChange() returns nullptr and nothing opens.
    connect(lstStatus_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { ShowRowChange(index.row()); });
    // The selection, not the focus frame: Tab into the list puts the frame on a row without
    // selecting it, and a click below the rows takes the selection away.
    connect(lstStatus_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // With single selection the list has one row at most; no selection reaches the model as
        // row -1.
        const QModelIndexList selected = lstStatus_->selectionModel()->selectedRows();
        Run([&] { SelectRow(model_, selected.isEmpty() ? -1 : selected.front().row()); });
    });
}

QSize frmTolmi::DesignClient() const {
    return QSize(Pixels(WindowFrame::kClientWidth), Pixels(WindowFrame::kClientHeight));
}

// Places everything from the design's numbers and never from the current geometry, so repeated
// calls do not add up. At a font scale of 1, a client 40 pixels wider and 30 higher than the
// design gives a list of 353 by 194 instead of 313 by 164, moves the delete button from (240, 216)
// to (280, 246) and the picture from (152, 216) to (172, 246).
void frmTolmi::LayOutClient() {
    QWidget* client = centralWidget();
    // A call before BuildControls() has made the client area and the delete button does nothing.
    if (client == nullptr || cmdDel_ == nullptr) return;
    const QSize design = DesignClient();
    // Never negative: in a client smaller than the design the controls keep their design places
    // and are cut off at the edge, instead of shrinking or sliding over each other.
    const int dx = std::max(0, client->width() - design.width());
    const int dy = std::max(0, client->height() - design.height());
    auto wider = [dx](const QRect& r) { return r.adjusted(0, 0, dx, 0); };
    // The second argument is the shift to the right: 0 holds a control at the left edge, dx
    // carries it along with the right edge.
    auto below = [dy](const QRect& r, int right) { return r.translated(right, dy); };
    lblFile_->setGeometry(Design(kLblFile));
    cboSchDir_->setGeometry(wider(Design(kCboSchDir)));
    lstStatus_->setGeometry(Design(kLstStatus).adjusted(0, 0, dx, dy));
    lblMessage_->setGeometry(wider(Design(kLblMessage)));
    cmdOnOff_->setGeometry(below(Design(kCmdOnOff), 0));
    cmdDel_->setGeometry(below(Design(kCmdDel), dx));
    // The picture stays where it was between the two buttons.
    imgOnOff_->setGeometry(below(Design(kImgOnOff), dx / 2));
    imgOn_->setGeometry(below(Design(kImgOn), dx));
    imgOff_->setGeometry(below(Design(kImgOff), dx));
}

// Redraws only on a change of picture or pixel ratio, so it is cheap to call at every refresh.
void frmTolmi::ShowPictures(Picture shown) {
    // Drawn for the screen's pixel ratio: sharp on a screen of any scale.
    const qreal ratio = devicePixelRatioF();
    // The stored ratio starts at 0, which no screen has, so the first call always draws, even when
    // the picture asked for equals the initial value of shownPicture_.
    if (ratio == picturesRatio_ && shown == shownPicture_) return;
    // The holders show fixed pictures and depend on the ratio alone; a mere change of state
    // redraws only the visible picture.
    if (ratio != picturesRatio_) {
        imgOn_->setPixmap(PicturePixmap(Picture::Monitoring, ratio));
        imgOff_->setPixmap(PicturePixmap(Picture::Idle, ratio));
    }
    imgOnOff_->setPixmap(PicturePixmap(shown, ratio));
    picturesRatio_ = ratio;
    shownPicture_ = shown;
}

void frmTolmi::BuildStatusLine() {
    lblStatus_ = new QLabel(statusBar());
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblStatus_->setTextFormat(Qt::RichText);
    // Links answer the mouse only and the label takes no focus, so it stays out of the tab order.
    lblStatus_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    lblStatus_->setFocusPolicy(Qt::NoFocus);
    statusBar()->setObjectName(QStringLiteral("statusLine"));
    // The stretch of 1 gives the label the spare width of the status line.
    statusBar()->addWidget(lblStatus_, 1);
    // Only a link that is exactly "topic:" followed by the first-use topic does something; any
    // other is ignored.
    connect(lblStatus_, &QLabel::linkActivated, this, [this](const QString& link) {
        if (link == QStringLiteral("topic:%1").arg(kFirstUseTopic))
            Run([&] { HelpFirstUse(services_); });
    });
}

// The caption comes as a pointer to a member of Texts, not as finished text, so that Retranslate()
// can read the same entry from another language's table.
QAction* frmTolmi::AddTick(QMenu* menu, Caption caption, const char* name, Tick tick) {
    QAction* action = menu->addAction(FromCp932(T().*caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    // Uses triggered, not toggled: triggered comes from the user alone, so a tick set by code does
    // not toggle the model again. Qt has already flipped the tick when this runs; the refresh then
    // sets it by the model.
    connect(action, &QAction::triggered, this,
            [this, tick] { Run([&] { ToggleTick(model_, tick); }); });
    // Without this entry Retranslate() would leave the item in the language it was made in. The
    // menu owns the action, the vector only points to it.
    ticks_.push_back({action, tick, caption});
    return action;
}

// The order of the calls is the order of the items in the menus. Items made with an empty text
// stay blank until Retranslate() runs.
void frmTolmi::BuildMenus() {
    QMenu* option = mnuOption_ = menuBar()->addMenu(QString());
    option->setObjectName(QStringLiteral("mnuOption"));
    AddTick(option, &Texts::mnuIcon, "mnuIcon", Tick::Icon);
    AddTick(option, &Texts::mnuLog, "mnuLog", Tick::Log);
    option->addSeparator()->setObjectName(QStringLiteral("mnuSB1"));
    mnuClip_ = option->addAction(QString());
    mnuClip_->setObjectName(QStringLiteral("mnuClip"));
    mnuClip_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuClip_->setShortcutContext(Qt::WindowShortcut);
    connect(mnuClip_, &QAction::triggered, this,
            [this] { Run([&] { CopyToClipboard(model_, services_); }); });
    option->addSeparator()->setObjectName(QStringLiteral("mnuSB2"));
    AddTick(option, &Texts::mnuBkupConfig, "mnuBkupConfig", Tick::BkupConfig);
    AddTick(option, &Texts::mnuBkupAutoexec, "mnuBkupAutoexec", Tick::BkupAutoexec);
    AddTick(option, &Texts::mnuBkupWinIni, "mnuBkupWinIni", Tick::BkupWinIni);
    AddTick(option, &Texts::mnuBkupSystemIni, "mnuBkupSystemIni", Tick::BkupSystemIni);
    option->addSeparator()->setObjectName(QStringLiteral("mnuSB3"));
    QAction* editor = mnuEditor_ = option->addAction(QString());
    editor->setObjectName(QStringLiteral("mnuEditor"));
    connect(editor, &QAction::triggered, this, [this] {
        Run([&] {
            // exec() returns only when the dialog is closed, so the refresh at the end of Run()
            // already sees what the user changed in it.
            frmEditPrg dialog(model_, services_.help, this);
            dialog.exec();
        });
    });
    // The two languages, each in its own words.
    mnuLanguage_ = option->addMenu(QString());
    mnuLanguage_->setObjectName(QStringLiteral("mnuLanguage"));
    mnuLanguage_->menuAction()->setObjectName(QStringLiteral("mnuLanguage"));
    for (Language language : {Language::Japanese, Language::English}) {
        QAction* choice = mnuLanguage_->addAction(QString());
        choice->setObjectName(language == Language::Japanese ? QStringLiteral("mnuJapanese")
                                                             : QStringLiteral("mnuEnglish"));
        choice->setCheckable(true);
        // The handler only notes the wanted language in the model; the switch itself is left to
        // the refresh. No action group ties the two items together, so their ticks have to follow
        // the model too.
        connect(choice, &QAction::triggered, this,
                [this, language] { Run([&] { model_.language.shown = language; }); });
        (language == Language::Japanese ? mnuJapanese_ : mnuEnglish_) = choice;
    }
    option->addSeparator()->setObjectName(QStringLiteral("mnuSB4"));
    AddTick(option, &Texts::mnuKeepCopies, "mnuKeepCopies", Tick::KeepCopies);
    AddTick(option, &Texts::mnuCompareContent, "mnuCompareContent", Tick::CompareContent);
    AddTick(option, &Texts::mnuWatchRegistry, "mnuWatchRegistry", Tick::WatchRegistry);
    mnuRegistry_ = AddRegistryMenuItem(*this, *option, model_, services_);
    mnuUndoAll_ = option->addAction(QString());
    mnuUndoAll_->setObjectName(QStringLiteral("mnuUndoAll"));
    connect(mnuUndoAll_, &QAction::triggered, this,
            [this] {
                // Asked before Run() starts; a no ends the command here, with nothing undone and
                // no refresh.
                if (!MayRestoreRegistry(this, model_.session, services_, RowsToRestore(model_.session)))
                    return;
                Run([&] { UndoRun(model_, services_); });
            });
    // What a tree run's excludes took out.
    option->addSeparator()->setObjectName(QStringLiteral("mnuSB6"));
    mnuExcluded_ = option->addAction(FromCp932(T().mnuExcluded));
    mnuExcluded_->setObjectName(QStringLiteral("mnuExcluded"));
    connect(mnuExcluded_, &QAction::triggered, this, [this] {
        Run([&] {
            ExcludedFilesDialog dialog(model_.session.excluded, this);
            dialog.exec();
        });
    });
    // Run() is a private template, so the installer controls get it wrapped in a function. Their
    // commands then keep the same guard against a running refresh and end in the same refresh.
    installer_ = new InstallerControls(*this, model_, services_,
                                       [this](const std::function<void()>& command) { Run(command); });
    installer_->Build(option, statusBar());
    mnuCalibrate_ = option->addAction(FromCp932(T().mnuCalibrate));
    mnuCalibrate_->setObjectName(QStringLiteral("mnuCalibrate"));
    connect(mnuCalibrate_, &QAction::triggered, this,
            [this] { Run([&] { CalibrationCommand(model_, services_, this).Run(); }); });
    // Gets Run() wrapped in the same way, for the commands of the kept runs.
    keptRuns_ = new KeptRunItems(option, model_, services_, this,
                                 [this](const std::function<void()>& command) { Run(command); });
    option->addSeparator()->setObjectName(QStringLiteral("mnuSB5"));
    mnuSuspend_ = option->addAction(QString());
    mnuSuspend_->setObjectName(QStringLiteral("mnuSuspend"));
    connect(mnuSuspend_, &QAction::triggered, this, [this] {
        // Stays false when Run() drops the command, and the window then stays open.
        bool closing = false;
        Run([&] { closing = SuspendRun(model_); });
        // Closes only after Run() has returned. Closing inside the command would let the refresh
        // at its end run on a window that has already been through its closing step.
        if (closing) close();
    });

    QMenu* help = mnuHelp_ = menuBar()->addMenu(QString());
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction* contents = mnuContents_ = help->addAction(QString());
    contents->setObjectName(QStringLiteral("mnuContents"));
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    contents->setShortcutContext(Qt::WindowShortcut);
    connect(contents, &QAction::triggered, this, [this] { Run([&] { HelpContents(services_); }); });
    help->addSeparator()->setObjectName(QStringLiteral("mnuSB"));
    QAction* about = mnuVerInfo_ = help->addAction(QString());
    about->setObjectName(QStringLiteral("mnuVerInfo"));
    connect(about, &QAction::triggered, this, [this] { Run([&] { AboutMessage(services_); }); });

    // Ctrl+Q closes the window as its close button does: a running run is stopped and
    // logged by the closing step. It is no menu item, so the menus stay as designed.
    auto* quit = new QAction(this);
    quit->setObjectName(QStringLiteral("actQuit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::WindowShortcut);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    // A shortcut works only for an action that belongs to a widget; since this one is in no menu,
    // it is added to the window itself.
    addAction(quit);
}

// The fixed captions, in the language the windows speak: set once built and again whenever
// the language changes. The captions that follow the model are Refresh()'s.
void frmTolmi::Retranslate() {
    // T() gives the texts of the language in force, so the language has to be switched before this
    // runs.
    const Texts& t = T();
    lblFile_->setText(FromCp932(t.lblFile));
    lstStatus_->setAccessibleName(FromCp932(t.lstStatusName));
    lstStatus_->setAccessibleDescription(FromCp932(t.lstStatusDescription));
    cmdDel_->setText(FromCp932(t.cmdDel));
    imgOnOff_->setAccessibleName(FromCp932(t.imgOnOffName));

    mnuOption_->setTitle(FromCp932(t.mnuOption));
    // The member access binds tighter than the pointer-to-member operator, so this reads the text
    // table at the caption stored with each tick.
    for (const TickAction& tick : ticks_) tick.action->setText(FromCp932(t.*tick.caption));
    mnuClip_->setText(FromCp932(t.mnuClip));
    mnuEditor_->setText(FromCp932(t.mnuEditor));
    mnuLanguage_->setTitle(FromCp932(t.mnuLanguage));
    mnuJapanese_->setText(FromCp932(t.languageJapanese));
    mnuEnglish_->setText(FromCp932(t.languageEnglish));
    mnuUndoAll_->setText(FromCp932(t.mnuUndoAll));
    mnuExcluded_->setText(FromCp932(t.mnuExcluded));
    mnuRegistry_->setText(FromCp932(t.mnuRegistry));
    // The installer controls and the kept-run items hold captions of their own and are told to
    // read them again.
    installer_->Retranslate();
    mnuCalibrate_->setText(FromCp932(t.mnuCalibrate));
    keptRuns_->Retranslate();
    mnuSuspend_->setText(FromCp932(t.mnuSuspend));
    mnuHelp_->setTitle(FromCp932(t.mnuHelp));
    mnuContents_->setText(FromCp932(t.mnuContents));
    mnuVerInfo_->setText(FromCp932(t.mnuVerInfo));
}

}  // namespace tolmi
