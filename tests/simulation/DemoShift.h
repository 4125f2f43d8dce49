#pragma once

// The bundled demo station: its text, and a running shift worked through the panel's buttons.

#include <memory>
#include <sstream>
#include <string>

#include "core/DateTime.h"
#include "simulation/GameUnit.h"
#include "xml/XmlText.h"

namespace demotest {

inline const std::string& DemoText()
{
    static const std::string text = hv::ReadWholeFile(std::string(HOLVASTRIN_SOURCE_DIR) + "/scenarios/demo.xml");
    return text;
}

// The trainee's side of the panel: a running shift, presses on cells, a clock moved by hand.
class TShift {
public:
    TShift() : Game(TGame::FromDocument(*hv::ParseXmlText(DemoText())))
    {
        Game->SetClockSource([this] { return Now; });
        Game->SetRunning(true);
    }

    TPult& Panel() const { return Game->Pult(); }

    void Run(double seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
            Now += hv::SecondsToDays(0.1);
            Game->Tick();
        }
    }

    // The cell of a signal's train (Algorithm 2) or shunting (Algorithm 1) button.
    const TPultCell* Button(int signal, uint32_t kind) const
    {
        const int algorithm = kind == rfTrain ? 2 : 1;
        for (int c = 0; c < Panel().GetWidth(); ++c)
            for (int r = 0; r < Panel().GetHeight(); ++r)
                if (const TPultCell* cell = Panel().GetCell(c, r))
                    if (cell->Algorithm == algorithm && cell->Signal1 == signal)
                        return cell;
        return nullptr;
    }

    // Presses the buttons of a route's descriptor in order.
    bool Type(const TSignal& start, const TRoute& route)
    {
        const uint32_t kind = route.HasAnyFlag(rfTrain) ? rfTrain : rfShunting;
        std::istringstream words(route.Descriptor);
        std::string word;
        while (words >> word) {
            const TPultCell* cell = nullptr;
            for (int j = 0; j < Panel().GetSignalCount() && !cell; ++j)
                if (Panel().GetSignal(j)->EC == start.EC && Panel().GetSignal(j)->GetButtonName(kind) == word)
                    cell = Button(j, kind);
            if (!cell)
                return false;
            Panel().CellMouseDown(cell->X, cell->Y, 8);
            Panel().CellMouseUp(cell->X, cell->Y);
        }
        return true;
    }

    TSignal* SignalNamed(const std::string& name) const
    {
        for (int i = 0; i < Panel().GetSignalCount(); ++i)
            if (Panel().GetSignal(i)->Name == name)
                return Panel().GetSignal(i);
        return nullptr;
    }

    TRegion* RegionOf(const TSection& section) const
    {
        const TEC* post = Panel().GetEC(section.EC);
        return post ? post->GetRegion(section.Region) : nullptr;
    }

    TDateTime Now = 2.0;
    std::unique_ptr<TGame> Game;
};

}  // namespace demotest
