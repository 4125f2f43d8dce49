// Saves a picture of the whole X screen: `e2e_screen_grab OUT` (PNG, or PPM for a name ending in
// ".ppm"). The end-to-end runs look at the program through it, as a person would.

#include <cstdio>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: e2e_screen_grab OUT.png|OUT.ppm\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap shot = screen ? screen->grabWindow(0) : QPixmap();
    if (shot.isNull()) {
        std::fprintf(stderr, "cannot grab the screen\n");
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!shot.toImage().convertToFormat(QImage::Format_RGB888).save(out, out.endsWith(".ppm") ? "PPM" : "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
