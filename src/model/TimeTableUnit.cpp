/*
 * Builds, saves and searches the train graph's tree, in which stations own yards and yards own
 * track lines. Loading goes from the top down, each level reading the list of the level below, and
 * saving walks the same path. A search takes one index per level and stops at the first level that
 * has no such entry. A timetable made for a game is also entered in that game's list of timetables
 * from construction to destruction.
 */
#include "TimeTableUnit.h"

#include "GameContext.h"
#include "TrackLayoutUnit.h"

// ---- track line ----

void TTrackLine::LoadFromXml(const TXmlNode& node)
{
    // The real is the read that can fail; take it first so a bad one changes nothing.
    const double length = node.ReadAttributeFloat("Length", 0);
    TFlaggedObject::LoadFromXml(node);
    Caption = node.ReadAttributeString("Caption");
    MainTrack = node.ReadAttributeBool("MainTrack", false);
    Length = length;
}

void TTrackLine::SaveToXml(TXmlNode& node) const
{
    TFlaggedObject::SaveToXml(node);
    node.WriteAttributeString("Caption", Caption);
    node.WriteAttributeBool("MainTrack", MainTrack);
    node.WriteAttributeFloat("Length", Length);
}

// ---- yard ----

void TYard::LoadFromXml(const TXmlNode& node)
{
    // The list is built in a local before any member is touched, so an exception while a track
    // line is read leaves the yard as it was.
    auto trackLines = hv::ReadOwnedList<TTrackLine>(node.RequiredNode("TrackLines"));
    TFlaggedObject::LoadFromXml(node);
    Caption = node.ReadAttributeString("Caption");
    TrackLines = std::move(trackLines);
}

void TYard::SaveToXml(TXmlNode& node) const
{
    TFlaggedObject::SaveToXml(node);
    node.WriteAttributeString("Caption", Caption);
    // The element is created even for a yard with no track lines, because LoadFromXml asks for it
    // as a required node.
    SaveTrackLines(*node.NodeNew("TrackLines"));
}

TTrackLine* TYard::GetTrackLine(int index) const { return hv::OwnedListItem(TrackLines, index); }
int TYard::GetTrackLineCount() const { return hv::OwnedListCount(TrackLines); }
void TYard::SetTrackLine(int index, std::unique_ptr<TTrackLine> item)
{
    hv::StoreOwnedListItem(TrackLines, index, std::move(item));
}
void TYard::SetTrackLineCount(int count) { hv::ResizeOwnedList(TrackLines, count); }
void TYard::LoadTrackLines(const TXmlNode& node) { TrackLines = hv::ReadOwnedList<TTrackLine>(node); }
void TYard::SaveTrackLines(TXmlNode& node) const { hv::WriteOwnedList(node, "TrackLine", TrackLines); }

// ---- station ----

void TStation::LoadFromXml(const TXmlNode& node)
{
    // An exception from any yard or track line below leaves here before the station changes, and
    // the yards already read are freed with the local.
    auto yards = hv::ReadOwnedList<TYard>(node.RequiredNode("Yards"));
    TFlaggedObject::LoadFromXml(node);
    Caption = node.ReadAttributeString("Caption");
    Worker = hv::ReadInt16(node, "Worker", 0);
    Yards = std::move(yards);
}

void TStation::SaveToXml(TXmlNode& node) const
{
    TFlaggedObject::SaveToXml(node);
    node.WriteAttributeString("Caption", Caption);
    node.WriteAttributeInteger("Worker", Worker);
    SaveYards(*node.NodeNew("Yards"));
}

TYard* TStation::GetYard(int index) const { return hv::OwnedListItem(Yards, index); }
int TStation::GetYardCount() const { return hv::OwnedListCount(Yards); }
void TStation::SetYard(int index, std::unique_ptr<TYard> item) { hv::StoreOwnedListItem(Yards, index, std::move(item)); }
void TStation::SetYardCount(int count) { hv::ResizeOwnedList(Yards, count); }
void TStation::LoadYards(const TXmlNode& node) { Yards = hv::ReadOwnedList<TYard>(node); }
void TStation::SaveYards(TXmlNode& node) const { hv::WriteOwnedList(node, "Yard", Yards); }

// ---- timetable ----

TTimeTable::TTimeTable() = default;

// Only a pointer to the game is kept and the destructor calls back through it, so the game must
// outlive the timetable.
TTimeTable::TTimeTable(TGameContext& game) : Game(&game) { Game->TimeTables.Enter(this); }

TTimeTable::~TTimeTable()
{
    if (Game)
        Game->TimeTables.Leave(this);
}

void TTimeTable::LoadFromXml(const TXmlNode& node) { LoadStations(node.RequiredNode("Stations")); }

void TTimeTable::SaveToXml(TXmlNode& node) const { SaveStations(*node.NodeNew("Stations")); }

TStation* TTimeTable::GetStation(int index) const { return hv::OwnedListItem(Stations, index); }
int TTimeTable::GetStationCount() const { return hv::OwnedListCount(Stations); }
void TTimeTable::SetStation(int index, std::unique_ptr<TStation> item)
{
    hv::StoreOwnedListItem(Stations, index, std::move(item));
}
void TTimeTable::SetStationCount(int count) { hv::ResizeOwnedList(Stations, count); }
// The right side is finished before the old list goes, so a read that throws keeps the old
// stations. After success, pointers handed out earlier by GetStation or FindTrackLine are
// dangling.
void TTimeTable::LoadStations(const TXmlNode& node) { Stations = hv::ReadOwnedList<TStation>(node); }
void TTimeTable::SaveStations(TXmlNode& node) const { hv::WriteOwnedList(node, "Station", Stations); }

const TTrackLine* TTimeTable::FindTrackLine(int station, int yard, int trackLine) const
{
    // Each step passes a null on: for indexes 2, -1, 0 station 2 may exist, but yard -1 gives
    // nullptr and so does the whole call.
    const TStation* s = GetStation(station);
    const TYard* y = s ? s->GetYard(yard) : nullptr;
    return y ? y->GetTrackLine(trackLine) : nullptr;
}

std::string TTimeTable::GetTrainGraphLine(int station, int yard, int trackLine) const
{
    const TTrackLine* line = FindTrackLine(station, yard, trackLine);
    if (!line)
        return {};
    // The station and yard are used without a check because a found line proves that the same
    // indexes lead to both. Captions "1", "A" and "B" give "как 1 путь парка A станции B."
    return "Отображается на графике движения, как " + line->Caption + " путь парка " +
           GetStation(station)->GetYard(yard)->Caption + " станции " + GetStation(station)->Caption + ".";
}
