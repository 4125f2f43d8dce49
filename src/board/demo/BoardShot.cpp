// Lays out everything the board draws, so that a person can look at it in one picture: every
// state of the panel bank with all its frames, the four kinds of LCD-style field with Cyrillic
// text, and the panel instruments (ammeter, counter, key staff, clock, banner) on a small panel.

#include <cstdio>
#include <string>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QWidget>

#include "board/BoardResources.h"
#include "board/CellGameBoard.h"
#include "board/PixelFontUnit.h"
#include "board/ShieldsUnit.h"
#include "board/VisInform.h"
#include "core/DateTime.h"
#include "model/Ammeter.h"
#include "model/Banner.h"
#include "model/Clock.h"
#include "model/GameContext.h"
#include "model/PultUnit.h"
#include "model/Staff.h"

namespace {

constexpr TColor PanelGrey = 0xA0A0A0;
// BankBoard lays out three blocks, so it has room for states 0 to 95; a longer bank needs more
// columns.
constexpr int StatesPerBlock = 32;
constexpr int BlockWidth = 19;   // a number column, up to 16 frames, and a gap

// Every state in a row of its frames, in three blocks side by side; numbers in the pixel font.
TCellGameBoard* BankBoard(TBitmapCellBank* bank, QWidget* parent)
{
    auto* board = new TCellGameBoard(parent);
    board->SetCellWidth(16);
    board->SetCellHeight(16);
    board->SetColCnt(3 * BlockWidth);
    board->SetRowCnt(StatesPerBlock);
    board->SetBackColor(PanelGrey);
    board->SetTopLeftColor(0xB8B8B8);
    board->SetBottomRightColor(0x888888);
    TCellLayer* layer = board->Layers().Add();
    layer->SetBank(bank);
    for (int s = 0; s < bank->StateCount(); ++s) {
        // State 70 falls in block 2, row 6, and its frame 3 in column 2 * 19 + 1 + 3 = 42. The
        // block's first column stays free for the number.
        const int block = s / StatesPerBlock;
        for (int f = 0; f < bank->FrameCount(s); ++f) {
            TGameCell* cell = layer->GetCell(block * BlockWidth + 1 + f, s % StatesPerBlock);
            cell->SetState(s);
            cell->SetPhase(f);
        }
    }
    // The handler keeps the raw bank pointer, so the bank must outlive the board; in main the bank
    // is declared before the window that owns the board, and so is destroyed after it. Positions
    // are in pixels, 16 to a cell: the number of state 70 starts at (2 * 19 * 16 + 2, 6 * 16 + 5)
    // = (610, 101).
    board->OnAfterDrawBackground = [bank](TCellGameBoard*, QImage& img) {
        for (int s = 0; s < bank->StateCount(); ++s)
            hv::DrawPixelText(img, (s / StatesPerBlock) * BlockWidth * 16 + 2, (s % StatesPerBlock) * 16 + 5,
                              std::to_string(s), 0x000000);
    };
    board->Redraw();
    return board;
}

}  // namespace

