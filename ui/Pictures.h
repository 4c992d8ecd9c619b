#pragma once

#include <QImage>
#include <QPixmap>

#include "monitor/MainWindowModel.h"

namespace tolmi {

// The two 32 x 32 pictures in 16 colours, drawn here rather than shipped: the monitoring
// picture (an orange face with wide-open eyes under a blue cap, also the program's icon)
// and the idle picture (the same face with the cap pulled down over the eyes).

// The picture as a 16-colour indexed image (colour 0 is the transparent background).
QImage PictureImage(Picture picture);

// The same as a pixmap with the background masked out, drawn once and kept.
const QPixmap& PicturePixmap(Picture picture);

}  // namespace tolmi
