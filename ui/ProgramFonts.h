#pragma once

#include <QFont>

namespace tolmi {

// The program's Japanese fonts. The design's list font, "System" at 13.5 points, does not
// exist here; a Japanese Gothic at 10 points gives rows of a similar weight with every
// character of code page 932, and its fixed width lines up the columns of a diff.
class ProgramFonts {
  public:
    static QFont Window();
    static QFont List();
};

}  // namespace tolmi
