// Message boxes built from a style value: buttons, icon, default button, answers, title.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/qt/QtMessageBox.h"

using namespace tolmi;

namespace {

// Opens real modal message boxes and checks their look and their integer answers. Showing a box
// blocks, so a timer is armed first; it fires inside the box's own event loop, records the look in
// a struct shared with the test, then sends the key or click that closes the box. Only then does
// the call return the answer to compare. Data slots feed style values to the test slots of the
// same name, and the last test checks the path where an environment variable answers without a
// box.
struct Seen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Shows a box of `style` and, once it is open, notes what it looks like and does `act`.
int ShowAndAct(QtMessageBox& box, int style, std::optional<std::string> title, Seen& seen,
               std::function<void(QMessageBox*)> act) {
    QTimer::singleShot(20, [&seen, act] {
        // The blocked call hands out no pointer to its box, so the box is found as the active
        // modal widget.
        auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(b);
        seen.title = b->windowTitle();
        seen.text = b->text();
        seen.icon = b->icon();
        // Appends, so a Seen used for a second box still holds the first one's buttons.
        for (QAbstractButton* button : b->buttons()) seen.buttons << b->standardButton(button);
        if (b->defaultButton()) seen.defaultButton = b->standardButton(b->defaultButton());
        act(b);
    });
    // The view passed on points into the by-value `title`, which lives until Show returns.
    return box.Show(text::FromUtf8("本文\n二行目"), style,
                    title ? std::optional<std::string_view>(*title) : std::nullopt);
}

void Key(QMessageBox* b, Qt::Key key) {
    QTest::keyClick(b, key);
}

}  // namespace

class TestQtMessageBox : public QObject {
    Q_OBJECT
  private slots:
    // A style is a sum: 305 is 256 + 48 + 1, where 1 gives OK and Cancel, 48 the warning icon and
    // 256 makes the second button the default. Enter therefore answers 2 there, while 33, without
    // the 256, answers 1.
    void styleGivesButtonsIconAndDefault_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("onEnter");
        QTest::addColumn<int>("onEscape");
        QTest::newRow("0") << 0 << int(QMessageBox::NoIcon) << int(QMessageBox::Ok) << 1 << 1;
        QTest::newRow("48") << 48 << int(QMessageBox::Warning) << int(QMessageBox::Ok) << 1 << 1;
        QTest::newRow("305") << 305 << int(QMessageBox::Warning) << int(QMessageBox::Cancel) << 2
                             << 2;
        QTest::newRow("33") << 33 << int(QMessageBox::Question) << int(QMessageBox::Ok) << 1 << 2;
        // Yes answers 6 and No 7; adding 256 gives the 292 of the next row, where Enter answers 7
        // as well.
        QTest::newRow("36") << 36 << int(QMessageBox::Question) << int(QMessageBox::Yes) << 6 << 7;
        QTest::newRow("292") << 292 << int(QMessageBox::Question) << int(QMessageBox::No) << 7 << 7;
    }
    void styleGivesButtonsIconAndDefault() {
        QFETCH(int, style);
        QFETCH(int, icon);
        QFETCH(int, defaultButton);
        QFETCH(int, onEnter);
        QFETCH(int, onEscape);
        QtMessageBox box([] { return text::FromUtf8("トルミ"); });
        Seen seen;
        QCOMPARE(ShowAndAct(box, style, std::nullopt, seen,
                            [](QMessageBox* b) { Key(b, Qt::Key_Return); }),
                 onEnter);
        QCOMPARE(int(seen.icon), icon);
        QCOMPARE(int(seen.defaultButton), defaultButton);
        // Must come before the second box below, which appends its buttons to the same list.
        QCOMPARE(seen.buttons.size(), (style & 0xF) == 0 ? 1 : 2);
        QCOMPARE(seen.text, QString::fromUtf8("本文\n二行目"));
        QCOMPARE(seen.title, QString::fromUtf8("トルミ"));  // no title: the application's
        QCOMPARE(ShowAndAct(box, style, std::nullopt, seen,
                            [](QMessageBox* b) { Key(b, Qt::Key_Escape); }),
                 onEscape);
        // The answer computed without a box has to agree with what Enter gives in a real one.
        QCOMPARE(QtMessageBox::DefaultAnswer(style), onEnter);
    }

    void clickedButtonIsTheAnswerAndTheTitleIsShown() {
        QtMessageBox box;
        Seen seen;
        int answer = ShowAndAct(box, 4, text::FromUtf8("確認"), seen,
                                [](QMessageBox* b) { b->button(QMessageBox::No)->click(); });
        QCOMPARE(answer, 7);
        QCOMPARE(seen.title, QString::fromUtf8("確認"));
    }

    // The buttons speak the program's language, with the access keys of the system's
    // Japanese boxes on Yes and No.
    void buttonsAreCaptionedInJapanese_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("0") << 0 << QStringList{"OK"};
        QTest::newRow("305") << 305 << QStringList{"OK", QString::fromUtf8("ｷｬﾝｾﾙ")};
        QTest::newRow("36") << 36
                            << QStringList{QString::fromUtf8("はい(&Y)"),
                                           QString::fromUtf8("いいえ(&N)")};
    }
    void buttonsAreCaptionedInJapanese() {
        QFETCH(int, style);
        QFETCH(QStringList, captions);
        QtMessageBox box;
        QStringList seen;
        int answer = -1;
        QTimer::singleShot(20, [&seen] {
            auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(b);
            // Asked for in a fixed order, so the expected captions don't depend on how the
            // platform's style arranges the buttons.
            for (QMessageBox::StandardButton which :
                 {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::No}) {
                // button() returns null for a button the box lacks, which leaves it out of the
                // list.
                if (QAbstractButton* button = b->button(which)) seen << button->text();
            }
            // Alt+N answers No where there is one, as the caption promises.
            if (b->button(QMessageBox::No)) {
                QTest::keyClick(b, Qt::Key_N, Qt::AltModifier);
            } else {
                QTest::keyClick(b, Qt::Key_Escape);
            }
        });
        answer = box.Show("x", style);
        QCOMPARE(seen, captions);
        // The low four bits name the button set: 36 & 0xF is 4, so Alt+N gave 7; 305 & 0xF is 1,
        // so Escape gave 2; style 0 has OK alone, and Escape gives 1.
        QCOMPARE(answer, (style & 0xF) == 4 ? 7 : (style & 0xF) == 1 ? 2 : 1);
    }

    void autoAnswerOpensNoBox() {
        qputenv("TOLMI_AUTO_ANSWER", "1");
        QtMessageBox box;
        // No timer is armed here, so a box that did open would block the test.
        QCOMPARE(box.Show("x", 305), 2);
        QCOMPARE(box.Show("x", 36), 6);
        QCOMPARE(box.Show("x", 0), 1);
        // The variable holds for the whole process, and a box shown while it is set would not
        // open.
        qunsetenv("TOLMI_AUTO_ANSWER");
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }
};

QTEST_MAIN(TestQtMessageBox)
#include "tst_QtMessageBox.moc"
