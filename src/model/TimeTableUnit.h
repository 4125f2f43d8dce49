#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Logic.h"

// The stations of the train graph with their yards and the yards' tracks. A panel section names
// its place here by three indexes; only its information lines read the tree.

class TTrackLine : public TFlaggedObject {
public:
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;

    std::string Caption;
    bool MainTrack = false;
    double Length = 0;
};

class TYard : public TFlaggedObject {
public:
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;

    // -1 or out of range gives nullptr.
    TTrackLine* GetTrackLine(int index) const;
    int GetTrackLineCount() const;
    // A count grows the list with fresh objects; a null item or an index outside is ignored.
    void SetTrackLine(int index, std::unique_ptr<TTrackLine> item);
    void SetTrackLineCount(int count);

    void LoadTrackLines(const TXmlNode& node);
    void SaveTrackLines(TXmlNode& node) const;

    std::string Caption;

private:
    std::vector<std::unique_ptr<TTrackLine>> TrackLines;
};

class TStation : public TFlaggedObject {
public:
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;

    TYard* GetYard(int index) const;
    int GetYardCount() const;
    void SetYard(int index, std::unique_ptr<TYard> item);
    void SetYardCount(int count);

    void LoadYards(const TXmlNode& node);
    void SaveYards(TXmlNode& node) const;

    std::string Caption;
    int16_t Worker = 0;

private:
    std::vector<std::unique_ptr<TYard>> Yards;
};

class TGameContext;

// Not a model object: no identifier, no flags, no checks.
class TTimeTable {
public:
    // A timetable of no game, or the one of a game: it becomes that game's timetable until
    // destroyed.
    TTimeTable();
    explicit TTimeTable(TGameContext& game);
    ~TTimeTable();
    TTimeTable(const TTimeTable&) = delete;
    TTimeTable& operator=(const TTimeTable&) = delete;

    // The game's "TimeTable" element, which holds only "Stations".
    void LoadFromXml(const TXmlNode& node);
    void SaveToXml(TXmlNode& node) const;

    TStation* GetStation(int index) const;
    int GetStationCount() const;
    void SetStation(int index, std::unique_ptr<TStation> item);
    void SetStationCount(int count);

    void LoadStations(const TXmlNode& node);
    void SaveStations(TXmlNode& node) const;

    // The track line at a section's three indexes; nullptr unless all three designate entries.
    const TTrackLine* FindTrackLine(int station, int yard, int trackLine) const;
    // The closing information line of a section shown on the train graph; empty when the
    // station index is negative or the three indexes do not designate a track line.
    std::string GetTrainGraphLine(int station, int yard, int trackLine) const;

private:
    TGameContext* Game = nullptr;
    std::vector<std::unique_ptr<TStation>> Stations;
};
