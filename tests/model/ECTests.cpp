/*
 * Checks how a post is read from XML, written back and read again, and how its region list treats
 * indexes outside it. Typically a text becomes a tree through Parse, a fresh TEC loads it, and its
 * fields are compared. Save and Reloaded then carry the post through text once more, so that a
 * field which is read but not written shows up. Regions and Ammeter must be present, while
 * attributes left out take defaults, and a slot in the region list keeps its place even when it
 * holds no region. The last test leaves XML aside and checks the type names of panel objects.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Errors.h"
#include "model/EC.h"
#include "xml/XmlText.h"

namespace {

// The caller's doc owns the tree and the returned root is a reference into it, so doc must outlive
// each use of that root. Calling Parse again with the same doc frees the earlier tree, and node
// references taken from it dangle.
TXmlNode& Parse(std::unique_ptr<TNativeXml>& doc, std::string_view text)
{
    doc = hv::ParseXmlText(text);
    return *doc->Root();
}

// SaveToXml fills a root that already exists, so the document is made first, with EC as its root's
// name. The caller receives ownership and must keep the pointer while it looks at nodes.
std::unique_ptr<TNativeXml> Save(const TEC& post)
{
    auto doc = TNativeXml::CreateForSaving("EC");
    post.SaveToXml(*doc->Root());
    return doc;
}

// Writes the post, turns the document into text and back, and reads it into a fresh post, as a
// save and a reopen do.
std::unique_ptr<TEC> Reloaded(const TEC& post)
{
    // This document dies with the function while the post read from it is returned. The tests thus
    // compare a post whose source tree is gone, so LoadFromXml must have taken over all it needs,
    // names and other texts included.
    std::unique_ptr<TNativeXml> doc;
    auto back = std::make_unique<TEC>();
    back->LoadFromXml(Parse(doc, hv::ToXmlText(*Save(post))));
    return back;
}

// A line post of automatic block: two tracks with an empty slot between them, a moving ammeter,
// running timers and both automation lists.
constexpr const char* LinePost = R"(
<EC Flags="$00013811" ID="2" Name="Перегон А-Б" EC="-1" Counter="7" CounterX="4" CounterY="9"
    ECType="1" RouteDescriptor="Н1 Ч2" RouteSignal="5" IRTimer="40909.5" CancellingTimer="40909.25"
    CancellingSignal="6" CancellingRoute="1" Station1="0" Station2="3" SwitchesOffTimer="40910.125">
  <Regions>
    <Region Flags="$00110000" ID="0" Name="I путь" EC="2" RouteSignal1="4" RouteNumber1="0"
            TimeToReverse="40909.75">
      <Staff1 ID="0" Name="" Series="АБ" Number="12" Region="0" CounterX="3" CounterY="8"/>
    </Region>
    <Empty/>
    <Region ID="2" Name="II путь" EC="2"/>
  </Regions>
  <Ammeter Flags="$00000000" ID="0" X="10" Y="11" Current="3" State="1" SwitchesCount="2"/>
  <Automations>
    <Automation1><Route RouteSignal="4" RouteNumber="0"/><Route RouteSignal="8" RouteNumber="2"/></Automation1>
    <Automation2><Route RouteSignal="9" RouteNumber="1"/></Automation2>
  </Automations>
</EC>)";

// One list of expectations serves both the post as first read and the post after a reload. A
// failing ASSERT leaves just this helper; the calling test goes on with its next statement.
void ExpectLinePost(const TEC& post)
{
    // $00013811 is hexadecimal with six bits set (10000, 2000, 1000, 800, 10 and 1), matching the
    // six flags named here. Comparing the whole word also catches a bit that reading adds.
    EXPECT_EQ(post.Flags, efHasAutomations | efAutomation1Active | efAutomation1On | efPowerCut | efOdd | efGroupCancel);
    EXPECT_EQ(post.ID, 2);
    EXPECT_EQ(post.Name, "Перегон А-Б");
    EXPECT_EQ(post.Counter, 7);
    EXPECT_EQ(post.CounterX, 4);
    EXPECT_EQ(post.CounterY, 9);
    EXPECT_EQ(post.ECType, etAutoblock);
    EXPECT_EQ(post.RouteDescriptor, "Н1 Ч2");
    EXPECT_EQ(post.RouteSignal, 5);
    // The sample times end in .5, .25 and .125, which are exact in binary, so a difference after
    // the trip through text cannot come from the sample values.
    EXPECT_DOUBLE_EQ(post.IRTimer, 40909.5);
    EXPECT_DOUBLE_EQ(post.CancellingTimer, 40909.25);
    EXPECT_EQ(post.CancellingSignal, 6);
    EXPECT_EQ(post.CancellingRoute, 1);
    EXPECT_EQ(post.Station1, 0);
    EXPECT_EQ(post.Station2, 3);
    EXPECT_DOUBLE_EQ(post.SwitchesOffTimer, 40910.125);

    // The Empty element counts as a slot, hence three: the second track sits at index 2, not 1.
    // The null checks below are ASSERTs wherever the following lines dereference the pointer.
    ASSERT_EQ(post.GetRegionCount(), 3);
    const TRegion* first = post.GetRegion(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name, "I путь");
    EXPECT_EQ(first->Flags, rgOdd | rgStaffLock1);
    EXPECT_EQ(first->RouteSignal1, 4);
    EXPECT_DOUBLE_EQ(first->TimeToReverse, 40909.75);
    ASSERT_NE(first->Staff1, nullptr);
    EXPECT_EQ(first->Staff1->Series, "АБ");
    EXPECT_EQ(first->Staff1->Number, 12);
    EXPECT_EQ(first->Staff2, nullptr);
    EXPECT_EQ(post.GetRegion(1), nullptr);
    ASSERT_NE(post.GetRegion(2), nullptr);
    EXPECT_EQ(post.GetRegion(2)->Name, "II путь");
    EXPECT_EQ(post.GetRegion(2)->ID, 2);

    EXPECT_EQ(post.Ammeter.X, 10);
    EXPECT_EQ(post.Ammeter.Y, 11);
    EXPECT_EQ(post.Ammeter.Current, 3);
    EXPECT_EQ(post.Ammeter.State, asRising);
    EXPECT_EQ(post.Ammeter.SwitchesCount, 2);

    ASSERT_EQ(post.Automation1.size(), 2u);
    EXPECT_EQ(post.Automation1[1].RouteSignal, 8);
    EXPECT_EQ(post.Automation1[1].RouteNumber, 2);
    ASSERT_EQ(post.Automation2.size(), 1u);
    EXPECT_EQ(post.Automation2[0].RouteSignal, 9);
    EXPECT_EQ(post.Automation2[0].RouteNumber, 1);
}

}  // namespace

// The last comparison sets one written text against another and not against LinePost, which is
// laid out by hand and leaves attributes of the second track out. Checking the post before the
// save tells a reading failure from a writing one.
TEST(ECXml, LinePostReadsAndSurvivesASaveAndReload)
{
    std::unique_ptr<TNativeXml> doc;
    TEC post;
    post.LoadFromXml(Parse(doc, LinePost));
    ExpectLinePost(post);

    auto back = Reloaded(post);
    ExpectLinePost(*back);
    // Once written, the document is stable: writing the reloaded post gives the same text.
    EXPECT_EQ(hv::ToXmlText(*Save(*back)), hv::ToXmlText(*Save(post)));
}

// Regions and Ammeter are the least an element may hold. References to posts, signals and routes
// default to -1 because 0 is a valid index: in LinePost, Station1 is 0.
TEST(ECXml, ElementWithOnlyItsRequiredChildrenReadsTheDefaults)
{
    std::unique_ptr<TNativeXml> doc;
    TEC post;
    post.LoadFromXml(Parse(doc, "<EC><Regions/><Ammeter/></EC>"));
    EXPECT_EQ(post.ID, -1);
    EXPECT_EQ(post.Flags, 0u);
    EXPECT_EQ(post.EC, -1);
    EXPECT_EQ(post.ECType, etStation);
    EXPECT_EQ(post.RouteDescriptor, "");
    EXPECT_EQ(post.RouteSignal, -1);
    EXPECT_EQ(post.IRTimer, 0.0);
    EXPECT_EQ(post.CancellingTimer, 0.0);
    EXPECT_EQ(post.CancellingSignal, -1);
    EXPECT_EQ(post.CancellingRoute, -1);
    EXPECT_EQ(post.Station1, -1);
    EXPECT_EQ(post.Station2, -1);
    EXPECT_EQ(post.SwitchesOffTimer, 0.0);
    EXPECT_EQ(post.GetRegionCount(), 0);
    EXPECT_EQ(post.Ammeter.ID, -1);
    EXPECT_EQ(post.Ammeter.X, 0);
    EXPECT_EQ(post.Ammeter.Current, 0);
    EXPECT_EQ(post.Ammeter.State, asIdle);
    EXPECT_EQ(post.Ammeter.SwitchesCount, 0);
    EXPECT_TRUE(post.Automation1.empty());
    EXPECT_TRUE(post.Automation2.empty());
}

// Looks at the saved tree itself, because a reload could not show the difference: an IRTimer that
// was left out reads back as 0, just like one written as 0.
TEST(ECXml, EveryAttributeIsWrittenAlsoAtItsDefault)
{
    TEC post;
    auto doc = Save(post);
    const TXmlNode& root = *doc->Root();
    for (const char* name : {"Flags", "ID", "Name", "EC", "Counter", "CounterX", "CounterY", "ECType",
                             "RouteDescriptor", "RouteSignal", "IRTimer", "CancellingTimer", "CancellingSignal",
                             "CancellingRoute", "Station1", "Station2", "SwitchesOffTimer"})
        EXPECT_TRUE(root.HasAttribute(name)) << name;
    EXPECT_EQ(root.ReadAttributeString("IRTimer"), "0");
    EXPECT_EQ(root.ReadAttributeString("Station1"), "-1");
    const TXmlNode* ammeter = root.FindNode("Ammeter");
    ASSERT_NE(ammeter, nullptr);
    for (const char* name : {"Flags", "ID", "X", "Y", "Current", "State", "SwitchesCount"})
        EXPECT_TRUE(ammeter->HasAttribute(name)) << name;
    // A post without regions must still write the element, since LoadFromXml refuses an EC that
    // has no Regions.
    ASSERT_NE(root.FindNode("Regions"), nullptr);
}

// Sections and cells name a region by its index, so an empty slot must stay in its place.
TEST(ECXml, EmptyRegionSlotsKeepTheIndexesBehindThemAcrossASave)
{
    std::unique_ptr<TNativeXml> doc;
    TEC post;
    post.LoadFromXml(Parse(doc, R"(<EC ID="1"><Regions>
        <Unused/><Region Name="a"/><Unused/><Unused/><Region Name="b"/><Unused/>
      </Regions><Ammeter/></EC>)"));
    ASSERT_EQ(post.GetRegionCount(), 6);

    // Round 0 checks the post as read and round 1 a reloaded copy. The regions stay at 1 and 4,
    // and the empty slot at the end counts too: dropping it would give 5 instead of 6.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "as read" : "after a save and reload");
        // Holds the copy for the whole round, as p below may refer to it. In round 0 it is null
        // and p refers to the original post.
        const std::unique_ptr<TEC> reloaded = round == 0 ? nullptr : Reloaded(post);
        const TEC& p = reloaded ? *reloaded : post;
        ASSERT_EQ(p.GetRegionCount(), 6);
        for (int i : {0, 2, 3, 5})
            EXPECT_EQ(p.GetRegion(i), nullptr) << i;
        ASSERT_NE(p.GetRegion(1), nullptr);
        EXPECT_EQ(p.GetRegion(1)->Name, "a");
        ASSERT_NE(p.GetRegion(4), nullptr);
        EXPECT_EQ(p.GetRegion(4)->Name, "b");
    }
}

TEST(ECRegions, AccessorsGiveNoneOutsideTheList)
{
    TEC post;
    // New slots start out empty, so index 0 still gives null after only slot 1 has been filled.
    post.SetRegionCount(2);
    post.SetRegion(1, std::make_unique<TRegion>());
    post.SetRegion(2, std::make_unique<TRegion>());    // outside: ignored
    post.SetRegion(-1, std::make_unique<TRegion>());
    EXPECT_EQ(post.GetRegionCount(), 2);
    EXPECT_EQ(post.GetRegion(-1), nullptr);
    EXPECT_EQ(post.GetRegion(0), nullptr);
    EXPECT_NE(post.GetRegion(1), nullptr);
    EXPECT_EQ(post.GetRegion(2), nullptr);
    EXPECT_EQ(post.GetRegion(32767), nullptr);
    // Shrinking drops the region in slot 1, and a negative count acts as 0 instead of failing.
    post.SetRegionCount(1);
    EXPECT_EQ(post.GetRegion(1), nullptr);
    post.SetRegionCount(-3);
    EXPECT_EQ(post.GetRegionCount(), 0);
    EXPECT_EQ(post.GetRegion(0), nullptr);
}

// A region belongs to the post whose list holds it, whatever its own element says.
TEST(ECXml, RegionsTakeTheirPostsIDAsTheirEC)
{
    // The three regions name post 7, no post and post 3. All must end with 3, the ID of the
    // enclosing element, both after the first load and for the region checked after a reload.
    std::unique_ptr<TNativeXml> doc;
    TEC post;
    post.LoadFromXml(Parse(doc, R"(<EC ID="3"><Regions>
        <Region ID="0" EC="7"/><Region ID="1"/><Region ID="2" EC="3"/>
      </Regions><Ammeter/></EC>)"));
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(post.GetRegion(i), nullptr);
        EXPECT_EQ(post.GetRegion(i)->EC, 3) << i;
    }
    const auto back = Reloaded(post);
    ASSERT_NE(back->GetRegion(0), nullptr);
    EXPECT_EQ(back->GetRegion(0)->EC, 3);
}

// The element is written if the flag is set or either list holds a route. Testing the flag alone
// would lose the routes of the last two cases.
TEST(ECXml, AutomationListsAreWrittenWheneverTheyHoldARoute)
{
    struct Case {
        const char* what;
        bool flag;
        size_t odd, even;
        bool written;
    };
    const Case cases[] = {
        {"no flag, no routes", false, 0, 0, false},
        {"flag, no routes", true, 0, 0, true},
        {"flag and routes", true, 2, 1, true},
        {"odd routes without the flag", false, 1, 0, true},
        {"even routes without the flag", false, 0, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TEC post;
        post.SetFlag(efHasAutomations, c.flag);
        // The numbers keep lists and fields apart: the odd list gets (10, 0), (11, 1) and the even
        // list (20, 1), (21, 2), so a swapped list or attribute shows.
        for (size_t i = 0; i < c.odd; ++i)
            post.Automation1.push_back({static_cast<int16_t>(10 + i), static_cast<int16_t>(i)});
        for (size_t i = 0; i < c.even; ++i)
            post.Automation2.push_back({static_cast<int16_t>(20 + i), static_cast<int16_t>(i + 1)});

        const auto doc = Save(post);
        const TXmlNode* automations = doc->Root()->FindNode("Automations");
        EXPECT_EQ(automations != nullptr, c.written);

        // Reading demands both Automation1 and Automation2 inside Automations, so a case with
        // routes in one list reloads only if the empty list is written as well. The flag must come
        // back unchanged, not be derived from the routes.
        const auto back = Reloaded(post);
        EXPECT_EQ(back->HasAnyFlag(efHasAutomations), c.flag);
        ASSERT_EQ(back->Automation1.size(), c.odd);
        ASSERT_EQ(back->Automation2.size(), c.even);
        for (size_t i = 0; i < c.odd; ++i) {
            EXPECT_EQ(back->Automation1[i].RouteSignal, post.Automation1[i].RouteSignal);
            EXPECT_EQ(back->Automation1[i].RouteNumber, post.Automation1[i].RouteNumber);
        }
        for (size_t i = 0; i < c.even; ++i) {
            EXPECT_EQ(back->Automation2[i].RouteSignal, post.Automation2[i].RouteSignal);
            EXPECT_EQ(back->Automation2[i].RouteNumber, post.Automation2[i].RouteNumber);
        }
    }
}

// Unlike Regions, where another element name means an empty slot, each child here is a route. X
// therefore yields an entry with -1 in both fields and keeps Item at index 2.
TEST(ECXml, AutomationRoutesAreTakenInOrderWhateverTheirNames)
{
    std::unique_ptr<TNativeXml> doc;
    TEC post;
    post.LoadFromXml(Parse(doc, R"(<EC><Regions/><Ammeter/><Automations>
        <Automation1><Route RouteSignal="1" RouteNumber="2"/><X/><Item RouteSignal="3"/></Automation1>
        <Automation2/>
      </Automations></EC>)"));
    ASSERT_EQ(post.Automation1.size(), 3u);
    EXPECT_EQ(post.Automation1[0].RouteSignal, 1);
    EXPECT_EQ(post.Automation1[0].RouteNumber, 2);
    EXPECT_EQ(post.Automation1[1].RouteSignal, -1);
    EXPECT_EQ(post.Automation1[1].RouteNumber, -1);
    EXPECT_EQ(post.Automation1[2].RouteSignal, 3);
    EXPECT_EQ(post.Automation1[2].RouteNumber, -1);
    EXPECT_TRUE(post.Automation2.empty());
}

TEST(ECXml, ReadingAgainReplacesRegionsAndAutomations)
{
    std::unique_ptr<TNativeXml> doc;
    TEC post;
    post.LoadFromXml(Parse(doc, LinePost));
    // Reusing doc frees the first tree. The new text has no Automations at all, so the lists must
    // be emptied even though there is nothing to read into them.
    post.LoadFromXml(Parse(doc, R"(<EC><Regions><Region Name="x"/></Regions><Ammeter/></EC>)"));
    ASSERT_EQ(post.GetRegionCount(), 1);
    EXPECT_EQ(post.GetRegion(0)->Name, "x");
    EXPECT_TRUE(post.Automation1.empty());
    EXPECT_TRUE(post.Automation2.empty());
}

TEST(ECXml, BrokenElementsRefuseTheLoad)
{
    // Besides the required children, Automations must hold both lists, and a time must be a number
    // with a decimal point: "1,5" is refused. The last text shows that a bad time inside a region
    // fails the whole post.
    const char* broken[] = {
        "<EC><Ammeter/></EC>",                                                  // no Regions
        "<EC><Regions/></EC>",                                                  // no Ammeter
        "<EC><Regions/><Ammeter/><Automations><Automation1/></Automations></EC>",
        "<EC><Regions/><Ammeter/><Automations><Automation2/></Automations></EC>",
        R"(<EC IRTimer="soon"><Regions/><Ammeter/></EC>)",
        R"(<EC SwitchesOffTimer="1,5"><Regions/><Ammeter/></EC>)",
        R"(<EC><Regions><Region TimeToUnlocking="x"/></Regions><Ammeter/></EC>)",
    };
    for (const char* text : broken) {
        std::unique_ptr<TNativeXml> doc;
        TEC post;
        EXPECT_THROW(post.LoadFromXml(Parse(doc, text)), ELoadError) << text;
    }
}

// Integers are lenient where times are not. 260 is 256 + 4 and leaves 4, 258 leaves 2, and 65537
// is 65536 + 1 and leaves 1. Text that is no number, or is empty, gives the field's default.
TEST(ECXml, IntegerFieldsKeepTheirLowBitsAndUnreadableTextGivesTheDefault)
{
    std::unique_ptr<TNativeXml> doc;
    TEC post;
    post.LoadFromXml(Parse(doc, R"(<EC ECType="260" RouteSignal="x" Station1="65537" Station2=""><Regions/>
        <Ammeter Current="258" State="abc" SwitchesCount="-2"/></EC>)"));
    EXPECT_EQ(post.ECType, etBellPost);
    EXPECT_EQ(post.RouteSignal, -1);
    EXPECT_EQ(post.Station1, 1);
    EXPECT_EQ(post.Station2, -1);
    EXPECT_EQ(post.Ammeter.Current, 2);
    EXPECT_EQ(post.Ammeter.State, asIdle);
    EXPECT_EQ(post.Ammeter.SwitchesCount, -2);
}

// The names are asked through the common base type, and the argument makes no difference for these
// kinds. A staff appends its series, so an empty series leaves the trailing space.
TEST(PanelObjectKinds, FixedKindNames)
{
    TEC post;
    TRegion region;
    TStaff staff;
    staff.Series = "ЖБ";
    TStaff noSeries;
    const struct {
        const TECObject* object;
        const char* name;
    } cases[] = {
        {&post, "Пост ЭЦ"},
        {&region, "Район управления"},
        {&staff, "Ключ-жезл серии ЖБ"},
        {&noSeries, "Ключ-жезл серии "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.object->GetTypeName(false), c.name);
        EXPECT_EQ(c.object->GetTypeName(true), c.name);
    }
}
