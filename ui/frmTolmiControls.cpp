#include "ui/frmTolmi.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "app/MonitoringRun.h"
#include "app/WindowCommands.h"
#include "monitor/Texts.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWindowLook.h"
#include "store/RunUndo.h"
#include "ui/PictureBox.h"
#include "ui/Pictures.h"
#include "ui/StatusListModel.h"
#include "ui/StatusRowDelegate.h"
#include "ui/frmEditPrg.h"
namespace tolmi {

// The main window's controls and menus, built once as the design lays them out, each
// connected to the command it runs.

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

void frmTolmi::BuildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    lblFile_ = new QLabel(client);
    lblFile_->setObjectName(QStringLiteral("lblFile"));
    lblFile_->setGeometry(Twips(120, 120, 1335, 270));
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
    rows_ = new StatusListModel(model_.session.rows, lstStatus_);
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

    imgOnOff_ = new PictureBox(client);
    imgOnOff_->setObjectName(QStringLiteral("imgOnOff"));
    imgOnOff_->setGeometry(Twips(2280, 3240, 495, 495));
    // A screen reader hears the state the picture shows; Refresh() keeps it current.

    // The two picture holders of the design; never shown.
    imgOn_ = new QLabel(client);
    imgOn_->setObjectName(QStringLiteral("imgOn"));
    imgOn_->setGeometry(Twips(3720, 3120, 495, 495));
    imgOn_->setPixmap(PicturePixmap(Picture::Monitoring));
    imgOn_->hide();
    imgOff_ = new QLabel(client);
    imgOff_->setObjectName(QStringLiteral("imgOff"));
    imgOff_->setGeometry(Twips(4200, 3120, 480, 480));
    imgOff_->setPixmap(PicturePixmap(Picture::Idle));
    imgOff_->hide();

    setTabOrder(cboSchDir_, cmdOnOff_);
    setTabOrder(cmdOnOff_, cmdDel_);
    setTabOrder(cmdDel_, lstStatus_);

    connect(cboSchDir_, &QComboBox::editTextChanged, this,
            [this](const QString& text) { Run([&] { model_.input.patternText = Cp932(text); }); });
    connect(cboSchDir_, &QComboBox::activated, this, [this](int) {
        Run([&] { model_.input.patternText = Cp932(cboSchDir_->currentText()); });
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

QAction* frmTolmi::AddTick(QMenu* menu, Caption caption, const char* name, Tick tick) {
    QAction* action = menu->addAction(FromCp932(T().*caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    connect(action, &QAction::triggered, this,
            [this, tick] { Run([&] { ToggleTick(model_, tick); }); });
    ticks_.push_back({action, tick, caption});
    return action;
}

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
        connect(choice, &QAction::triggered, this,
                [this, language] { Run([&] { model_.language.shown = language; }); });
        (language == Language::Japanese ? mnuJapanese_ : mnuEnglish_) = choice;
    }
    option->addSeparator()->setObjectName(QStringLiteral("mnuSB4"));
    AddTick(option, &Texts::mnuKeepCopies, "mnuKeepCopies", Tick::KeepCopies);
    AddTick(option, &Texts::mnuCompareContent, "mnuCompareContent", Tick::CompareContent);
    mnuUndoAll_ = option->addAction(QString());
    mnuUndoAll_->setObjectName(QStringLiteral("mnuUndoAll"));
    connect(mnuUndoAll_, &QAction::triggered, this,
            [this] { Run([&] { UndoRun(model_, services_); }); });
    option->addSeparator()->setObjectName(QStringLiteral("mnuSB5"));
    mnuSuspend_ = option->addAction(QString());
    mnuSuspend_->setObjectName(QStringLiteral("mnuSuspend"));
    connect(mnuSuspend_, &QAction::triggered, this, [this] {
        bool closing = false;
        Run([&] { closing = SuspendRun(model_); });
        if (closing) close();
    });

    QMenu* help = mnuHelp_ = menuBar()->addMenu(QString());
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction* contents = mnuContents_ = help->addAction(QString());
    contents->setObjectName(QStringLiteral("mnuContents"));
    connect(contents, &QAction::triggered, this, [this] { Run([&] { HelpContents(services_); }); });
    help->addSeparator()->setObjectName(QStringLiteral("mnuSB"));
    QAction* about = mnuVerInfo_ = help->addAction(QString());
    about->setObjectName(QStringLiteral("mnuVerInfo"));
    connect(about, &QAction::triggered, this, [this] { Run([&] { AboutMessage(services_); }); });
}

// The fixed captions, in the language the windows speak: set once built and again whenever
// the language changes. The captions that follow the model are Refresh()'s.
void frmTolmi::Retranslate() {
    const Texts& t = T();
    lblFile_->setText(FromCp932(t.lblFile));
    lstStatus_->setAccessibleName(FromCp932(t.lstStatusName));
    lstStatus_->setAccessibleDescription(FromCp932(t.lstStatusDescription));
    cmdDel_->setText(FromCp932(t.cmdDel));
    imgOnOff_->setAccessibleName(FromCp932(t.imgOnOffName));
    imgOn_->setAccessibleName(FromCp932(t.imgOnName));
    imgOn_->setAccessibleDescription(FromCp932(t.imgOnDescription));
    imgOff_->setAccessibleName(FromCp932(t.imgOffName));
    imgOff_->setAccessibleDescription(FromCp932(t.imgOffDescription));

    mnuOption_->setTitle(FromCp932(t.mnuOption));
    for (const TickAction& tick : ticks_) tick.action->setText(FromCp932(t.*tick.caption));
    mnuClip_->setText(FromCp932(t.mnuClip));
    mnuEditor_->setText(FromCp932(t.mnuEditor));
    mnuLanguage_->setTitle(FromCp932(t.mnuLanguage));
    mnuJapanese_->setText(FromCp932(t.languageJapanese));
    mnuEnglish_->setText(FromCp932(t.languageEnglish));
    mnuUndoAll_->setText(FromCp932(t.mnuUndoAll));
    mnuSuspend_->setText(FromCp932(t.mnuSuspend));
    mnuHelp_->setTitle(FromCp932(t.mnuHelp));
    mnuContents_->setText(FromCp932(t.mnuContents));
    mnuVerInfo_->setText(FromCp932(t.mnuVerInfo));
}

}  // namespace tolmi
