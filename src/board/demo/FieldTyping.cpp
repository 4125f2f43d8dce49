// One LCD-style text field in a window of its own, for typing into with a real keyboard (or real
// X key events): `field_typing OUT.txt [COLS ROWS]`. When the window closes (Alt+F4 in the field
// asks for that) the field's whole text, row by row with spaces, is written to OUT.txt in UTF-8.
// It prints "ready" once the field has the focus and can take keys.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "board/VisInform.h"

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: field_typing OUT.txt [COLS ROWS]\n");
        return 2;
    }
    const int cols = argc == 4 ? std::atoi(argv[2]) : 12;
    const int rows = argc == 4 ? std::atoi(argv[3]) : 2;
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Holvastrin field typing"));
    auto* layout = new QVBoxLayout(&window);
    auto* field = new TVisInform(&window);
    field->SetColCnt(cols);
    field->SetRowCnt(rows);
    field->SetTabStop(true);
    layout->addWidget(field);
    window.show();
    window.activateWindow();
    field->setFocus(Qt::OtherFocusReason);

    // Ready once the window is active and the field holds the focus: keys sent before that
    // would go nowhere.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window.isActiveWindow() && field->hasFocus()) {
            std::printf("ready\n");
            std::fflush(stdout);
            poll.stop();
        }
    });
    poll.start(50);

    const int rc = app.exec();
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    const std::string text = field->GetText();
    const bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fclose(out) == 0 && ok ? rc : 1;
}
