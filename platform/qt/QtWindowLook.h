#pragma once

#include <QFont>
#include <QSize>
#include <QString>

class QWidget;

namespace tolmi {

// What every window of the program shares: the main window, the editor dialog, the message
// boxes and the help window all use one font, and show their captions exactly.

// A Japanese Gothic with every character of code page 932, so that a text reads the same
// in every window (it draws "\\" as the yen sign its users expect), at the desktop's font
// size.
QFont ProgramFont();

// The desktop's font size over the 9 points the design was laid out for: what the design's
// twips are scaled by, so that nothing is clipped at a larger font.
double FontScale();

// The font of the lists of rows (the report, the lines of a diff). The design's list font,
// "System" at 13.5 points, does not exist here; the same Gothic at 10 points gives rows of
// a similar weight, and its fixed width lines up the columns of a diff.
QFont ProgramListFont();

// The caption as setWindowTitle must be given it for the title bar to show it unchanged:
// Qt takes "[*]" for its modified mark and drops it otherwise.
QString WindowTitle(const QString& caption);

// Sizes `window` to `wanted` as far as the usable area of the screen it opens on has room
// (its parent's screen, else the active window's, else the one under the mouse), and puts
// it wholly on that area; a window not yet shown over the middle of that window.
void FitOnScreen(QWidget& window, QSize wanted);

}  // namespace tolmi
