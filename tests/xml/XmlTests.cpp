/*
 * Tests the node tree of TNativeXml, the text reader and writer in the hv namespace, and the store
 * the nodes live in. Trees are built by CreateForSaving or ParseXmlText, then read through typed
 * attribute calls that fall back on defaults or throw ELoadError. Attributes and child elements
 * share one node list with the attributes in front, which many of the index checks rely on. Later
 * tests cover the limits on nesting and file size, and the reuse of node memory, which is counted
 * for all documents together.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/Errors.h"
#include "xml/NativeXml.h"
#include "xml/XmlText.h"

TEST(NativeXml, DocumentForSavingHoldsDeclarationAndRoot)
{
    auto doc = TNativeXml::CreateForSaving("Game");
    ASSERT_EQ(doc->NodeCount(), 2u);
    const TXmlNode* decl = doc->Nodes(0);
    EXPECT_EQ(decl->Kind(), TsdNodeKind::Declaration);
    EXPECT_EQ(decl->DirectNodeCount, 2);
    EXPECT_EQ(decl->ReadAttributeString("version"), "1.0");
    EXPECT_EQ(decl->ReadAttributeString("encoding"), "utf-8");
    ASSERT_NE(doc->Root(), nullptr);
    EXPECT_EQ(doc->Root()->Name(), "Game");
    // Symbols in order of addition.
    EXPECT_EQ(doc->Symbols().Text(1), "version");
    EXPECT_EQ(doc->Symbols().Text(5), "Game");
}

TEST(NativeXml, AttributesStayAheadOfChildElements)
{
    auto doc = TNativeXml::CreateForSaving("Game");
    TXmlNode& root = *doc->Root();
    // The child comes first on purpose: attributes written later must still be placed ahead of it.
    root.NodeNew("Pult");
    root.WriteAttributeInteger("A", 1);
    root.WriteAttributeInteger("B", 2);
    root.WriteAttributeInteger("A", 3);   // rewriting keeps the place
    ASSERT_EQ(root.NodeCount(), 3u);
    // Three writes leave two attributes, A with 3 and B with 2, so Pult sits at index 2.
    EXPECT_EQ(root.DirectNodeCount, 2);
    EXPECT_EQ(root.Nodes(0)->Name(), "A");
    EXPECT_EQ(root.Nodes(0)->Value(), "3");
    EXPECT_EQ(root.Nodes(2)->Kind(), TsdNodeKind::Element);
    EXPECT_EQ(root.ElementCount(), 1u);
    EXPECT_EQ(root.FindNode("Pult"), root.Nodes(2));
    EXPECT_EQ(root.FindNode("A"), nullptr);   // attributes are not elements
}

TEST(NativeXml, ReadsWithDefaults)
{
    // The dollar sign marks a hexadecimal number, so $ff reads as 15 * 16 + 15 = 255. Text that is
    // no number gives the caller's default and does not throw.
    auto doc = ::hv::ParseXmlText(R"(<E I="12" H="$ff" Bad="x" Empty="" B1="TRUE" B2="-1" B3="yes" F="0.5" S="текст"/>)");
    const TXmlNode& e = *doc->Root();
    EXPECT_EQ(e.ReadAttributeInteger("I", -1), 12);
    EXPECT_EQ(e.ReadAttributeInteger("H", -1), 255);
    EXPECT_EQ(e.ReadAttributeInteger("Bad", -1), -1);
    EXPECT_EQ(e.ReadAttributeInteger("Empty", -1), -1);
    EXPECT_EQ(e.ReadAttributeInteger("Missing", -1), -1);
    EXPECT_TRUE(e.ReadAttributeBool("B1"));
    EXPECT_TRUE(e.ReadAttributeBool("B2"));
    // The word yes is not a known truth value, so the answer is whichever default is passed in.
    EXPECT_TRUE(e.ReadAttributeBool("B3", true));
    EXPECT_FALSE(e.ReadAttributeBool("B3", false));
    EXPECT_EQ(e.ReadAttributeFloat("F"), 0.5);
    EXPECT_EQ(e.ReadAttributeFloat("Empty"), 0.0);
    EXPECT_EQ(e.ReadAttributeFloat("Missing"), 0.0);
    EXPECT_EQ(e.ReadAttributeString("S"), "текст");
    EXPECT_EQ(e.ReadAttributeString("Empty", "d"), "d");
}

TEST(NativeXml, BadRealAndMissingRequiredPartsNameTheElementAndAttribute)
{
    // The comma is not taken as a decimal separator. Unlike an integer, a real that cannot be read
    // is an error, and its message must lead to the place in the file.
    auto doc = ::hv::ParseXmlText(R"(<Game><Pult SwitchingTime="1,5"/></Game>)");
    const TXmlNode& pult = *doc->Root()->FindNode("Pult");
    try {
        pult.ReadAttributeFloat("SwitchingTime");
        FAIL() << "no error";
    } catch (const ELoadError& e) {
        EXPECT_NE(std::string(e.what()).find("Game/Pult"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("SwitchingTime"), std::string::npos) << e.what();
    }
    EXPECT_THROW(doc->Root()->ReadAttributeRequiredFloat("StartDateTime"), ELoadError);
    EXPECT_THROW(doc->Root()->RequiredNode("TrackLayout"), ELoadError);
}

TEST(NativeXml, ValuesAreHeldEscapedAndReadBackUnchanged)
{
    auto doc = TNativeXml::CreateForSaving("Game");
    const std::string tricky = "\"&'<>\r\n\tend";
    doc->Root()->WriteAttributeString("T", tricky);
    const TXmlNode* attr = doc->Root()->AttributeByName("T");
    // The raw value holds the five markup characters as entities, while line breaks and the tab
    // stay as they are in memory.
    EXPECT_EQ(attr->ValueRaw(), "&quot;&amp;&apos;&lt;&gt;\r\n\tend");
    EXPECT_EQ(doc->Root()->ReadAttributeString("T"), tricky);
    // Number 1055 is the Cyrillic letter and hexadecimal 41 the Latin A. An unknown entity and a
    // lone ampersand are kept as plain text.
    EXPECT_EQ(::hv::UnescapeXmlValue("&#1055;&#x41;&bogus;&"), "ПA&bogus;&");
}

TEST(XmlText, TextRoundTripIsStable)
{
    auto doc = TNativeXml::CreateForSaving("Game");
    TXmlNode& root = *doc->Root();
    root.WriteAttributeString("Name", "Станция \"Н\" & <ко>");
    // XML readers turn bare line breaks and tabs in an attribute into spaces, so the writer has to
    // put them down in a form that survives the reading.
    root.WriteAttributeString("Chat", "line1\r\nline2\tx");
    root.NodeNew("Pult")->WriteAttributeHex("Flags", 0x80000001u, 8);
    root.NodeNew("Empty");
    const std::string once = ::hv::ToXmlText(*doc);
    auto back = ::hv::ParseXmlText(once);
    EXPECT_EQ(back->Root()->ReadAttributeString("Chat"), "line1\r\nline2\tx");
    EXPECT_EQ(back->Root()->ReadAttributeString("Name"), "Станция \"Н\" & <ко>");
    // Writing the parsed document again must give the same bytes, so loading and saving without a
    // change does not alter the text.
    EXPECT_EQ(::hv::ToXmlText(*back), once);
}

TEST(XmlText, BrokenTextIsRefusedWithAMessage)
{
    // The cases are no text at all, an unfinished tag, a wrong end tag, text without an element,
    // and a declaration without a root.
    for (const char* bad : {"", "<Game", "<Game></Pult>", "just text", "<?xml version=\"1.0\"?>"})
        EXPECT_THROW(::hv::ParseXmlText(bad), ELoadError) << bad;
    EXPECT_THROW(::hv::LoadXmlFile("/nonexistent/file.xml"), ELoadError);
}

TEST(NativeXml, SwapMovesNodesWithTheirDocument)
{
    auto a = ::hv::ParseXmlText("<A x=\"1\"/>");
    TNativeXml b;
    b.Swap(*a);
    ASSERT_NE(b.Root(), nullptr);
    // The nodes must name their new owner, or they would go on pointing at a document that has
    // given them up.
    EXPECT_EQ(&b.Root()->Document(), &b);
    EXPECT_EQ(b.Root()->ReadAttributeInteger("x"), 1);
    EXPECT_EQ(a->Root(), nullptr);
}

TEST(XmlText, ADirectoryIsNotReadAsAFile)
{
    // On Linux a directory can be opened for reading and fails only later, so a successful open is
    // not enough to go by.
    try {
        ::hv::ReadWholeFile("/tmp");
        FAIL() << "no error";
    } catch (const ELoadError& e) {
        EXPECT_NE(std::string(e.what()).find("/tmp"), std::string::npos);
    }
}

TEST(XmlText, NestingIsBoundedAsInTheContainer)
{
    struct TCase {
        size_t Depth;   // elements, the root included
        bool Read;
    };
    // Far beyond the limit the import used to recurse once a level and overflow the stack.
    const TCase cases[] = {{1, true}, {::hv::MaxNodeDepth, true}, {::hv::MaxNodeDepth + 1, false}, {60000, false}};
    for (const TCase& c : cases) {
        // Builds Depth nested elements with x on the innermost. Depth 3 gives two plain elements
        // around one with x, and depth 1 puts x on the root.
        std::string text;
        for (size_t i = 0; i < c.Depth; ++i)
            text += i + 1 == c.Depth ? "<a x=\"1\">" : "<a>";
        for (size_t i = 0; i < c.Depth; ++i)
            text += "</a>";
        if (c.Read) {
            const auto doc = ::hv::ParseXmlText(text);
            const TXmlNode* n = doc->Root();
            // The root is level 1, so Depth - 1 steps down reach the innermost element.
            for (size_t i = 1; i < c.Depth; ++i)
                n = n->FindNode("a");
            ASSERT_NE(n, nullptr) << c.Depth;
            EXPECT_EQ(n->ReadAttributeInteger("x"), 1) << c.Depth;
            continue;
        }
        try {
            ::hv::ParseXmlText(text);
            ADD_FAILURE() << c.Depth << ": read";
        } catch (const ELoadError& e) {
            EXPECT_NE(std::string(e.what()).find("nested deeper than 1000"), std::string::npos) << e.what();
        }
    }
}

TEST(XmlText, FilesAboveTheBoundAreRefusedUnread)
{
    const std::string path = ::testing::TempDir() + "holvastrin-bound.xml";
    {
        // The unnamed stream is closed at the end of this statement, so all 1000 bytes are in the
        // file before it is read.
        std::ofstream(path, std::ios::binary) << std::string(1000, 'x');
    }
    // The bound is inclusive: 1000 bytes pass a bound of 1000 and fail one of 999.
    EXPECT_EQ(::hv::ReadWholeFile(path, 1000).size(), 1000u);
    try {
        ::hv::ReadWholeFile(path, 999);
        ADD_FAILURE() << "read";
    } catch (const ELoadError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("999"), std::string::npos) << e.what();
    }
    std::remove(path.c_str());
    // A device has no size to ask for: it is read up to the bound and refused there.
    EXPECT_THROW(::hv::ReadWholeFile("/dev/zero", 1 << 16), ELoadError);
}

TEST(NativeXml, NodesKeepTheirPlaceParentAndDocumentAcrossManyBlocks)
{
    // Enough nodes for several of the store's blocks, lists that grow while others grow after
    // them, and attributes inserted ahead of children added earlier.
    auto doc = TNativeXml::CreateForSaving("Game");
    TXmlNode& root = *doc->Root();
    // These pointers are used while thousands of nodes are added, which works only because a node
    // keeps its address.
    std::vector<TXmlNode*> lists;
    for (int k = 0; k < 3; ++k)
        lists.push_back(root.NodeNew("List" + std::to_string(k)));
    for (int i = 0; i < 3000; ++i)
        for (int k = 0; k < 3; ++k) {
            TXmlNode* item = lists[static_cast<size_t>(k)]->NodeNew("Item");
            item->WriteAttributeInteger("N", i);
            // True at 999, 1999 and 2999, so each list gets three marks, put in front of the items
            // it already has.
            if (i % 1000 == 999)
                lists[static_cast<size_t>(k)]->WriteAttributeInteger("Mark" + std::to_string(i), k);
        }
    TNativeXml other;
    other.Swap(*doc);
    ASSERT_EQ(doc->Root(), nullptr);
    TXmlNode& moved = *other.Root();
    EXPECT_EQ(&moved, &root);   // nodes never move
    for (int k = 0; k < 3; ++k) {
        const TXmlNode& list = *moved.FindNode("List" + std::to_string(k));
        // 3000 items and three marks.
        ASSERT_EQ(list.NodeCount(), 3003u);
        EXPECT_EQ(list.DirectNodeCount, 3);
        for (int m = 0; m < 3; ++m) {
            EXPECT_EQ(list.Nodes(static_cast<size_t>(m))->Name(), "Mark" + std::to_string(m * 1000 + 999));
            EXPECT_EQ(list.Nodes(static_cast<size_t>(m))->Value(), std::to_string(k));
        }
        const auto items = list.ChildElements();
        ASSERT_EQ(items.size(), 3000u);
        // Steps of 499 sample seven items, from 0 to 2994, spread over the whole list.
        for (size_t i = 0; i < items.size(); i += 499) {
            EXPECT_EQ(items[i]->ReadAttributeInteger("N", -1), static_cast<int64_t>(i));
            EXPECT_EQ(items[i]->Parent(), &list);
            EXPECT_EQ(&items[i]->Document(), &other);
            EXPECT_EQ(items[i]->Path(), "Game/List" + std::to_string(k) + "/Item");
        }
        // Valid indexes end at 3002, and one past the end gives null.
        EXPECT_EQ(list.Nodes(3003), nullptr);
    }
}

TEST(NativeXml, FreedNodeStoresAreKeptUpToABoundAndNeverWhileInUse)
{
    constexpr size_t Bound = size_t{32} << 20;
    // An arena of 2 MiB holds 32 blocks of 64 KiB, which is where the step of 32 below comes from.
    constexpr size_t Arena = size_t{2} << 20;
    // One block each, and far more of them than may wait for reuse.
    std::vector<std::unique_ptr<TNativeXml>> docs;
    // 1600 blocks of 64 KiB come to 100 MiB, about three times the bound.
    for (int i = 0; i < 1600; ++i) {
        docs.push_back(TNativeXml::CreateForSaving("Game"));
        // The number shows later whether a surviving document's memory was left alone while its
        // neighbours were freed.
        docs.back()->Root()->WriteAttributeInteger("N", i);
    }
    const size_t held = TNativeXml::NodeStoreHeldBytes();
    EXPECT_GE(held, 1600 * (size_t{64} << 10));
    // Every 32nd document stays, so every arena keeps a block in use and none can go.
    for (size_t i = 0; i < docs.size(); ++i)
        if (i % 32 != 0)
            docs[i].reset();
    EXPECT_EQ(TNativeXml::NodeStoreHeldBytes(), held);
    for (size_t i = 0; i < docs.size(); i += 32)
        EXPECT_EQ(docs[i]->Root()->ReadAttributeInteger("N", -1), static_cast<int64_t>(i));
    // With the last ones gone, what waits falls to the bound and the rest is given back.
    docs.clear();
    EXPECT_LE(TNativeXml::NodeStoreFreeBytes(), Bound);
    EXPECT_LE(TNativeXml::NodeStoreHeldBytes(), Bound + Arena);
    // A new document takes what waits.
    auto again = TNativeXml::CreateForSaving("Game");
    again->Root()->WriteAttributeInteger("N", 7);
    EXPECT_EQ(again->Root()->ReadAttributeInteger("N", -1), 7);
}