// Sets up the model objects first, then the boards and fields that show them, and last lets Qt
// paint and saves the pictures. Returns 0 when every picture asked for is written, 1 when a save
// fails and 2 for a wrong number of arguments.
int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: board_shot OUT.png [PANEL.png]\n");
        return 2;
    }
    // Has to exist before the first widget is built; Qt aborts otherwise.
    QApplication app(argc, argv);
    auto bank = hv::LoadPultBank();

    // A game and a panel for the instruments to read.
    TGameContext game;
    game.ShowClock = true;
    TPult pult{game};
    pult.GetClock().X = 200;
    pult.GetClock().Y = 8;
    pult.GetClock().Hour = 10;
    pult.GetClock().Minute = 8;
    // The sprites and coordinate producers below are given the addresses of these objects. They
    // are declared before the window, so they are destroyed after it and the boards it owns.
    TAmmeter ammeter;
    ammeter.X = 1;
    ammeter.Y = 1;
    ammeter.Current = 2;
    TStaff staff;
    staff.CounterX = 8;
    staff.CounterY = 0;
    TStaff counted;   // any interlocking object with a press counter, its button held
    counted.CounterX = 9;
    counted.CounterY = 1;
    counted.Counter = 109;
    counted.CounterLit = true;
    // All fields are set before CreateBitmap is called for the banner's sprite further down; a
    // change made after that call would not be in the picture it returned.
    TBanner banner;
    banner.X = 40;
    banner.Y = 52;
    banner.Color = 0x70D0F0;
    banner.TopLeftColor = 0xFFFFFF;
    banner.BottomRightColor = 0x404040;
    banner.Text1 = "ЧП-2";
    banner.Text2 = "ПОСТ 14";
    banner.IncludeFlags(bfGrabbed);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Holvastrin board"));
    auto* grid = new QGridLayout(&window);
    grid->addWidget(BankBoard(bank.get(), &window), 0, 0, 1, 2);

    auto* panel = new TCellGameBoard(&window);
    panel->SetCellWidth(16);
    panel->SetCellHeight(16);
    panel->SetColCnt(18);
    panel->SetRowCnt(5);
    panel->SetBackColor(PanelGrey);
    panel->SetTopLeftColor(hv::NoColor);
    panel->SetBottomRightColor(hv::NoColor);
    // Higher layers are drawn over lower ones. Layer 0 holds the dial and the track, layer 1 the
    // needle, counter and staff, layer 2 the ammeter's case and the lamp, layer 3 one more cell,
    // the clock and the banner.
    for (int i = 0; i < 4; ++i)
        panel->Layers().Add()->SetBank(bank.get());
    panel->Layers()[0]->GetCell(1, 1)->SetState(0);   // the ammeter's two-cell dial
    panel->Layers()[0]->GetCell(1, 1)->SetPhase(6);
    panel->Layers()[0]->GetCell(2, 1)->SetState(0);
    panel->Layers()[0]->GetCell(2, 1)->SetPhase(7);
    // Columns 1 and 2 take phases 8 and 9, following the dial's 6 and 7.
    for (int c = 1; c <= 2; ++c) {   // its case, over the needle's layer, under the dial
        panel->Layers()[2]->GetCell(c, 2)->SetState(0);
        panel->Layers()[2]->GetCell(c, 2)->SetPhase(7 + c);
    }
    for (int c = 4; c < 8; ++c) {
        panel->Layers()[0]->GetCell(c, 3)->SetState(1);   // a lit track and a lamp over it
        panel->Layers()[0]->GetCell(c, 3)->SetPhase(c - 4);
    }
    panel->Layers()[2]->GetCell(5, 2)->SetState(41);
    panel->Layers()[2]->GetCell(5, 2)->SetPhase(3);
    panel->Layers()[3]->GetCell(9, 3)->SetState(73);
    // On layer 1 the needle lies between the dial on layer 0 and the case on layer 2, so the case
    // can hide part of it.
    new TSpriteMovement(panel->Layers()[1], std::make_unique<TAmmeterSprite>(&ammeter),
                        std::make_unique<TAmmeterCoordProducer>(&ammeter));
    new TSpriteMovement(panel->Layers()[1],
                        std::make_unique<TCounterSprite>(&counted, hv::LoadResourceBitmap(QStringLiteral("COUNTERDIGITS"))),
                        std::make_unique<TCounterCoordProducer>(&counted));
    new TSpriteMovement(panel->Layers()[1],
                        std::make_unique<TStaffSprite>(&staff, hv::LoadTransparentBitmap(QStringLiteral("KEYSTAFF"))),
                        std::make_unique<TStaffCoordProducer>(&staff));
    // Unlike the other instruments, the clock's sprite and coordinate producer are given no object
    // to read here.
    new TSpriteMovement(panel->Layers()[3],
                        std::make_unique<TClockSprite>(hv::LoadTransparentBitmap(QStringLiteral("CLOCK"))),
                        std::make_unique<TClockCoordProducer>());
    new TSpriteMovement(panel->Layers()[3], std::make_unique<TBannerSprite>(banner.CreateBitmap(), &banner),
                        std::make_unique<TBannerCoordProducer>(&banner));
    panel->OnAfterDrawBackground = [](TCellGameBoard*, QImage& img) {
        hv::DrawPixelText(img, 96, 70, "СТРЕЛКА 12/14", 0x000000);
    };
    panel->Redraw();
    grid->addWidget(panel, 1, 0, Qt::AlignLeft | Qt::AlignTop);

    auto* fields = new QWidget(&window);
    auto* fieldGrid = new QGridLayout(fields);
    auto* text = new TVisInform(fields);
    text->SetColCnt(20);
    text->SetRowCnt(2);
    // Exactly 40 characters for the 20 x 2 field: the first 20 end with the space after "станции",
    // and three trailing spaces fill up the second row.
    text->SetText("Дежурный по станции Путь №3: свободен   ");
    auto* time = new TVisInform(fields);
    time->SetDataType(TVisInformDataType::dtTime);
    time->SetTime(hv::EncodeDateTime(2012, 1, 1, 13, 5));
    auto* number = new TVisInform(fields);
    number->SetDataType(TVisInformDataType::dtNumber);
    // Three digits in five columns, so the picture also shows what the field does with spare
    // places.
    number->SetColCnt(5);
    number->SetNumber(427);
    auto* wagon = new TVisInform(fields);
    wagon->SetDataType(TVisInformDataType::dtVehicleNumber);
    wagon->SetNumber(5432101);
    const char* names[] = {"Текст", "Время", "Число", "Номер вагона"};
    // Must keep the order of the names above, since one index picks both the label and its field.
    TVisInform* all[] = {text, time, number, wagon};
    for (int i = 0; i < 4; ++i) {
        fieldGrid->addWidget(new QLabel(QString::fromUtf8(names[i]), fields), i, 0);
        fieldGrid->addWidget(all[i], i, 1, Qt::AlignLeft);
    }
    grid->addWidget(fields, 1, 1, Qt::AlignLeft | Qt::AlignTop);

    window.show();
    // app.exec() is never called, so the pending show, layout and paint events are handled here by
    // hand. Several passes are made because handling one event can post others.
    for (int i = 0; i < 10; ++i)
        app.processEvents();
    // Composes the panel's frame directly, before the window is grabbed and before FrameBitmap is
    // read for the enlarged picture.
    panel->ComposeFrame();
    const QImage shot = window.grab().toImage();
    // Qt takes the image format from the file name's suffix, so a name without a known one fails
    // here just as an unwritable path does.
    if (!shot.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    // The small panel alone, six times larger, pixel for pixel: the instruments' details.
    if (argc == 3) {
        const QImage& frame = panel->FrameBitmap();
        // Fast transformation takes the nearest pixel without smoothing, so each pixel becomes a 6
        // x 6 block: the 288 x 80 pixels of 18 x 5 cells give 1728 x 480.
        const QImage zoomed = frame.scaled(frame.size() * 6, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (!zoomed.save(QString::fromLocal8Bit(argv[2]))) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
    }
    return 0;
}
