#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ReferenceStation.h"
#include "core/DateTime.h"
#include "simulation/ReferenceLists.h"

namespace {

using Names = std::vector<std::string>;

TEST(ReferenceLists, SortedOrderSetsCaseAside)
{
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    const Case cases[] = {
        {"а", "Б", true},  {"Б", "а", false}, {"abc", "ABD", true}, {"ABD", "abc", false},
        {"е", "ё", true},  {"ё", "ж", true},  {"Ё", "ж", true},     {"Ж", "ё", false},
        // Equal but for case: a fixed order all the same (byte order), and never both ways.
        {"A", "a", true},  {"a", "A", false}, {"Н1", "н1", true},   {"н1", "Н1", false},
        {"ab", "abc", true}, {"abc", "ab", false}, {"", "a", true}, {"x", "x", false},
        {"2", "10", false}, {"1СП", "IП", true}, {"IIП", "IП", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hv::ListBoxLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(ReferenceLists, DevicesListsByKind)
{
    const refstation::TReferenceGame station;
    // Station signals with a Matrix; a name held twice is listed twice.
    EXPECT_EQ(hv::DevicesObjectNames(station.Panel(), hv::dkSignals), (Names{"М1", "Н", "Ч", "Ч"}));
    EXPECT_EQ(hv::DevicesObjectNames(station.Panel(), hv::dkSwitches), (Names{"1"}));
    // Every section but the one the panel does not list, whatever its post.
    EXPECT_EQ(hv::DevicesObjectNames(station.Panel(), hv::dkSections), (Names{"1СП", "IIП", "IП", "НП"}));
    EXPECT_TRUE(hv::DevicesObjectNames(station.Panel(), 3).empty());
    // A signal whose post the panel lacks is no station signal.
    station.Signal(1).EC = 9;
    EXPECT_EQ(hv::DevicesObjectNames(station.Panel(), hv::dkSignals), (Names{"М1", "Ч", "Ч"}));
}

TEST(ReferenceLists, RouteTableListsStationSignalsWithRoutes)
{
    const refstation::TReferenceGame station;
    // Not the line post's signal, not the signal without routes; one with routes but no Matrix is.
    EXPECT_EQ(hv::RouteTableSignalNames(station.Panel()), (Names{"М1", "М3", "Ч"}));
    // Two routes of one name are two rows; the row picks the route.
    EXPECT_EQ(hv::RouteTableRouteNames(station.Panel(), "Ч"), (Names{"Ч - I", "Ч - I"}));
    const TRoute* second = hv::RouteTableRoute(station.Panel(), "Ч", 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Descriptor, "Ч Н2");
    EXPECT_EQ(hv::RouteTableRoute(station.Panel(), "Ч", 0)->Descriptor, "Ч Н1");
    EXPECT_EQ(hv::RouteTableRoute(station.Panel(), "Ч", 2), nullptr);
    EXPECT_EQ(hv::RouteTableRoute(station.Panel(), "Ч", -1), nullptr);
    EXPECT_EQ(hv::RouteTableRoute(station.Panel(), "Нет", 0), nullptr);
    EXPECT_TRUE(hv::RouteTableRouteNames(station.Panel(), "Нет").empty());
}

TEST(ReferenceLists, SealRegisterRowsAndTotals)
{
    refstation::TReferenceGame station;
    {
        const hv::TSealRegister empty = hv::ReadSealRegister(station.Panel());
        EXPECT_TRUE(empty.Rows.empty());
        EXPECT_EQ(empty.Total, 0);
        EXPECT_EQ(empty.Sealed, 0);
    }
    // Two cells alike in hint and seal give one row but count twice; caps outside 70..72 and
    // cells of other layers are not listed.
    station.PutSealCell(0, 0, 70, spSealed, 0);
    station.PutSealCell(5, 3, 72, spSealed, 0);
    station.PutSealCell(1, 2, 71, spOpen, 2);
    station.PutSealCell(2, 0, 73, spSealed, 1);
    station.PutSealCell(3, 0, 69, spSealed, 1);
    const hv::TSealRegister seals = hv::ReadSealRegister(station.Panel());
    const std::string signalCh = station.Signal(0).GetHintTitle() + " Ч";
    const std::string signalM1 = station.Signal(2).GetHintTitle() + " М1";
    const Names rows{signalM1 + "\tСнята с начала симуляции", signalCh + "\tНавешена с начала симуляции"};
    Names expected = rows;
    hv::SortListBoxRows(expected);
    EXPECT_EQ(seals.Rows, expected);
    EXPECT_EQ(seals.Total, 3);
    EXPECT_EQ(seals.Sealed, 2);

    // Each line break of a hint becomes a tab; the seal's time shows once it changed.
    TPultCell& cell = station.PutSealCell(4, 1, 70, spSealed, 0, 1);
    cell.SealDateTime = refstation::TReferenceGame::Start;
    const std::string hint = cell.GetHint();
    ASSERT_NE(hint.find('\r'), std::string::npos);
    std::string tabbed = hint;
    std::replace(tabbed.begin(), tabbed.end(), '\r', '\t');
    const Names withTime = hv::ReadSealRegister(station.Panel()).Rows;
    EXPECT_NE(std::find(withTime.begin(), withTime.end(), tabbed + "\tНавешена 01.01 в 08:00"), withTime.end());
}

TEST(ReferenceLists, SealRowTextAndTabStops)
{
    EXPECT_EQ(hv::SealRowText(0, "Кнопка\tНавешена"), "1\tКнопка\tНавешена");
    EXPECT_EQ(hv::SealRowText(41, ""), "42\t");
    const std::pair<int, int> stops[] = {{0, 40},    {39, 40},   {40, 320},  {319, 320}, {320, 616},
                                         {615, 616}, {616, 912}, {911, 912}, {912, 1208}, {-5, 40}};
    for (const auto& [x, stop] : stops)
        EXPECT_EQ(hv::NextSealTabStop(x), stop) << x;
}

}  // namespace
