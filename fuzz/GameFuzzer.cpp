// Feeds arbitrary text XML to the game's loader, then works the panel it built: every cell is
// pressed, released and right-pressed while the clock runs, and the game is saved. A hostile
// scenario may be refused with ELoadError; anything else it does must neither crash nor read
// outside a list.
#include <cstdint>
#include <string_view>

#include "core/Errors.h"
#include "model/PultUnit.h"
#include "simulation/GameUnit.h"
#include "xml/XmlText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<TNativeXml> doc;
    std::unique_ptr<TGame> game;
    try {
        doc = hv::ParseXmlText(std::string_view(reinterpret_cast<const char*>(data), size));
        game = TGame::FromDocument(*doc);
    } catch (const ELoadError&) {
        return 0;
    }
    TDateTime now = 0;
    game->SetClockSource([&now] { return now; });
    game->SeedRandom(1);
    game->SetRunning(true);
    auto tick = [&] {
        now += 0.1 / 86400.0;
        game->Tick();
    };
    TPult& pult = game->Pult();
    // Bounded work per input: a huge grid is only partly pressed.
    int presses = 0;
    for (int col = 0; col < pult.GetWidth() && presses < 400; ++col)
        for (int row = 0; row < pult.GetHeight() && presses < 400; ++row) {
            if (!pult.GetCell(col, row))
                continue;
            ++presses;
            pult.CellMouseDown(col, row, (col + row) % 16);
            tick();
            pult.CellMouseUp(col, row);
            pult.CellRightClick(col, row);
        }
    for (int i = 0; i < 30; ++i)
        tick();
    const std::string text = hv::ToXmlText(*game->ToDocument());
    if (text.empty())
        __builtin_trap();
    return 0;
}
