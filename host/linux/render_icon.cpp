// Renders the application icon at one size: render_icon SOURCE.png SIZE OUT.png. The build makes
// the hicolor theme's sizes from the logo with it, so no scaled copies are kept in the tree.

#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: render_icon SOURCE.png SIZE OUT.png\n");
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    bool ok = false;
    const int size = QString::fromLocal8Bit(argv[2]).toInt(&ok);
    if (source.isNull() || !ok || size < 1) {
        std::fprintf(stderr, "render_icon: cannot read %s or the size %s\n", argv[1], argv[2]);
        return 1;
    }
    const QImage icon =
        source.convertToFormat(QImage::Format_ARGB32).scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!icon.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "render_icon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
