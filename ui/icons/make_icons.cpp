// Writes the program's icon into a hicolor theme tree, drawn from its monitoring picture:
//
//   make_icons OUTPUT_DIR APP_ID
//
// gives OUTPUT_DIR/NxN/apps/APP_ID.png for every size the desktop asks for and
// OUTPUT_DIR/scalable/apps/APP_ID.svg. The 32 px icon is the window's own 16-colour
// picture; every other size is the design drawn for that size.
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QString>
#include <QSvgGenerator>
#include <cstdio>

#include "ui/Pictures.h"

using namespace tolmi;

namespace {

QString Place(const QString& out, const QString& size, const QString& file) {
    const QString dir = out + "/" + size + "/apps";
    if (!QDir().mkpath(dir)) return {};
    return dir + "/" + file;
}

bool WritePng(const QString& out, const QString& id, int size) {
    const QString path = Place(out, QString("%1x%1").arg(size), id + ".png");
    return !path.isEmpty() && PictureAtSize(Picture::Monitoring, size).save(path, "PNG");
}

bool WriteSvg(const QString& out, const QString& id) {
    const QString path = Place(out, "scalable", id + ".svg");
    if (path.isEmpty()) return false;
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(256, 256));
    svg.setViewBox(QRectF(0, 0, 32, 32));
    svg.setTitle(id);
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    PaintScalablePicture(painter, Picture::Monitoring);
    return painter.end();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons OUTPUT_DIR APP_ID\n");
        return 2;
    }
    // The SVG writer takes its text style from the application's font even when no text
    // is drawn; without an application it would write an invalid font size. The build
    // runs this on the offscreen platform.
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString id = QString::fromLocal8Bit(argv[2]);
    for (int size : {16, 32, 48, 64, 128, 256}) {
        if (!WritePng(out, id, size)) {
            std::fprintf(stderr, "make_icons: cannot write the %d px icon under %s\n", size,
                         argv[1]);
            return 1;
        }
    }
    if (!WriteSvg(out, id)) {
        std::fprintf(stderr, "make_icons: cannot write the scalable icon under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
