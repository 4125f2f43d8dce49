/*
 * Checks two models read from XML: service points, which hold an ordered list of panel section
 * numbers, and the timetable, a tree of stations, yards and track lines. Section numbers become
 * names only through a panel, so those tests load a panel first and attach it to the point.
 * Timetable tests load a tree, walk it through accessors that answer null outside the lists, and
 * save it again for comparison. For both models a load that throws must leave the object with its
 * former contents. The last test follows the reference a game context keeps to its timetable.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "core/Errors.h"
#include "model/GameContext.h"
#include "model/PultUnit.h"
#include "model/ServicePointsUnit.h"
#include "model/TimeTableUnit.h"
#include "xml/XmlText.h"

#include "XmlFixture.h"

namespace {

}  // namespace

// ---- service points ----

TEST(ServicePoint, WritesBackWhatItRead)
{
    constexpr std::string_view text = R"(
      <ServicePoint Flags="$C0000004" ID="3" ServicePointType="2">
        <Sections><Section ID="4"/><Section ID="2"/><Section ID="-1"/></Sections>
      </ServicePoint>)";
    TServicePoint point;
    LoadText(point, text);
    // The two top bits are set, so the value fits only an unsigned 32-bit field and must not be
    // clipped or sign-changed on the way.
    EXPECT_EQ(point.Flags, 0xC0000004u);
    EXPECT_EQ(point.ID, 3);
    EXPECT_EQ(point.ServicePointType, 2);
    ASSERT_EQ(point.GetSectionCount(), 3);
    EXPECT_EQ(point.GetSection(0), 4);
    EXPECT_EQ(point.GetSection(1), 2);
    // An entry of -1 is kept in its place rather than dropped, because positions in this list
    // carry meaning.
    EXPECT_EQ(point.GetSection(2), -1);
    EXPECT_EQ(Saved(point, "ServicePoint"), Canonical(text));
}

TEST(ServicePoint, ReadsSectionsByPositionWithTheirDefaults)
{
    TServicePoint point;
    LoadText(point, R"(<ServicePoint ServicePointType="300">
        <Sections><Section/><Other ID="7"/><Section ID="x"/><Section ID="65539"/></Sections>
      </ServicePoint>)");
    EXPECT_EQ(point.ID, -1);
    // The type keeps the low byte only: 300 - 256 = 44.
    EXPECT_EQ(point.ServicePointType, 300 - 256);
    // The element called Other counts as an entry too: children are taken by position and their
    // names are not looked at.
    ASSERT_EQ(point.GetSectionCount(), 4);
    EXPECT_EQ(point.GetSection(0), 0);   // a section without "ID" stands for panel section 0
    EXPECT_EQ(point.GetSection(1), 7);
    // An unreadable number gives 0, the same as a missing ID, and not the -1 used for the point's
    // own ID.
    EXPECT_EQ(point.GetSection(2), 0);
    // Section numbers are cut to 16 bits: 65539 - 65536 = 3.
    EXPECT_EQ(point.GetSection(3), 3);
}

TEST(ServicePoint, WithoutItsSectionsListTheDocumentIsRefused)
{
    TServicePoint point;
    // A good load comes first, so that there are earlier values which the refused one could spoil.
    LoadText(point, R"(<ServicePoint ID="1" ServicePointType="5"><Sections><Section ID="9"/></Sections></ServicePoint>)");
    EXPECT_THROW(LoadText(point, R"(<ServicePoint ID="2" ServicePointType="6"/>)"), ELoadError);
    // The refused document had readable values 2 and 6 ahead of the missing list. Seeing 1 and 5
    // shows that nothing is stored before the whole element has proved readable.
    EXPECT_EQ(point.ID, 1);
    EXPECT_EQ(point.ServicePointType, 5);
    EXPECT_EQ(point.GetSectionCount(), 1);
}

TEST(ServicePoint, PositionsOutsideTheListAreNone)
{
    TServicePoint point;
    point.SetSectionCount(2);
    point.SetSection(0, 12);
    point.SetSection(2, 5);    // outside: ignored
    point.SetSection(-1, 5);
    EXPECT_EQ(point.GetSection(0), 12);
    // The second slot still has the 0 it was created with, so neither of the two writes outside
    // the list landed in it.
    EXPECT_EQ(point.GetSection(1), 0);
    // Position 2 is the first one past the end, and the two extremes guard against overflow in the
    // range check. The answer is -1 because 0 is a real section number.
    for (const int position : {-1, 2, INT_MAX, INT_MIN})
        EXPECT_EQ(point.GetSection(position), -1) << position;
    // A negative count empties the list instead of failing.
    point.SetSectionCount(-3);
    EXPECT_EQ(point.GetSectionCount(), 0);
}

namespace {

// Names run one ahead of the numbers, so section 4 is 5П. A mix-up between number and name shows
// at once.
constexpr std::string_view NamedSectionsPult = R"(
<Pult Width="1" Height="1">
  <Cells/>
  <Sections>
    <Section ID="0" Name="1П"/><Section ID="1" Name="2П"/><Section ID="2" Name="3П"/>
    <Section ID="3" Name="4П"/><Section ID="4" Name="5П"/>
  </Sections>
  <Signals/><Switches/><ECs/><Crossings/><Joints/><Labels/><Banners/><Diesel/><Clock/>
</Pult>)";

}  // namespace

TEST(ServicePoint, OffersItsSectionNamesInListOrder)
{
    TGameContext game;
    TPult pult{game};
    LoadText(pult, NamedSectionsPult);
    ASSERT_EQ(pult.GetSectionCount(), 5);
    TServicePoint point;
    // The point looks its names up in the panel it is given here; its own XML has only numbers.
    point.SetPult(&pult);
    LoadText(point, R"(<ServicePoint><Sections><Section ID="4"/><Section ID="2"/></Sections></ServicePoint>)");

    TStringList rows = {"kept"};   // appended to, never cleared
    point.FillSectionNames(rows);
    // Section 4 gives 5П and section 2 gives 3П: the order of the point's list, not that of the
    // panel.
    ASSERT_EQ(rows, (TStringList{"kept", "5П", "3П"}));
    // The second offered row is the track that gets protected.
    EXPECT_EQ(point.GetSection(1), 2);
    EXPECT_EQ(pult.GetSection(point.GetSection(1))->Name, "3П");
}

TEST(ServicePoint, SectionThatDoesNotExistKeepsItsRowEmpty)
{
    TGameContext game;
    TPult pult{game};
    LoadText(pult, NamedSectionsPult);
    TServicePoint point;
    point.SetPult(&pult);
    // Only the last number exists. The panel has sections 0 to 4, so 9 is past the end and -1 is
    // before the start.
    LoadText(point, R"(<ServicePoint><Sections>
        <Section ID="9"/><Section ID="-1"/><Section ID="1"/>
      </Sections></ServicePoint>)");
    TStringList rows;
    point.FillSectionNames(rows);
    // Row i must stay section i, so the missing ones give empty rows rather than none.
    EXPECT_EQ(rows, (TStringList{"", "", "2П"}));
}

TEST(ServicePoint, WithoutSectionsOrPanelTheListStaysInStep)
{
    TServicePoint empty;
    LoadText(empty, "<ServicePoint><Sections/></ServicePoint>");
    TStringList rows;
    empty.FillSectionNames(rows);
    EXPECT_TRUE(rows.empty());

    // A precondition: no panel may be left over from another test, or the sections below could
    // find names.
    ASSERT_EQ(Pult(), nullptr);
    TServicePoint point;
    LoadText(point, R"(<ServicePoint><Sections><Section ID="0"/><Section ID="1"/></Sections></ServicePoint>)");
    // The list is appended to and is reused from above, so the exact comparison relies on the
    // first call having left it empty.
    point.FillSectionNames(rows);
    EXPECT_EQ(rows, (TStringList{"", ""}));
}

// ---- timetable ----

namespace {

// Has an empty list at two levels, a yard without track lines and a station without yards, besides
// a negative Worker, both values of MainTrack and a flag word with its top bit set.
constexpr std::string_view FullTimeTable = R"(
<TimeTable>
  <Stations>
    <Station Flags="$00000000" ID="0" Caption="Северная" Worker="3">
      <Yards>
        <Yard Flags="$00000001" ID="0" Caption="Главный">
          <TrackLines>
            <TrackLine Flags="$00000000" ID="0" Caption="I" MainTrack="true" Length="850.5"/>
            <TrackLine Flags="$80000000" ID="1" Caption="3" MainTrack="false" Length="0"/>
          </TrackLines>
        </Yard>
        <Yard Flags="$00000000" ID="1" Caption="Сортировочный"><TrackLines/></Yard>
      </Yards>
    </Station>
    <Station Flags="$00000000" ID="1" Caption="Южная" Worker="-2"><Yards/></Station>
  </Stations>
</TimeTable>)";

}  // namespace

TEST(TimeTable, WritesBackTheWholeTree)
{
    TTimeTable table;
    LoadText(table, FullTimeTable);
    // The counts are asserted before the accessors are dereferenced, as these answer null for a
    // position outside the list.
    ASSERT_EQ(table.GetStationCount(), 2);
    const TStation& north = *table.GetStation(0);
    EXPECT_EQ(north.Caption, "Северная");
    EXPECT_EQ(north.Worker, 3);
    ASSERT_EQ(north.GetYardCount(), 2);
    const TYard& yard = *north.GetYard(0);
    EXPECT_EQ(yard.Caption, "Главный");
    EXPECT_EQ(yard.Flags, 1u);
    ASSERT_EQ(yard.GetTrackLineCount(), 2);
    const TTrackLine& main = *yard.GetTrackLine(0);
    EXPECT_EQ(main.Caption, "I");
    EXPECT_TRUE(main.MainTrack);
    // Exact comparison is sound: 850.5 has an exact binary form.
    EXPECT_EQ(main.Length, 850.5);
    EXPECT_EQ(yard.GetTrackLine(1)->Flags, 0x80000000u);
    EXPECT_EQ(north.GetYard(1)->GetTrackLineCount(), 0);
    EXPECT_EQ(table.GetStation(1)->GetYardCount(), 0);
    EXPECT_EQ(table.GetStation(1)->Worker, -2);

    const std::string first = Saved(table, "TimeTable");
    EXPECT_EQ(first, Canonical(FullTimeTable));
    TTimeTable again;
    LoadText(again, first);
    // Saving what was loaded from saved text must give the same text again.
    EXPECT_EQ(Saved(again, "TimeTable"), first);
}

TEST(TimeTable, ElementsWithoutAttributesTakeTheDefaults)
{
    TTimeTable table;
    LoadText(table, R"(<TimeTable><Stations>
        <Station><Yards><Yard><TrackLines><TrackLine/></TrackLines></Yard></Yards></Station>
      </Stations></TimeTable>)");
    const TStation& station = *table.GetStation(0);
    EXPECT_EQ(station.ID, -1);
    EXPECT_EQ(station.Caption, "");
    EXPECT_EQ(station.Worker, 0);
    const TYard& yard = *station.GetYard(0);
    EXPECT_EQ(yard.ID, -1);
    EXPECT_EQ(yard.Caption, "");
    const TTrackLine& line = *yard.GetTrackLine(0);
    EXPECT_EQ(line.ID, -1);
    EXPECT_EQ(line.Flags, 0u);
    EXPECT_EQ(line.Caption, "");
    EXPECT_FALSE(line.MainTrack);
    EXPECT_EQ(line.Length, 0.0);
}

TEST(TimeTable, EmptyTimeTableLoadsAndSaves)
{
    TTimeTable table;
    LoadText(table, "<TimeTable><Stations/></TimeTable>");
    EXPECT_EQ(table.GetStationCount(), 0);
    // The empty list element must still be written, since a timetable without Stations is refused
    // on loading.
    EXPECT_EQ(Saved(table, "TimeTable"), Canonical("<TimeTable><Stations/></TimeTable>"));
}

TEST(TimeTable, MissingListIsRefusedAndLeavesTheTimeTableAsItWas)
{
    // In two rows the fault comes late or deep: the second yard lacks its list after a good first
    // one, and the length sits at the lowest level. 1e400 is beyond the range of a double and
    // counts as unreadable.
    const struct {
        const char* what;
        std::string_view text;
    } cases[] = {
        {"no Stations", "<TimeTable/>"},
        {"a station without Yards", "<TimeTable><Stations><Station/><Station><Yards/></Station></Stations></TimeTable>"},
        {"a yard without TrackLines",
         "<TimeTable><Stations><Station><Yards><Yard><TrackLines/></Yard><Yard/></Yards></Station></Stations></TimeTable>"},
        {"a length that is no number",
         R"(<TimeTable><Stations><Station><Yards><Yard><TrackLines><TrackLine Length="1e400"/></TrackLines></Yard></Yards></Station></Stations></TimeTable>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTimeTable table;
        LoadText(table, FullTimeTable);
        EXPECT_THROW(LoadText(table, c.text), ELoadError);
        // Comparing the saved text covers the tree at all levels, so a half-replaced station would
        // show.
        EXPECT_EQ(Saved(table, "TimeTable"), Canonical(FullTimeTable));
    }
}

TEST(TimeTable, AccessorsAnswerNoneOutsideTheLists)
{
    TTimeTable table;
    LoadText(table, FullTimeTable);
    EXPECT_EQ(table.GetStation(-1), nullptr);
    EXPECT_EQ(table.GetStation(2), nullptr);
    // Station 0 has two yards, so 2 is the first position past the end.
    EXPECT_EQ(table.GetStation(0)->GetYard(2), nullptr);
    EXPECT_EQ(table.GetStation(0)->GetYard(-1), nullptr);
    EXPECT_EQ(table.GetStation(0)->GetYard(0)->GetTrackLine(2), nullptr);
    EXPECT_EQ(table.GetStation(0)->GetYard(0)->GetTrackLine(INT_MIN), nullptr);
}

TEST(TimeTable, SettersGrowWithFreshObjects)
{
    TTimeTable table;
    // Setting a count creates the objects at once, which is why the next line may dereference the
    // accessor.
    table.SetStationCount(1);
    TStation& station = *table.GetStation(0);
    station.SetYardCount(1);
    station.GetYard(0)->SetTrackLineCount(2);
    auto line = std::make_unique<TTrackLine>();
    line->Caption = "II";
    station.GetYard(0)->SetTrackLine(1, std::move(line));
    // Slot 1 keeps the line put there just before; the II in the final sentence proves it.
    station.GetYard(0)->SetTrackLine(1, nullptr);   // ignored
    // A setter does not grow the list: position 4 in a list of one is dropped, and the count stays
    // 1.
    station.SetYard(4, std::make_unique<TYard>());  // ignored
    EXPECT_EQ(station.GetYardCount(), 1);
    // The yard and station have empty captions, which leaves two spaces after one word and a space
    // before the full stop.
    EXPECT_EQ(table.GetTrainGraphLine(0, 0, 1), "Отображается на графике движения, как II путь парка  станции .");
}

TEST(TimeTable, TrainGraphLineNamesTrackYardAndStation)
{
    TTimeTable table;
    LoadText(table, FullTimeTable);
    // Station 1 has no yards and yard 1 of station 0 has no track lines, so those rows fail on an
    // empty list, others on a number past the end or below zero.
    const struct {
        int station, yard, line;
        const char* text;
    } cases[] = {
        {0, 0, 0, "Отображается на графике движения, как I путь парка Главный станции Северная."},
        {0, 0, 1, "Отображается на графике движения, как 3 путь парка Главный станции Северная."},
        {-1, 0, 0, ""},   // the section is not shown on the train graph
        {-1, -1, -1, ""},
        {2, 0, 0, ""},    // the rest do not designate a track line: no line rather than a bad read
        {1, 0, 0, ""},
        {0, 1, 0, ""},
        {0, 2, 0, ""},
        {0, 0, 2, ""},
        {0, 0, -1, ""},
        {0, -1, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.station << "/" << c.yard << "/" << c.line);
        EXPECT_EQ(table.GetTrainGraphLine(c.station, c.yard, c.line), c.text);
        // FindTrackLine and the sentence must agree: a line is found exactly where the text is not
        // empty.
        EXPECT_EQ(table.FindTrackLine(c.station, c.yard, c.line) != nullptr, *c.text != '\0');
    }
}

TEST(TimeTable, GameReferenceFollowsTheNewestTimeTableOfThatGame)
{
    TGameContext game;
    TGameContext other;
    EXPECT_EQ(game.GetTimeTable(), nullptr);
    // Constructing a timetable with a game makes it that game's current one; no separate
    // registration follows.
    auto older = std::make_unique<TTimeTable>(game);
    EXPECT_EQ(game.GetTimeTable(), older.get());
    auto newer = std::make_unique<TTimeTable>(game);
    TTimeTable alone;   // of no game
    TTimeTable others(other);
    // Destroying the older one must not clear the reference, which by now belongs to the newer.
    older.reset();
    EXPECT_EQ(game.GetTimeTable(), newer.get());
    EXPECT_EQ(other.GetTimeTable(), &others);
    // Destroying the current timetable clears the reference, so the game is not left with a
    // dangling pointer.
    newer.reset();
    EXPECT_EQ(game.GetTimeTable(), nullptr);
}
