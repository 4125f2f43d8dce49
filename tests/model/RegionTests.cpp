/*
 * Checks that a region and its two optional staffs keep their values on the way from XML text to
 * objects and back. Input text goes through Parse into LoadFromXml; the way back is Save, which
 * builds a document, and Reloaded, which turns that document into text and reads it into a fresh
 * region. The tests cover full input, missing attributes, missing staffs, a second load into the
 * same object and malformed times. Each test builds its own regions and documents, so their order
 * does not matter.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Errors.h"
#include "model/Region.h"
#include "xml/XmlText.h"

namespace {

// The caller owns the document through doc, and the returned root lives only as long as it. A
// second call with the same doc destroys the earlier tree, so no node of it may be used
// afterwards.
TXmlNode& Parse(std::unique_ptr<TNativeXml>& doc, std::string_view text)
{
    doc = hv::ParseXmlText(text);
    return *doc->Root();
}

std::unique_ptr<TNativeXml> Save(const TRegion& region)
{
    auto doc = TNativeXml::CreateForSaving("Region");
    region.SaveToXml(*doc->Root());
    return doc;
}

// Goes through real text rather than handing over the saved tree, so number formatting, escaping
// and encoding are covered too. The parsed document dies on return: whatever the tests then check
// must be held by the region itself.
std::unique_ptr<TRegion> Reloaded(const TRegion& region)
{
    std::unique_ptr<TNativeXml> doc;
    auto back = std::make_unique<TRegion>();
    back->LoadFromXml(Parse(doc, hv::ToXmlText(*Save(region))));
    return back;
}

// A semi-automatic block track with a train on the stage and a staff at each end.
constexpr const char* AssentTrack = R"(
<Region Flags="$D0210000" ID="1" Name="Путь 2" EC="4" Counter="3" CounterX="2" CounterY="5"
        RouteSignal1="7" RouteNumber1="1" RouteSignal2="-1" RouteNumber2="-1"
        TimeToUnlocking="40909.0625" TimeToReverse="0">
  <Staff1 Flags="$00000004" ID="0" Name="" EC="4" Counter="-1" CounterX="12" CounterY="3"
          Region="1" Series="АБ" Number="101"/>
  <Staff2 Flags="$00000000" ID="1" EC="4" CounterX="40" CounterY="3" Region="1" Series="ВГ" Number="102"/>
</Region>)";

void ExpectAssentTrack(const TRegion& r)
{
    // $D0210000 has bits 31, 30, 28, 21 and 16 set, and these five flags must add up to exactly
    // that. Bit 31 puts the value beyond a signed 32-bit integer.
    EXPECT_EQ(r.Flags, rgAuxMode | rgStaffReleased | rgTrainOnStage | rgStaffLock2 | rgOdd);
    EXPECT_EQ(r.ID, 1);
    EXPECT_EQ(r.Name, "Путь 2");
    EXPECT_EQ(r.EC, 4);
    EXPECT_EQ(r.Counter, 3);
    EXPECT_EQ(r.CounterX, 2);
    EXPECT_EQ(r.CounterY, 5);
    EXPECT_EQ(r.RouteSignal1, 7);
    EXPECT_EQ(r.RouteNumber1, 1);
    EXPECT_EQ(r.RouteSignal2, -1);
    EXPECT_EQ(r.RouteNumber2, -1);
    // The fraction .0625 is 1/16, which a double holds exactly, so the time loses nothing in
    // binary form.
    EXPECT_DOUBLE_EQ(r.TimeToUnlocking, 40909.0625);
    EXPECT_EQ(r.TimeToReverse, 0.0);

    // A failed ASSERT leaves only this helper, not the calling test, which goes on with its next
    // line.
    ASSERT_NE(r.Staff1, nullptr);
    EXPECT_TRUE(r.Staff1->HasAnyFlag(kfTakenOut));
    EXPECT_EQ(r.Staff1->ID, 0);
    EXPECT_EQ(r.Staff1->EC, 4);
    EXPECT_EQ(r.Staff1->CounterX, 12);
    EXPECT_EQ(r.Staff1->CounterY, 3);
    EXPECT_EQ(r.Staff1->Region, 1);
    EXPECT_EQ(r.Staff1->Series, "АБ");
    EXPECT_EQ(r.Staff1->Number, 101);
    ASSERT_NE(r.Staff2, nullptr);
    EXPECT_FALSE(r.Staff2->HasAnyFlag(kfTakenOut));
    EXPECT_EQ(r.Staff2->CounterX, 40);
    EXPECT_EQ(r.Staff2->Series, "ВГ");
    EXPECT_EQ(r.Staff2->Number, 102);
}

}  // namespace

TEST(RegionXml, TrackWithTwoStaffsSurvivesASaveAndReload)
{
    std::unique_ptr<TNativeXml> doc;
    TRegion region;
    region.LoadFromXml(Parse(doc, AssentTrack));
    ExpectAssentTrack(region);
    const auto back = Reloaded(region);
    ExpectAssentTrack(*back);
    // Compares the written text itself: the dollar sign, the upper-case digits and the full width
    // of eight.
    EXPECT_EQ(Save(*back)->Root()->ReadAttributeString("Flags"), "$D0210000");
}

TEST(RegionXml, ElementWithoutAttributesReadsTheDefaultsAndNoStaffs)
{
    std::unique_ptr<TNativeXml> doc;
    TRegion region;
    region.LoadFromXml(Parse(doc, "<Region/>"));
    EXPECT_EQ(region.ID, -1);
    EXPECT_EQ(region.Flags, 0u);
    EXPECT_EQ(region.EC, -1);
    EXPECT_EQ(region.Counter, -1);
    EXPECT_EQ(region.RouteSignal1, -1);
    EXPECT_EQ(region.RouteNumber1, -1);
    EXPECT_EQ(region.RouteSignal2, -1);
    EXPECT_EQ(region.RouteNumber2, -1);
    EXPECT_EQ(region.TimeToUnlocking, 0.0);
    EXPECT_EQ(region.TimeToReverse, 0.0);
    EXPECT_EQ(region.Staff1, nullptr);
    EXPECT_EQ(region.Staff2, nullptr);
}

TEST(RegionXml, StaffWithoutAttributesReadsItsOwnDefaults)
{
    std::unique_ptr<TNativeXml> doc;
    TRegion region;
    region.LoadFromXml(Parse(doc, "<Region><Staff2/></Region>"));
    EXPECT_EQ(region.Staff1, nullptr);
    ASSERT_NE(region.Staff2, nullptr);
    const TStaff& staff = *region.Staff2;
    EXPECT_EQ(staff.ID, -1);
    EXPECT_EQ(staff.EC, -1);
    EXPECT_EQ(staff.CounterX, -1);
    EXPECT_EQ(staff.CounterY, -1);
    // Unlike the other numbers of a staff, a missing Region reads as 0, not -1.
    EXPECT_EQ(staff.Region, 0);
    EXPECT_EQ(staff.Series, "");
    EXPECT_EQ(staff.Number, -1);
}

// A staff is written only where it exists, and one end without a staff stays without one.
TEST(RegionXml, OnlyExistingStaffsAreWritten)
{
    const struct {
        bool staff1, staff2;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        // Booleans print as words here, so the case with only the first staff is traced as
        // "truefalse".
        SCOPED_TRACE(testing::Message() << c.staff1 << c.staff2);
        TRegion region;
        if (c.staff1) {
            region.Staff1 = std::make_unique<TStaff>();
            // The two ends get different letters, so staffs swapped in writing or reading would
            // show up.
            region.Staff1->Series = "А";
        }
        if (c.staff2) {
            region.Staff2 = std::make_unique<TStaff>();
            region.Staff2->Series = "Б";
        }
        const auto doc = Save(region);
        EXPECT_EQ(doc->Root()->FindNode("Staff1") != nullptr, c.staff1);
        EXPECT_EQ(doc->Root()->FindNode("Staff2") != nullptr, c.staff2);
        const auto back = Reloaded(region);
        // Must be fatal, since the series checks below dereference the staffs.
        ASSERT_EQ(back->Staff1 != nullptr, c.staff1);
        ASSERT_EQ(back->Staff2 != nullptr, c.staff2);
        if (c.staff1) {
            EXPECT_EQ(back->Staff1->Series, "А");
        }
        if (c.staff2) {
            EXPECT_EQ(back->Staff2->Series, "Б");
        }
    }
}

TEST(RegionXml, ReadingAgainDropsAStaffTheElementNoLongerHas)
{
    std::unique_ptr<TNativeXml> doc;
    TRegion region;
    region.LoadFromXml(Parse(doc, AssentTrack));
    // Loads into the same region on purpose: the first staff from the earlier load must go, not
    // linger beside the new data.
    region.LoadFromXml(Parse(doc, "<Region><Staff2 Series=\"Д\"/></Region>"));
    EXPECT_EQ(region.Staff1, nullptr);
    ASSERT_NE(region.Staff2, nullptr);
    EXPECT_EQ(region.Staff2->Series, "Д");
}

TEST(RegionXml, EveryAttributeIsWrittenAlsoAtItsDefault)
{
    TRegion region;
    // A staff left as constructed, so the values checked below are its defaults.
    region.Staff1 = std::make_unique<TStaff>();
    const auto doc = Save(region);
    const TXmlNode& root = *doc->Root();
    for (const char* name : {"Flags", "ID", "Name", "EC", "Counter", "CounterX", "CounterY", "RouteSignal1",
                             "RouteNumber1", "RouteSignal2", "RouteNumber2", "TimeToUnlocking", "TimeToReverse"})
        EXPECT_TRUE(root.HasAttribute(name)) << name;
    const TXmlNode* staff = root.FindNode("Staff1");
    ASSERT_NE(staff, nullptr);
    for (const char* name : {"Flags", "ID", "Name", "EC", "Counter", "CounterX", "CounterY", "Region", "Series", "Number"})
        EXPECT_TRUE(staff->HasAttribute(name)) << name;
    EXPECT_EQ(staff->ReadAttributeString("Number"), "-1");
    EXPECT_EQ(staff->ReadAttributeString("Region"), "0");
}

TEST(RegionXml, BrokenTimesRefuseTheLoad)
{
    // Each text is well-formed XML with a bad number: a lenient prefix parse would take "12:00" as
    // 12 and "0,5" as 0, and common number parsers accept "nan".
    for (const char* text : {R"(<Region TimeToUnlocking="12:00"/>)", R"(<Region TimeToReverse="0,5"/>)",
                             R"(<Region TimeToReverse="nan"/>)"}) {
        std::unique_ptr<TNativeXml> doc;
        TRegion region;
        EXPECT_THROW(region.LoadFromXml(Parse(doc, text)), ELoadError) << text;
    }
}
