#pragma once

#include <cstdint>
#include <vector>

#include "Logic.h"

// A workplace outside the post (the wagon maintenance point) whose tracks the duty officer puts
// under protection on its operator's request. The game owns the list of them.
class TServicePoint : public TFlaggedObject {
public:
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;

    // The panel section at a position of Sections; -1 (none) for a position outside the list.
    int16_t GetSection(int position) const;
    int GetSectionCount() const { return static_cast<int>(Sections.size()); }
    // A position outside the list is ignored; a negative count empties it.
    void SetSection(int position, int16_t value);
    void SetSectionCount(int count);

    // Appends one line per entry of Sections, in order, so that row i of a list filled from it is
    // GetSection(i). An entry that names no panel section gives an empty line, which keeps the
    // rows in step.
    void FillSectionNames(TStringList& strings) const;

    uint8_t ServicePointType = 0;
    std::vector<int16_t> Sections;
};
