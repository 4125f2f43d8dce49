#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Logic.h"

// Owned lists of the layout and the timetable: read by position whatever the children's names,
// checked on every access, never holding an empty slot.
namespace hv {

// The list is built aside, so a child that cannot be read leaves the owner's list as it was.
template <class T>
std::vector<std::unique_ptr<T>> ReadOwnedList(const TXmlNode& listNode)
{
    std::vector<std::unique_ptr<T>> list;
    const std::vector<TXmlNode*> children = listNode.ChildElements();
    list.reserve(children.size());
    for (const TXmlNode* child : children) {
        auto item = std::make_unique<T>();
        item->LoadFromXml(*child);
        list.push_back(std::move(item));
    }
    return list;
}

template <class T>
void WriteOwnedList(TXmlNode& listNode, std::string_view itemName, const std::vector<std::unique_ptr<T>>& list)
{
    for (const auto& item : list)
        item->SaveToXml(*listNode.NodeNew(itemName));
}

// -1 or out of range gives nullptr.
template <class T>
T* OwnedListItem(const std::vector<std::unique_ptr<T>>& list, int index)
{
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)].get() : nullptr;
}

template <class T>
int OwnedListCount(const std::vector<std::unique_ptr<T>>& list)
{
    return static_cast<int>(list.size());
}

// New slots get fresh objects; a negative count empties the list.
template <class T>
void ResizeOwnedList(std::vector<std::unique_ptr<T>>& list, int count)
{
    const size_t size = count > 0 ? static_cast<size_t>(count) : 0;
    const size_t old = list.size();
    list.resize(size);
    for (size_t i = old; i < size; ++i)
        list[i] = std::make_unique<T>();
}

// A null item or an index outside the list changes nothing.
template <class T>
void StoreOwnedListItem(std::vector<std::unique_ptr<T>>& list, int index, std::unique_ptr<T> item)
{
    if (item && index >= 0 && static_cast<size_t>(index) < list.size())
        list[static_cast<size_t>(index)] = std::move(item);
}

}  // namespace hv

// The station's tracks as a graph: nodes joined by sub-sections. Apart from the points position
// kept in a switch node's flags, the running simulation only reads it; every other value is
// carried from the document and written back as it came.

// Bits of a node's Flags: where the points of the node's switch physically lie. Neither bit set
// means the points are between positions.
constexpr uint32_t nfPointsPlus = 0x1;
constexpr uint32_t nfPointsMinus = 0x2;

class TTrackLayout;

// A stretch of track between two nodes, belonging to one panel section.
class TSubSection : public TFlaggedObject {
public:
    // The layout that holds the sub-section, set by it; nullptr for one made alone.
    const TTrackLayout* Layout = nullptr;

    bool Validate(std::string& message) const override;
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;

    int16_t Section = -1;
    int16_t Platform = -1;
    int16_t SpeedIndex = 0;
    int16_t TrackNode1 = -1;
    int16_t TrackNode2 = -1;
    double Length = 0;
    double Coordinate1 = 0;
    double Coordinate2 = 0;
    double Profile = 0;
    int16_t Radius = 0;
};

// A point of the track, measured from the station axis; a switch node holds the points.
class TtrackNode : public TFlaggedObject {
public:
    // The layout that holds the node, set by it; nullptr for one made alone.
    const TTrackLayout* Layout = nullptr;

    bool Validate(std::string& message) const override;
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;

    bool HasSubSection(int16_t id) const { return id == SubSection1 || id == SubSection2 || id == SubSection3; }

    double X = 0;
    double Y = 0;
    int32_t Switch = -1;
    int32_t SubSection1 = -1;
    int32_t SubSection2 = -1;
    int32_t SubSection3 = -1;   // only a switch node joins three
    int32_t Intersection = -1;
};

class TGameContext;

class TTrackLayout : public TFlaggedObject {
public:
    // A layout of no game, or the one of a game: it becomes that game's layout until destroyed.
    TTrackLayout();
    explicit TTrackLayout(TGameContext& game);
    ~TTrackLayout() override;
    TTrackLayout(const TTrackLayout&) = delete;
    TTrackLayout& operator=(const TTrackLayout&) = delete;

    // The panel of the layout's game; nullptr without a game or a panel.
    TPult* GetGamePult() const;

    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;

    // -1 or out of range gives nullptr, which every caller treats as "none".
    TSubSection* GetSubSection(int index) const;
    int GetSubSectionCount() const { return hv::OwnedListCount(SubSections); }
    TtrackNode* GetTrackNode(int index) const;
    int GetTrackNodeCount() const { return hv::OwnedListCount(TrackNodes); }

    // A count grows the list with fresh objects, so no slot is ever empty; a null item or an
    // index outside the list is ignored.
    void SetSubSection(int index, std::unique_ptr<TSubSection> item);
    void SetSubSectionCount(int count);
    void SetTrackNode(int index, std::unique_ptr<TtrackNode> item);
    void SetTrackNodeCount(int count);

    void LoadSubSections(const TXmlNode& node);
    void LoadTrackNodes(const TXmlNode& node);
    void SaveSubSections(TXmlNode& node) const;
    void SaveTrackNodes(TXmlNode& node) const;

private:
    // Links every item to this layout after a list changed.
    void AdoptItems();

    TGameContext* Game = nullptr;
    std::vector<std::unique_ptr<TSubSection>> SubSections;
    std::vector<std::unique_ptr<TtrackNode>> TrackNodes;
};
