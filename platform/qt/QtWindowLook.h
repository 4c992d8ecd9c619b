#pragma once

#include <QFont>
#include <QString>

namespace tolmi {

// What every window of the program shares: the main window, the editor dialog, the message
// boxes and the help window all use one font, and show their captions exactly.

// A Japanese Gothic with every character of code page 932, so that a text reads the same
// in every window.
QFont ProgramFont();

// The font of the lists of rows (the report, the lines of a diff). The design's list font,
// "System" at 13.5 points, does not exist here; the same Gothic at 10 points gives rows of
// a similar weight, and its fixed width lines up the columns of a diff.
QFont ProgramListFont();

// The caption as setWindowTitle must be given it for the title bar to show it unchanged:
// Qt takes "[*]" for its modified mark and drops it otherwise.
QString WindowTitle(const QString& caption);

}  // namespace tolmi
