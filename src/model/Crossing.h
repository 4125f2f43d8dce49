#pragma once

#include <cstdint>
#include <vector>

#include "Logic.h"
#include "core/DateTime.h"

// TCrossingFlags
constexpr uint32_t crClosedByOfficer = 0x1;
constexpr uint32_t crClosedByKeeper = 0x2;
constexpr uint32_t crClosed = 0x4;
constexpr uint32_t crBarrierOn = 0x8;
constexpr uint32_t crButtonHeld = 0x10;
constexpr uint32_t crManualClosure = 0x20;
constexpr uint32_t crLampBlinking = 0x40;
constexpr uint32_t crLampLit = 0x80;

// A level crossing over one or more panel sections, with three approach marks per section.
// The four lists always have the same length, so they are reached only through the accessors,
// which check the position: out of range reads -1 (section) or false (mark) and writes nothing.
class TCrossing : public TECObject {
public:
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;
    std::string GetTypeName(bool pairForm) const override;
    // Closes the crossing on the first step whose game time is later than the armed moment.
    void Step() override;

    // A movement is announced over a section (by its route's direction, or from an approach
    // track): marks it, arms the closing and ends a manual closure.
    void ApproachNotified(int16_t sectionId, bool fromTrack);
    void ApproachCleared(int16_t sectionId, bool fromTrack);
    void ArmActivation();
    // Opens when no mark, no closure and no occupied section holds the crossing.
    void TryOpen();
    void Close(uint32_t flag);
    void ClearKeeperClosure(bool keep);
    void ReleaseManualClosure();
    void BarrierOn();
    void BarrierOff() { ExcludeFlags(crBarrierOn); }
    int ApproachCount() const;
    bool AnySectionOccupied() const;
    // Position of the section in the list (the last of duplicates), -1 when absent.
    int16_t IndexOfSection(int16_t sectionId) const;

    int16_t GetSection(int position) const;
    void SetSection(int position, int16_t sectionId);
    int16_t GetSectionCount() const { return static_cast<int16_t>(Sections.size()); }
    // Resizes all four lists; new marks are clear.
    void SetSectionCount(int count);

    bool GetApproach1(int position) const { return Mark(Approach1, position); }
    void SetApproach1(int position, bool mark) { SetMark(Approach1, position, mark); }
    bool GetApproach2(int position) const { return Mark(Approach2, position); }
    void SetApproach2(int position, bool mark) { SetMark(Approach2, position, mark); }
    bool GetApproachFromTrack(int position) const { return Mark(ApproachFromTrack, position); }
    void SetApproachFromTrack(int position, bool mark) { SetMark(ApproachFromTrack, position, mark); }

    void LoadSections(const TXmlNode& node);
    void SaveSections(TXmlNode& node) const;

private:
    bool InRange(int position) const { return position >= 0 && static_cast<size_t>(position) < Sections.size(); }
    bool Mark(const std::vector<bool>& list, int position) const { return InRange(position) && list[static_cast<size_t>(position)]; }
    void SetMark(std::vector<bool>& list, int position, bool mark)
    {
        if (InRange(position))
            list[static_cast<size_t>(position)] = mark;
    }

    std::vector<int16_t> Sections;         // panel section indexes
    std::vector<bool> Approach1;           // odd movement announced over the section
    std::vector<bool> Approach2;           // even movement announced over the section
    std::vector<bool> ApproachFromTrack;   // movement on an approach track announced

public:
    TDateTime ActivationDateTime = 0;      // moment the crossing closes, 0 when none is pending
    double ActivationInterval = 0;         // seconds from arming to closing
};
