/*
 * Shows a message box described by a Windows-style number and returns the result number of the
 * button chosen. The low four bits of the style choose the buttons, the next four the icon, and a
 * separate flag makes the second button the default. With TOLMI_AUTO_ANSWER=1 no box is made: the
 * text goes to stderr and the default answer is returned at once. Both paths take that default
 * from DefaultAnswer, so they agree on it.
 */
#include "platform/qt/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/PlatformTexts.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWindowLook.h"

namespace tolmi {

namespace {

bool AutoAnswer() {
    const char* v = std::getenv("TOLMI_AUTO_ANSWER");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

struct Buttons {
    int first, second;  // results; second 0 when there is one button
};

// A button set not listed here gets OK alone, so there is always a first button.
Buttons ButtonsOf(int style) {
    switch (style & 0xF) {
        case mb::kOkCancel:
            return {mb::kIdOk, mb::kIdCancel};
        case mb::kYesNo:
            return {mb::kIdYes, mb::kIdNo};
        default:
            return {mb::kIdOk, 0};
    }
}

// Only called with a result that has a button; the 0 of a missing second one would come out as Ok.
QMessageBox::StandardButton StandardOf(int result) {
    switch (result) {
        case mb::kIdCancel:
            return QMessageBox::Cancel;
        case mb::kIdYes:
            return QMessageBox::Yes;
        case mb::kIdNo:
            return QMessageBox::No;
        default:
            return QMessageBox::Ok;
    }
}

// The captions of the system's Japanese boxes. Qt's own are English unless a translation
// happens to be loaded.
QString CaptionOf(int result) {
    switch (result) {
        case mb::kIdCancel:
            return FromCp932(PT().buttonCancel);
        case mb::kIdYes:
            return FromCp932(PT().buttonYes);
        case mb::kIdNo:
            return FromCp932(PT().buttonNo);
        default:
            return QStringLiteral("OK");
    }
}

}  // namespace

QtMessageBox::QtMessageBox(std::function<std::string()> applicationTitle,
                           std::function<void()> beforeShow)
    : applicationTitle_(std::move(applicationTitle)), beforeShow_(std::move(beforeShow)) {}

int QtMessageBox::DefaultAnswer(int style) {
    Buttons b = ButtonsOf(style);
    // The flag counts only when there is a second button: a Yes/No box with it answers No, an OK
    // box still answers OK.
    return (style & mb::kDefaultButton2) && b.second != 0 ? b.second : b.first;
}

int QtMessageBox::Show(std::string_view text, int style, std::optional<std::string_view> title) {
    // A title that is given is used even when empty; only a missing one asks for the
    // application's.
    std::string shownTitle =
        title ? std::string(*title) : (applicationTitle_ ? applicationTitle_() : std::string());

    if (AutoAnswer()) {
        std::fprintf(stderr, "[%s] %s\n", text::ToUtf8(shownTitle).c_str(),
                     text::ToUtf8(text).c_str());
        std::fflush(stderr);
        return DefaultAnswer(style);
    }

    // Runs only when a box really appears, and before the active window is looked up as its
    // parent.
    if (beforeShow_) beforeShow_();

    QMessageBox box(QApplication::activeWindow());
    box.setFont(ProgramFont());
    box.setWindowTitle(WindowTitle(FromCp932(shownTitle)));
    box.setText(FromCp932(text));
    // Without this Qt guesses the format, and text that looks like markup would be shown as rich
    // text.
    box.setTextFormat(Qt::PlainText);
    switch (style & 0xF0) {
        case mb::kIconQuestion:
            box.setIcon(QMessageBox::Question);
            break;
        case mb::kIconExclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }

    Buttons b = ButtonsOf(style);
    QPushButton* first = box.addButton(StandardOf(b.first));
    QPushButton* second = b.second != 0 ? box.addButton(StandardOf(b.second)) : nullptr;
    // The standard button brings its role and place in the box; only its caption is replaced.
    first->setText(CaptionOf(b.first));
    if (second != nullptr) second->setText(CaptionOf(b.second));
    // Esc and the close button answer Cancel or No; a box with OK alone answers OK.
    box.setEscapeButton(second != nullptr ? second : first);
    // `second` is null only for a box with one button, and there DefaultAnswer gives b.first, so
    // null is never passed.
    box.setDefaultButton(DefaultAnswer(style) == b.first ? first : second);

    box.exec();
    // The null test matters: in a box with one button that ended without a click, null would equal
    // null and the result would be 0.
    if (second != nullptr && box.clickedButton() == second) return b.second;
    if (box.clickedButton() == first) return b.first;
    // Closed some other way: the escape button's answer.
    return second != nullptr ? b.second : b.first;
}

}  // namespace tolmi
