#include "ui/Pictures.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QVector>
#include <map>
#include <utility>

namespace tolmi {

namespace {

// The icon's palette: sixteen entries, the first standing for the transparent background.
enum Colour {
    kBackground,
    kBlack,
    kWhite,
    kOrange,
    kDarkOrange,
    kBlue,
    kDarkBlue,
    kLightBlue,
    kRed,
    kPink,
    kYellow,
    kGray,
    kSilver,
    kNavy,
    kBrown,
    kCream,
};

const QVector<QRgb>& Palette() {
    static const QVector<QRgb> palette = {
        qRgb(0xFF, 0x00, 0xFF), qRgb(0x00, 0x00, 0x00), qRgb(0xFF, 0xFF, 0xFF),
        qRgb(0xFF, 0x99, 0x22), qRgb(0xCC, 0x66, 0x00), qRgb(0x22, 0x55, 0xEE),
        qRgb(0x11, 0x22, 0x99), qRgb(0x88, 0xBB, 0xFF), qRgb(0xDD, 0x11, 0x11),
        qRgb(0xFF, 0x88, 0x88), qRgb(0xFF, 0xEE, 0x33), qRgb(0x80, 0x80, 0x80),
        qRgb(0xC0, 0xC0, 0xC0), qRgb(0x00, 0x00, 0x80), qRgb(0x80, 0x40, 0x00),
        qRgb(0xFF, 0xEE, 0xCC),
    };
    return palette;
}

QColor C(Colour c) {
    return QColor::fromRgb(Palette()[c]);
}

// The design is laid out on the 32 x 32 grid of the icon. The 16-colour picture draws it
// pixel for pixel; a smooth drawing paints the same shapes for any size, with rounded
// small parts where the grid has only squares, so that no size is a blow-up of pixels.
class Sketch {
  public:
    Sketch(QPainter& p, bool smooth, qreal outline) : p_(p), smooth_(smooth), outline_(outline) {}

    void Outline(Colour c) {
        if (!smooth_) {
            p_.setPen(C(c));
            return;
        }
        QPen pen(C(c), outline_);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        p_.setPen(pen);
    }
    void NoOutline() { p_.setPen(Qt::NoPen); }
    void Fill(Colour c) { p_.setBrush(C(c)); }
    void NoFill() { p_.setBrush(Qt::NoBrush); }

    // An outlined shape: a one-pixel pen on the grid covers the pixels from the left edge
    // to the right edge inclusive, which a smooth pen does when centred half a pixel in.
    void Ellipse(const QRect& r) {
        if (smooth_) {
            p_.drawEllipse(QRectF(r).translated(0.5, 0.5));
        } else {
            p_.drawEllipse(r);
        }
    }
    void Path(const QPainterPath& path) { p_.drawPath(smooth_ ? path.translated(0.5, 0.5) : path); }
    void Line(int x1, int y, int x2) {
        if (smooth_) {
            p_.drawLine(QPointF(x1 + 0.5, y + 0.5), QPointF(x2 + 0.5, y + 0.5));
        } else {
            p_.drawLine(x1, y, x2, y);
        }
    }
    void Rect(const QRect& r) {
        if (smooth_) {
            p_.drawRect(QRectF(r).translated(0.5, 0.5));
        } else {
            p_.drawRect(r);
        }
    }
    // A small filled part: a block of pixels on the grid, a rounded spot when smooth.
    void Spot(const QRect& r) {
        if (smooth_) {
            p_.drawEllipse(QRectF(r));
        } else {
            p_.drawRect(r);
        }
    }
    // A detail only a smooth drawing has room for.
    void Glint(const QPointF& centre, qreal radius) {
        if (!smooth_) return;
        p_.setPen(Qt::NoPen);
        p_.setBrush(C(kWhite));
        p_.drawEllipse(centre, radius, radius);
    }

