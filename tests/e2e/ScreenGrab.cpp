// Saves a picture of the X screen: `e2e_screen_grab OUT [X Y W H]` (PNG, or PPM for a name ending
// in ".ppm"), the whole screen or one rectangle of it. The end-to-end runs look at the program
// through it, as a person would.

#include <cstdio>
#include <cstdlib>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: e2e_screen_grab OUT.png|OUT.ppm [X Y W H]\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    QPixmap shot;
    if (screen && argc == 6)
        shot = screen->grabWindow(0, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    else if (screen)
        shot = screen->grabWindow(0);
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
