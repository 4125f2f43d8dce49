#pragma once

#include <memory>

#include "model/Section.h"
#include "simulation/GameUnit.h"

namespace gametest {

// Three panel sections; the middle one has no subsection in the track layout and so fails its
// check with "Нет субсекций в путевой модели". The two subsections have no nodes.
inline void AddThreeSectionsSecondFailing(TGame& game)
{
    TPult& pult = game.Pult();
    pult.SetSectionCount(3);
    for (int i = 0; i < 3; ++i) {
        auto section = std::make_unique<TSection>();
        section->ID = static_cast<int16_t>(i);
        pult.SetSection(i, std::move(section));
    }
    TTrackLayout& layout = game.TrackLayout();
    layout.SetSubSectionCount(2);
    const int16_t owners[] = {0, 2};
    for (int i = 0; i < 2; ++i) {
        auto sub = std::make_unique<TSubSection>();
        sub->ID = static_cast<int16_t>(i);
        sub->Section = owners[i];
        layout.SetSubSection(i, std::move(sub));
    }
}

}  // namespace gametest
