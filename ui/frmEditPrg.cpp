#include "ui/frmEditPrg.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QScreen>
#include <algorithm>

#include "monitor/Texts.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWindowLook.h"
#include "ui/WindowPlacer.h"

namespace tolmi {

namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kClientWidth = 6135;  // twips
constexpr int kClientHeight = 2205;

// Twips of the design to pixels, at the desktop's font size.
int Pixels(int twips) {
    return qRound(twips * FontScale() / kTwipsPerPixel);
}

// Places a control at its design position, given in twips of the client area.
void Place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(Pixels(left), Pixels(top), Pixels(width), Pixels(height));
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const std::string& caption) {
    auto* button = new QPushButton(FromCp932(caption), parent);
    button->setObjectName(name);
    // Only the cancel button may act on Enter, whichever button has the focus.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

frmEditPrg::frmEditPrg(MainWindowModel& model, HelpViewer& help, QWidget* parent)
    : QDialog(parent), model_(model), help_(help), placer_(new WindowPlacer(*this)) {
    setObjectName("frmEditPrg");
    setFont(ProgramFont());
    setWindowTitle(WindowTitle(FromCp932(T().editTitle)));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(Pixels(kClientWidth), Pixels(kClientHeight));
    setSizeGripEnabled(false);
    // Modal to the window that opened it only: the help window that ﾍﾙﾌﾟ opens must take
    // input while the dialog waits, as a help program of its own would.
    setWindowModality(Qt::WindowModal);

    // The blank in the instruction is where its two lines part; the line breaker would
    // otherwise split the Japanese text wherever the width runs out.
    QString instruction = FromCp932(T().editLabel1);
    if (qsizetype blank = instruction.indexOf(u' '); blank >= 0) instruction[blank] = u'\n';
    label1_ = MakeLabel(this, "Label1", instruction);
    Place(label1_, 240, 120, 4095, 615);

    txtEditProg_ = new QLineEdit(this);
    txtEditProg_->setObjectName("txtEditProg");
    // The two instructions are what the field asks for; they are its description.
    txtEditProg_->setAccessibleName(FromCp932(T().txtEditProgName));
    txtEditProg_->setAccessibleDescription(FromCp932(T().editLabel1) + "\n" +
                                           FromCp932(T().editLabel2));
    Place(txtEditProg_, 120, 1680, 5895, 405);

    cmdOk_ = MakeButton(this, "cmdOk", T().editOk);
    Place(cmdOk_, 4800, 120, 1215, 420);
    cmdCancel_ = MakeButton(this, "cmdCancel", T().editCancel);
    Place(cmdCancel_, 4800, 600, 1215, 420);
    cmdCancel_->setDefault(true);
    cmdHelp_ = MakeButton(this, "cmdHelp", T().editHelp);
    Place(cmdHelp_, 4800, 1080, 1215, 420);

    label2_ = MakeLabel(this, "Label2", FromCp932(T().editLabel2));
    Place(label2_, 240, 840, 4095, 615);

    setTabOrder(txtEditProg_, cmdOk_);
    setTabOrder(cmdOk_, cmdCancel_);
    setTabOrder(cmdCancel_, cmdHelp_);

    connect(cmdOk_, &QPushButton::clicked, this, [this] { OnOk(); });
    // Esc, Enter (the default button) and the system menu's close all end up in reject.
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp_, &QPushButton::clicked, this, [this] { OnHelp(); });

    txtEditProg_->setText(FromCp932(model_.paths.editorCommand));
    txtEditProg_->selectAll();
    txtEditProg_->setFocus(Qt::OtherFocusReason);
}

void frmEditPrg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred by the outer size each time it opens, in twips with integer division as the
    // window positions are kept elsewhere; again when the frame comes late.
    // The screen is the one the main window is on; a dialog larger than that screen starts
    // at its top-left corner, so that its title bar and buttons stay in reach.
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    placer_->Place([screen = QPointer<QScreen>(screen)](QSize frame) {
        if (!screen) return QPoint();
        const QSize screenSize = screen->geometry().size() * kTwipsPerPixel;
        const QSize outer = frame * kTwipsPerPixel;
        const int left = std::max(0, (screenSize.width() - outer.width()) / 2);
        const int top = std::max(0, (screenSize.height() - outer.height()) / 2);
        const QPoint origin = screen->geometry().topLeft();
        return QPoint(origin.x() + left / kTwipsPerPixel, origin.y() + top / kTwipsPerPixel);
    });
}

void frmEditPrg::OnOk() {
    // Exactly as typed: an empty or odd command shows itself only when the editor is
    // started.
    model_.paths.editorCommand = text::FromUtf8(txtEditProg_->text().toStdString());
    model_.paths.editorChanged = true;
    accept();
}

void frmEditPrg::OnHelp() {
    help_.WinHelp(HelpViewer::HELP_CONTEXT, 1);
}

}  // namespace tolmi