  private:
    QPainter& p_;
    bool smooth_;
    qreal outline_;
};

void Face(Sketch& s) {
    s.Outline(kBlack);
    s.Fill(kOrange);
    s.Ellipse(QRect(4, 7, 24, 23));
    // A little shade on the lower right and two cheeks.
    s.NoOutline();
    s.Fill(kDarkOrange);
    s.Spot(QRect(22, 25, 3, 2));
    s.Fill(kPink);
    s.Spot(QRect(7, 22, 3, 2));
    s.Spot(QRect(22, 22, 3, 2));
}

void Mouth(Sketch& s, bool awake) {
    if (awake) {
        // Open in surprise.
        s.Fill(kRed);
        s.Outline(kBlack);
        s.Ellipse(QRect(14, 23, 4, 3));
    } else {
        s.Outline(kRed);
        s.NoFill();
        s.Line(13, 25, 18);
    }
}

void OpenEyes(Sketch& s) {
    s.Outline(kBlack);
    s.Fill(kWhite);
    s.Ellipse(QRect(8, 13, 7, 7));
    s.Ellipse(QRect(17, 13, 7, 7));
    s.NoOutline();
    s.Fill(kBlack);
    s.Spot(QRect(11, 16, 2, 2));
    s.Spot(QRect(20, 16, 2, 2));
    s.Glint(QPointF(12.4, 16.5), 0.35);
    s.Glint(QPointF(21.4, 16.5), 0.35);
}

// The cap: a dome whose lower edge (with the peak) lies at `brimY`.
void Cap(Sketch& s, int brimY) {
    s.Outline(kBlack);
    s.Fill(kBlue);
    QPainterPath dome;
    dome.moveTo(5, brimY);
    dome.cubicTo(5, brimY - 12, 27, brimY - 12, 27, brimY);
    dome.closeSubpath();
    s.Path(dome);
    // The peak, sticking out to the left, and a button on top.
    s.Fill(kDarkBlue);
    s.Rect(QRect(1, brimY - 1, 20, 3));
    s.NoOutline();
    s.Fill(kLightBlue);
    s.Spot(QRect(10, brimY - 7, 4, 2));
    s.Fill(kYellow);
    s.Spot(QRect(15, brimY - 10, 2, 2));
}

void Paint(QPainter& p, Picture picture, bool smooth, qreal outline) {
    Sketch s(p, smooth, outline);
    Face(s);
    if (picture == Picture::Monitoring) {
        OpenEyes(s);
        Mouth(s, true);
        Cap(s, 11);
    } else {
        Mouth(s, false);
        Cap(s, 20);
    }
}

QImage Draw(Picture picture) {
    QImage canvas(32, 32, QImage::Format_RGB32);
    canvas.fill(Palette()[kBackground]);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing, false);
    Paint(p, picture, false, 0);
    p.end();
    // Only palette colours were drawn without smoothing, so the conversion is exact.
    return canvas.convertToFormat(QImage::Format_Indexed8, Palette(),
                                  Qt::ThresholdDither | Qt::AvoidDither);
}

// The outline's width in grid units for a drawing `size` pixels across: a pixel at the
// small sizes, where a thinner line would fade, and relatively finer further up, as
// icons drawn by hand for each size have it.
qreal OutlineFor(int size) {
    const qreal pixels = size <= 24 ? 1.0 : size <= 48 ? 1.5 : size <= 64 ? 2.0 : size / 40.0;
    return pixels * 32.0 / size;
}

QImage WithoutGround(const QImage& indexed) {
    QImage argb = indexed.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (indexed.pixelIndex(x, y) == kBackground) line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return argb;
}

}  // namespace

QImage PictureImage(Picture picture) {
    return Draw(picture);
}

QImage PictureAtSize(Picture picture, int size) {
    if (size == 32) return WithoutGround(Draw(picture));
    QImage canvas(size, size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(size / 32.0, size / 32.0);
    Paint(p, picture, true, OutlineFor(size));
    p.end();
    return canvas;
}

void PaintScalablePicture(QPainter& painter, Picture picture) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    Paint(painter, picture, true, OutlineFor(256));
}

QPixmap PicturePixmap(Picture picture, qreal ratio) {
    if (ratio <= 0) ratio = 1;
    const int size = qRound(32 * ratio);
    static std::map<std::pair<Picture, int>, QPixmap> drawn;
    auto [it, added] = drawn.try_emplace({picture, size});
    if (added) {
        it->second = QPixmap::fromImage(PictureAtSize(picture, size));
        it->second.setDevicePixelRatio(size / 32.0);
    }
    return it->second;
}

QIcon PictureIcon(Picture picture) {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addPixmap(QPixmap::fromImage(PictureAtSize(picture, size)));
    }
    return icon;
}

}  // namespace tolmi
