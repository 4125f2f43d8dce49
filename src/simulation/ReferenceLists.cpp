/*
 * Collects the rows of the reference lists by walking the panel's signals, switches, sections and
 * cells. Object names and seal rows are sorted with ListBoxLess, but route names keep the signal's
 * own order, because RouteTableRoute takes a row back as a route index. The signal's name links
 * the two route functions, which both look it up with FindSignal.
 */
#include "ReferenceLists.h"

#include <algorithm>
#include <set>

#include "core/Cp1251.h"
#include "model/PultUnit.h"

namespace hv {

namespace {

// The sort key of one character: its lower-case form, doubled so that "ё" can sit between "е"
// and "ж".
uint32_t SortKey(char32_t ch)
{
    if (ch >= U'A' && ch <= U'Z')
        ch += U'a' - U'A';
    else if (ch >= U'\u0410' && ch <= U'\u042F')
        ch += 0x20;
    else if (ch == U'\u0401')
        ch = U'\u0451';
    // By code "ё" (0x451) would come after "я" (0x44F). Its key is 2 * 0x435 + 1 = 0x86B, between
    // "е" at 0x86A and "ж" at 0x86C.
    if (ch == U'\u0451')
        return 2 * static_cast<uint32_t>(U'\u0435') + 1;
    return 2 * static_cast<uint32_t>(ch);
}

bool IsStationPost(const TPult& pult, int16_t post)
{
    const TEC* ec = pult.GetEC(post);
    return ec && ec->ECType == etStation;
}

}  // namespace

bool ListBoxLess(std::string_view a, std::string_view b)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        // DecodeUtf8 moves the index past the character it reads, which is what carries the loop
        // forward.
        const uint32_t ka = SortKey(DecodeUtf8(a, i));
        const uint32_t kb = SortKey(DecodeUtf8(b, j));
        if (ka != kb)
            return ka < kb;
    }
    // One text ran out with all keys equal so far: the shorter goes first, so a is less only if b
    // has characters left.
    if (i < a.size() || j < b.size())
        return j < b.size();
    // Equal texts give false here, as the sort requires of its comparison.
    return a < b;
}

void SortListBoxRows(std::vector<std::string>& rows) { std::stable_sort(rows.begin(), rows.end(), ListBoxLess); }

std::vector<std::string> DevicesObjectNames(const TPult& pult, int kind)
{
    std::vector<std::string> names;
    switch (kind) {
    case dkSignals:
        for (int i = 0; i < pult.GetSignalCount(); ++i)
            if (const TSignal* signal = pult.GetSignal(i); signal && IsStationPost(pult, signal->EC) && !signal->Matrix.empty())
                names.push_back(signal->Name);
        break;
    case dkSwitches:
        for (int i = 0; i < pult.GetSwitchCount(); ++i)
            if (const TSwitch* sw = pult.GetSwitch(i))
                names.push_back(sw->Name);
        break;
    case dkSections:
        for (int i = 0; i < pult.GetSectionCount(); ++i)
            if (const TSection* section = pult.GetSection(i); section && !section->HasAnyFlag(sfNotListed))
                names.push_back(section->Name);
        break;
    default:
        break;
    }
    SortListBoxRows(names);
    return names;
}

std::vector<std::string> RouteTableSignalNames(const TPult& pult)
{
    std::vector<std::string> names;
    for (int i = 0; i < pult.GetSignalCount(); ++i)
        if (const TSignal* signal = pult.GetSignal(i); signal && IsStationPost(pult, signal->EC) && signal->GetRouteCount() > 0)
            names.push_back(signal->Name);
    SortListBoxRows(names);
    return names;
}

std::vector<std::string> RouteTableRouteNames(const TPult& pult, std::string_view signalName)
{
    std::vector<std::string> names;
    if (const TSignal* signal = pult.FindSignal(signalName))
        for (int i = 0; i < signal->GetRouteCount(); ++i) {
            const TRoute* route = signal->GetRoute(i);
            // A missing route still takes a row, so that the rows after it keep matching their
            // route indexes.
            names.push_back(route ? route->Name : std::string());
        }
    return names;
}

const TRoute* RouteTableRoute(const TPult& pult, std::string_view signalName, int row)
{
    const TSignal* signal = pult.FindSignal(signalName);
    return signal ? signal->GetRoute(row) : nullptr;
}

TSealRegister ReadSealRegister(const TPult& pult)
{
    TSealRegister seals;
    // Rows that differ in letter case only are distinct buttons (train and shunting buttons are
    // told apart so); only a row held exactly is held once.
    std::set<std::string> rows;
    // The walking order does not show in the result, since the rows are gathered in a set and
    // sorted afterwards.
    for (int col = 0; col < pult.GetWidth(); ++col)
        for (int row = 0; row < pult.GetHeight(); ++row) {
            const TPultCell* cell = pult.GetCell(col, row);
            if (!cell || !cell->IsRegisterCap())
                continue;
            std::string text = cell->GetHint();
            std::replace(text.begin(), text.end(), '\r', '\t');
            rows.insert(text + '\t' + cell->GetSealText());
            // Counted per cell, outside the set: two capped cells with the same text give one row
            // but add 2 to the total.
            ++seals.Total;
            if (cell->GetLayerFrame(3) == spSealed)
                ++seals.Sealed;
        }
    seals.Rows.assign(rows.begin(), rows.end());
    SortListBoxRows(seals.Rows);
    return seals;
}

std::string SealRowText(int index, std::string_view row) { return std::to_string(index + 1) + '\t' + std::string(row); }

int NextSealTabStop(int x)
{
    // The stop must lie strictly right of x, so 40 gives 320, not 40.
    for (const int stop : SealTabStops)
        if (stop > x)
            return stop;
    // From here x is at least 616, so the division rounds down. The step is 616 - 320 = 296: x =
    // 616 gives 912, and x = 1000 gives 616 + (384 / 296 + 1) * 296 = 1208.
    const int step = SealTabStops[2] - SealTabStops[1];
    return SealTabStops[2] + ((x - SealTabStops[2]) / step + 1) * step;
}

}  // namespace hv
