/*
 * Checks how a TCrossing is read from XML, written back, and keeps its section numbers and three
 * marks per section in step. Text passes through Parse into LoadFromXml, Save writes a crossing to
 * a new document, and Reloaded joins the two into a full round trip through text. ExpectSections
 * then compares the lists position by position. The crossings here stand alone, without a pult, so
 * no time passes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Errors.h"
#include "model/Crossing.h"
#include "xml/XmlText.h"

namespace {

// The returned node belongs to doc, which the caller must keep alive while using it. A second call
// with the same doc replaces the document and ends earlier references.
TXmlNode& Parse(std::unique_ptr<TNativeXml>& doc, std::string_view text)
{
    doc = hv::ParseXmlText(text);
    return *doc->Root();
}

std::unique_ptr<TNativeXml> Save(const TCrossing& crossing)
{
    auto doc = TNativeXml::CreateForSaving("Crossing");
    crossing.SaveToXml(*doc->Root());
    return doc;
}

// Goes through real text rather than handing over the node tree, so number and boolean formatting
// is tested together with parsing.
std::unique_ptr<TCrossing> Reloaded(const TCrossing& crossing)
{
    std::unique_ptr<TNativeXml> doc;
    auto back = std::make_unique<TCrossing>();
    back->LoadFromXml(Parse(doc, hv::ToXmlText(*Save(crossing))));
    return back;
}

// A crossing closing for an odd train, with an approach from the track; the children are taken
// by position whatever their names.
constexpr const char* ClosingCrossing = R"(
<Crossing Flags="$00000089" ID="0" Name="Переезд 12 км" EC="0" Counter="2" CounterX="8" CounterY="1"
          ActivationDateTime="40909.5001" ActivationInterval="30.5">
  <Sections>
    <Section ID="14" Approach1="true" Approach2="false" ApproachFromTrack="false"/>
    <Section ID="15" Approach1="false" Approach2="TRUE" ApproachFromTrack="1"/>
    <Other ID="16"/>
  </Sections>
</Crossing>)";

// The order of the fields matters, since the tests fill them by position: {14, true, false, false}
// is section 14 with only the first mark.
struct TExpectedSection {
    int16_t id;
    bool approach1, approach2, fromTrack;
};

void ExpectSections(const TCrossing& crossing, std::initializer_list<TExpectedSection> sections)
{
    // A wrong count leaves this helper at once, before positions are compared, but the calling
    // test goes on.
    ASSERT_EQ(crossing.GetSectionCount(), static_cast<int16_t>(sections.size()));
    int i = 0;
    for (const TExpectedSection& s : sections) {
        SCOPED_TRACE(i);
        EXPECT_EQ(crossing.GetSection(i), s.id);
        EXPECT_EQ(crossing.GetApproach1(i), s.approach1);
        EXPECT_EQ(crossing.GetApproach2(i), s.approach2);
        EXPECT_EQ(crossing.GetApproachFromTrack(i), s.fromTrack);
        ++i;
    }
}

}  // namespace

TEST(CrossingXml, ClosingCrossingSurvivesASaveAndReload)
{
    std::unique_ptr<TNativeXml> doc;
    TCrossing crossing;
    crossing.LoadFromXml(Parse(doc, ClosingCrossing));
    // Round 0 checks the crossing as read and round 1 its reloaded copy, so a failure tells
    // reading errors from writing errors.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "as read" : "after a save and reload");
        const std::unique_ptr<TCrossing> reloaded = round == 0 ? nullptr : Reloaded(crossing);
        const TCrossing& c = reloaded ? *reloaded : crossing;
        // $00000089 has three bits set, 0x80, 0x08 and 0x01, and the three flags must add up to
        // exactly that.
        EXPECT_EQ(c.Flags, crLampLit | crBarrierOn | crClosedByOfficer);
        EXPECT_EQ(c.ID, 0);
        EXPECT_EQ(c.Name, "Переезд 12 км");
        EXPECT_EQ(c.EC, 0);
        EXPECT_EQ(c.Counter, 2);
        EXPECT_DOUBLE_EQ(c.ActivationDateTime, 40909.5001);
        EXPECT_DOUBLE_EQ(c.ActivationInterval, 30.5);
        // "TRUE" and "1" count as true, and the third child, without marks, reads as all false.
        ExpectSections(c, {{14, true, false, false}, {15, false, true, true}, {16, false, false, false}});
    }
}

TEST(CrossingXml, SectionsAreWrittenAsSectionChildrenWithEveryAttribute)
{
    std::unique_ptr<TNativeXml> doc;
    TCrossing crossing;
    crossing.LoadFromXml(Parse(doc, ClosingCrossing));
    const auto saved = Save(crossing);
    const TXmlNode* sections = saved->Root()->FindNode("Sections");
    ASSERT_NE(sections, nullptr);
    const auto children = sections->ChildElements();
    ASSERT_EQ(children.size(), 3u);
    for (const TXmlNode* child : children) {
        // The third child was read from an element called Other, yet it is written under the
        // common name.
        EXPECT_EQ(child->Name(), "Section");
        for (const char* name : {"ID", "Approach1", "Approach2", "ApproachFromTrack"})
            EXPECT_TRUE(child->HasAttribute(name)) << name;
    }
    // False marks are written out too, although this child had none in the source text.
    EXPECT_EQ(children[2]->ReadAttributeString("Approach1"), "false");
    EXPECT_EQ(saved->Root()->ReadAttributeString("ActivationInterval"), "30.5");
}

TEST(CrossingXml, ElementWithoutAttributesAndEmptySectionsReadsTheDefaults)
{
    std::unique_ptr<TNativeXml> doc;
    TCrossing crossing;
    // The empty Sections element is required: a bare Crossing element is refused with ELoadError.
    crossing.LoadFromXml(Parse(doc, "<Crossing><Sections/></Crossing>"));
    EXPECT_EQ(crossing.ID, -1);
    EXPECT_EQ(crossing.Flags, 0u);
    EXPECT_EQ(crossing.EC, -1);
    EXPECT_EQ(crossing.Name, "");
    EXPECT_EQ(crossing.ActivationDateTime, 0.0);
    EXPECT_EQ(crossing.ActivationInterval, 0.0);
    EXPECT_EQ(crossing.GetSectionCount(), 0);
    // Position 0 does not exist in an empty list, and -1 stands for no section.
    EXPECT_EQ(crossing.GetSection(0), -1);
}

TEST(CrossingXml, SectionWithoutAttributesNamesSectionZeroWithoutMarks)
{
    std::unique_ptr<TNativeXml> doc;
    TCrossing crossing;
    // A missing section ID reads as 0, unlike the crossing's own ID, which falls back to -1.
    crossing.LoadFromXml(Parse(doc, "<Crossing><Sections><Section/></Sections></Crossing>"));
    ExpectSections(crossing, {{0, false, false, false}});
}

TEST(CrossingXml, ReadingAgainReplacesTheSectionsAndTheirMarks)
{
    std::unique_ptr<TNativeXml> doc;
    TCrossing crossing;
    crossing.LoadFromXml(Parse(doc, ClosingCrossing));
    // Section 14 held the first position with its first mark set; neither may show through the new
    // entry. Parse also drops the first document here, so the crossing must hold its own values.
    crossing.LoadFromXml(Parse(doc, R"(<Crossing><Sections><Section ID="3"/></Sections></Crossing>)"));
    ExpectSections(crossing, {{3, false, false, false}});
}

TEST(CrossingXml, BrokenElementsRefuseTheLoad)
{
    // A missing Sections element, a number with a unit behind it, and a decimal comma.
    for (const char* text : {"<Crossing/>", R"(<Crossing ActivationInterval="30s"><Sections/></Crossing>)",
                             R"(<Crossing ActivationDateTime="1,5"><Sections/></Crossing>)"}) {
        std::unique_ptr<TNativeXml> doc;
        TCrossing crossing;
        EXPECT_THROW(crossing.LoadFromXml(Parse(doc, text)), ELoadError) << text;
    }
}

// The four lists never differ in length, and a position outside them reads as none.
TEST(CrossingSections, ResizingKeepsTheListsTogetherAndNewMarksClear)
{
    TCrossing crossing;
    crossing.SetSectionCount(2);
    crossing.SetSection(0, 5);
    crossing.SetSection(1, 6);
    crossing.SetApproach1(1, true);
    crossing.SetApproach2(1, true);
    crossing.SetApproachFromTrack(1, true);
    ExpectSections(crossing, {{5, false, false, false}, {6, true, true, true}});

    // Shrinking to one discards section 6 and its three marks. Growing to three must then give
    // fresh entries at positions 1 and 2, not the old values.
    crossing.SetSectionCount(1);
    crossing.SetSectionCount(3);
    ExpectSections(crossing, {{5, false, false, false}, {-1, false, false, false}, {-1, false, false, false}});

    // With three entries, 3 is the first position past the end. Writes there are ignored and must
    // not lengthen the lists.
    for (int outside : {-1, 3, 1000}) {
        crossing.SetSection(outside, 9);
        crossing.SetApproach1(outside, true);
        crossing.SetApproach2(outside, true);
        crossing.SetApproachFromTrack(outside, true);
        EXPECT_EQ(crossing.GetSection(outside), -1);
        EXPECT_FALSE(crossing.GetApproach1(outside));
        EXPECT_FALSE(crossing.GetApproach2(outside));
        EXPECT_FALSE(crossing.GetApproachFromTrack(outside));
    }
    EXPECT_EQ(crossing.GetSectionCount(), 3);
    // A negative count is taken as zero.
    crossing.SetSectionCount(-1);
    EXPECT_EQ(crossing.GetSectionCount(), 0);
}

TEST(CrossingKind, NameIsTheSameInBothForms)
{
    TCrossing crossing;
    EXPECT_EQ(crossing.GetTypeName(false), "Переезд");
    EXPECT_EQ(crossing.GetTypeName(true), "Переезд");
}
