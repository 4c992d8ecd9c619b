#include "ui/Pictures.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QVector>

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

void Face(QPainter& p) {
    p.setPen(C(kBlack));
    p.setBrush(C(kOrange));
    p.drawEllipse(QRect(4, 7, 24, 23));
    // A little shade on the lower right and two cheeks.
    p.setPen(Qt::NoPen);
    p.setBrush(C(kDarkOrange));
    p.drawRect(QRect(22, 25, 3, 2));
    p.setBrush(C(kPink));
    p.drawRect(QRect(7, 22, 3, 2));
    p.drawRect(QRect(22, 22, 3, 2));
}

void Mouth(QPainter& p, bool awake) {
    p.setPen(C(kRed));
    p.setBrush(Qt::NoBrush);
    if (awake) {
        // Open in surprise.
        p.setBrush(C(kRed));
        p.setPen(C(kBlack));
        p.drawEllipse(QRect(14, 23, 4, 3));
    } else {
        p.drawLine(13, 25, 18, 25);
    }
}

void OpenEyes(QPainter& p) {
    p.setPen(C(kBlack));
    p.setBrush(C(kWhite));
    p.drawEllipse(QRect(8, 13, 7, 7));
    p.drawEllipse(QRect(17, 13, 7, 7));
    p.setPen(Qt::NoPen);
    p.setBrush(C(kBlack));
    p.drawRect(QRect(11, 16, 2, 2));
    p.drawRect(QRect(20, 16, 2, 2));
}

// The cap: a dome whose lower edge (with the peak) lies at `brimY`.
void Cap(QPainter& p, int brimY) {
    p.setPen(C(kBlack));
    p.setBrush(C(kBlue));
    QPainterPath dome;
    dome.moveTo(5, brimY);
    dome.cubicTo(5, brimY - 12, 27, brimY - 12, 27, brimY);
    dome.closeSubpath();
    p.drawPath(dome);
    // The peak, sticking out to the left, and a button on top.
    p.setBrush(C(kDarkBlue));
    p.drawRect(QRect(1, brimY - 1, 20, 3));
    p.setPen(Qt::NoPen);
    p.setBrush(C(kLightBlue));
    p.drawRect(QRect(10, brimY - 7, 4, 2));
    p.setBrush(C(kYellow));
    p.drawRect(QRect(15, brimY - 10, 2, 2));
}

QImage Draw(Picture picture) {
    QImage canvas(32, 32, QImage::Format_RGB32);
    canvas.fill(Palette()[kBackground]);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing, false);
    Face(p);
    if (picture == Picture::Monitoring) {
        OpenEyes(p);
        Mouth(p, true);
        Cap(p, 11);
    } else {
        Mouth(p, false);
        Cap(p, 20);
    }
    p.end();
    // Only palette colours were drawn without smoothing, so the conversion is exact.
    return canvas.convertToFormat(QImage::Format_Indexed8, Palette(),
                                  Qt::ThresholdDither | Qt::AvoidDither);
}

QPixmap Masked(const QImage& indexed) {
    QImage argb = indexed.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (indexed.pixelIndex(x, y) == kBackground) line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return QPixmap::fromImage(argb);
}

}  // namespace

QImage PictureImage(Picture picture) {
    return Draw(picture);
}

const QPixmap& PicturePixmap(Picture picture) {
    static const QPixmap monitoring = Masked(Draw(Picture::Monitoring));
    static const QPixmap idle = Masked(Draw(Picture::Idle));
    return picture == Picture::Monitoring ? monitoring : idle;
}

}  // namespace tolmi
