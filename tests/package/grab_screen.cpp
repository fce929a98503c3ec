// Saves what the X display shows as a PNG (grab_screen OUT.png), counts the colours of a picture
// (grab_screen --colours IN.png) or the pixels in which two pictures differ (grab_screen --differ A
// B). The package test looks at the installed studio, which runs in a process of its own, with it.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <unordered_set>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--colours") {
        const QImage image = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
        std::unordered_set<QRgb> colours;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            colours.insert(line, line + image.width());
        }
        std::printf("%zu\n", colours.size());
        return image.isNull() ? 1 : 0;
    }
    if (argc == 4 && QByteArray(argv[1]) == "--differ") {
        const QImage a = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
        const QImage b = QImage(QString::fromLocal8Bit(argv[3])).convertToFormat(QImage::Format_RGB32);
        if (a.isNull() || a.size() != b.size()) {
            std::printf("%lld\n", static_cast<long long>(qMax(a.width() * a.height(), b.width() * b.height())));
            return 0;
        }
        long long differing = 0;
        for (int y = 0; y < a.height(); ++y) {
            const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
            const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x) differing += la[x] != lb[x];
        }
        std::printf("%lld\n", differing);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: grab_screen OUT.png | --colours IN.png | --differ A B\n");
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "grab_screen: no screen\n");
        return 1;
    }
    const QPixmap shot = screen->grabWindow(0);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "grab_screen: cannot save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
