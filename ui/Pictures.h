#pragma once

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "app/WindowView.h"

namespace tolmi {

// The two 32 x 32 pictures in 16 colours, drawn here rather than shipped: the monitoring
// picture (an orange face with wide-open eyes under a blue cap, also the program's icon)
// and the idle picture (the same face with the cap pulled down over the eyes).

// The picture as a 16-colour indexed image (colour 0 is the transparent background).
QImage PictureImage(Picture picture);

// The picture for a square of `size` pixels on a transparent ground: at 32 the 16-colour
// picture itself; at any other size the same design drawn smoothly for that size, never
// the 32 x 32 pixels enlarged or shrunk.
QImage PictureAtSize(Picture picture, int size);

// The smooth drawing on a 32 x 32 unit square of any paint device (a scalable icon).
void PaintScalablePicture(QPainter& painter, Picture picture);

// The picture as a pixmap of 32 x 32 device-independent pixels for a screen of pixel ratio
// `ratio`, the background masked out: at 1 the 16-colour picture, at any other ratio the
// smooth drawing at 32 x ratio pixels, never the 32 x 32 pixels enlarged. Drawn once for
// each ratio and kept.
QPixmap PicturePixmap(Picture picture, qreal ratio = 1);

// The picture as a window icon, in the sizes a desktop asks for.
QIcon PictureIcon(Picture picture);

}  // namespace tolmi
