/*
 * Checks the binary container for XML trees byte by byte: its header, its table of repeated
 * symbols, its node records and its end record, plain or coded. Most cases write a document and
 * read it back, or build records from hex, and compare the trees through one textual description
 * of their nodes. Refusal cases read into a document that already has content and require it
 * unchanged afterwards. The later cases go through scenario files on disk and through the limits
 * on payload and node count, some of which are set by an environment variable that has to be
 * cleared again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include <stdlib.h>

#include "core/Cp1251.h"
#include "core/Errors.h"
#include "simulation/BinaryXml.h"
#include "simulation/Coders.h"
#include "simulation/SimulationFile.h"
#include "xml/NativeXml.h"
#include "xml/XmlText.h"

#include "RichDocument.h"

namespace {

// ReadBack and the writing calls share this key, so both ends of a round trip agree on it; cases
// that store plain or merely compressed data may pass it too.
const std::string TestKey = "00112233445566778899AABBCCDDEEFF";

// Turns hex digits into bytes, two digits a byte, skipping spaces and line feeds: "7A" gives 7 *
// 16 + 10 = 122. Other characters are not checked and a single digit left over at the end is
// dropped, so the byte strings in the cases must be written in whole pairs.
std::string Hex(std::string_view text)
{
    std::string out;
    unsigned value = 0;
    int digits = 0;
    for (const char c : text) {
        if (c == ' ' || c == '\n')
            continue;
        value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10);
        if (++digits == 2) {
            out += static_cast<char>(value);
            value = 0;
            digits = 0;
        }
    }
    return out;
}

// The loop variable is unsigned so that bytes from 80 up shift down to an index of 8 to 15; a
// signed char would give a negative one. The spaces make a failed comparison readable byte by
// byte.
std::string ToHex(std::string_view bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char b : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Ten bytes: four of signature, the version at offset 4, the coder's four-letter name at offsets 5
// to 8 and a line feed. Cases below cut and patch the header by these offsets, and the payload of
// a plain container begins at offset 10.
const std::string NoneHeader = Hex("24 42 58 4D 02 6E 6F 6E 65 0A");

// Every stored field of every node, names and values as text, one line a node.
std::string Describe(const TNativeXml& doc)
{
    // Names and values are given as text, not as symbol IDs, so two trees whose tables are
    // numbered differently still compare equal; the indent makes the nesting part of the
    // comparison. A field left out here would be lost in a round trip without a test noticing, so
    // a new stored field has to be added.
    std::string out;
    std::function<void(const TXmlNode&, int)> walk = [&](const TXmlNode& n, int depth) {
        out += std::string(static_cast<size_t>(depth) * 2, ' ') + std::to_string(static_cast<int>(n.Kind()));
        out += " n=" + n.Name() + " v=" + n.ValueRaw() + " q=" + std::to_string(n.QuoteStyle) +
               " c=" + std::to_string(n.ClosingStyle);
        if (IsContainerKind(n.Kind()))
            out += " d=" + std::to_string(n.DirectNodeCount) + " i=" + std::to_string(n.ValueIndex);
        if (n.Kind() == TsdNodeKind::DocType)
            out += " e=" + n.Document().Symbols().Text(n.DocType().ExternalID) +
                   " s=" + n.Document().Symbols().Text(n.DocType().SystemLiteralID) + "/" + std::to_string(n.DocType().SystemLiteralQuote) +
                   " p=" + n.Document().Symbols().Text(n.DocType().PublicLiteralID) + "/" + std::to_string(n.DocType().PublicLiteralQuote);
        out += "\n";
        for (size_t i = 0; i < n.NodeCount(); ++i)
            walk(*n.Nodes(i), depth + 1);
    };
    for (size_t i = 0; i < doc.NodeCount(); ++i)
        walk(*doc.Nodes(i), 0);
    return out;
}

size_t CountNodes(const TNativeXml& doc)
{
    // Attributes are nodes too: a new "Game" document counts four, the declaration, its two
    // attributes and the root.
    size_t n = 0;
    std::function<void(const TXmlNode&)> walk = [&](const TXmlNode& node) {
        ++n;
        for (size_t i = 0; i < node.NodeCount(); ++i)
            walk(*node.Nodes(i));
    };
    for (size_t i = 0; i < doc.NodeCount(); ++i)
        walk(*doc.Nodes(i));
    return n;
}

struct TReport {
    TsdWarnStyle Level;
    std::string Text;
};

void Listen(TNativeXml& doc, std::vector<TReport>& reports)
{
    // The handler keeps a reference to the list, so the list has to stay alive for as long as the
    // document may report.
    doc.OnDebugOut = [&reports](TsdWarnStyle level, const std::string& text) { reports.push_back({level, text}); };
}

bool Reported(const std::vector<TReport>& reports, TsdWarnStyle level, std::string_view text)
{
    for (const auto& r : reports)
        if (r.Level == level && r.Text.find(text) != std::string::npos)
            return true;
    return false;
}

std::unique_ptr<TNativeXml> ReadBack(std::string_view bytes, uint8_t coderKind = 0, const std::string& key = TestKey)
{
    // Refused bytes leave by the reader's ELoadError. The coder kind and the key are set before
    // reading because the decoder is chosen from the document, not from the name in the file.
    auto doc = TNativeXml::CreateForLoading();
    doc->SetCoderKind(coderKind);
    doc->KeyText = key;
    hv::ReadBinaryData(*doc, bytes);
    return doc;
}

// The bytes are refused with a message holding that text, reported as a failure, and the
// document read into is left as it was, its symbols too.
void ExpectRefusedAndKept(const std::string& bytes, const char* what, const char* message,
                          uint8_t coderKind = TsdCoderKind::None)
{
    // The target starts with a full tree, so a reader that cleared it or hung nodes on it before
    // meeting the damage would change its description. The symbol count is compared as well, since
    // symbols added by a failed read would not show in any node.
    auto doc = MakeRichDocument();
    const std::string before = Describe(*doc);
    const uint32_t symbolsBefore = doc->Symbols().Count();
    std::vector<TReport> reports;
    Listen(*doc, reports);
    doc->SetCoderKind(coderKind);
    doc->KeyText = TestKey;
    try {
        hv::ReadBinaryData(*doc, bytes);
        ADD_FAILURE() << what << ": read without an error";
    } catch (const ELoadError& e) {
        EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << what << ": " << e.what();
        EXPECT_TRUE(Reported(reports, TsdWarnStyle::Fail, e.what())) << what;
    }
    EXPECT_EQ(Describe(*doc), before) << what;
    EXPECT_EQ(doc->Symbols().Count(), symbolsBefore) << what;
}

}  // namespace

// --- the format's own byte vectors ---

TEST(BinaryXmlFormat, EmptyGameIsTheKnownSixtySevenBytes)
{
    const auto doc = TNativeXml::CreateForSaving("Game");
    // Behind the header, 00 says that no symbol is stored. The declaration is 06 with two
    // children, two of them direct, and value index 00, which stands for -1. Each attribute is 01,
    // a name, a value and a quote style. Reference 00 means that the symbol follows inline as a
    // zero byte, a length and the text, so "version" is 00 00 07 and seven letters. The root is
    // 00, three zero numbers, its inline name and a closing style; 10 ends the data.
    const std::string bytes = hv::WriteBinaryData(*doc, TsdCoderKind::None, {});
    EXPECT_EQ(ToHex(bytes),
              ToHex(Hex("24 42 58 4D 02 6E 6F 6E 65 0A 00 06 02 02 00 01 00 00 07 76 65 72 73 69 6F 6E 00 00 03 31 2E 30 "
                        "00 01 00 00 08 65 6E 63 6F 64 69 6E 67 00 00 05 75 74 66 2D 38 00 00 00 00 00 00 00 04 47 61 6D "
                        "65 00 10")));
    ASSERT_EQ(bytes.size(), 67u);

    const auto back = ReadBack(bytes);
    ASSERT_EQ(back->NodeCount(), 2u);
    const TXmlNode& decl = *back->Nodes(0);
    EXPECT_EQ(decl.Kind(), TsdNodeKind::Declaration);
    EXPECT_EQ(decl.DirectNodeCount, 2);
    EXPECT_EQ(decl.ReadAttributeString("version"), "1.0");
    EXPECT_EQ(decl.ReadAttributeString("encoding"), "utf-8");
    ASSERT_NE(back->Root(), nullptr);
    EXPECT_EQ(back->Root()->Name(), "Game");
    EXPECT_EQ(back->Root()->NodeCount(), 0u);
    EXPECT_EQ(Describe(*back), Describe(*doc));
}

TEST(BinaryXmlFormat, GameWithTwoAttributesIsTheKnownNinetyThreeBytes)
{
    auto doc = TNativeXml::CreateForSaving("Game");
    doc->Root()->WriteAttributeString("Name", "1");
    doc->Root()->WriteAttributeString("Version", "1");
    // The value "1" is used twice, so it moves into the table (01 00 01 31) and both attributes
    // refer to it as 02. Reference 0 means inline and 1 means empty, so the first stored symbol is
    // 2. "1.0", used once, stays inline.
    const std::string bytes = hv::WriteBinaryData(*doc, TsdCoderKind::None, {});
    EXPECT_EQ(ToHex(bytes),
              ToHex(Hex("24 42 58 4D 02 6E 6F 6E 65 0A 01 00 01 31 06 02 02 00 01 00 00 07 76 65 72 73 69 6F 6E 00 00 03 "
                        "31 2E 30 00 01 00 00 08 65 6E 63 6F 64 69 6E 67 00 00 05 75 74 66 2D 38 00 00 02 02 00 00 00 04 "
                        "47 61 6D 65 00 01 00 00 04 4E 61 6D 65 02 00 01 00 00 07 56 65 72 73 69 6F 6E 02 00 10")));
    ASSERT_EQ(bytes.size(), 93u);

    const auto back = ReadBack(bytes);
    EXPECT_EQ(back->Root()->ReadAttributeString("Name"), "1");
    EXPECT_EQ(back->Root()->ReadAttributeString("Version"), "1");
    EXPECT_EQ(back->Symbols().Text(1), "1");   // the stored symbol comes first
    EXPECT_EQ(Describe(*back), Describe(*doc));
}

// --- ranking ---

TEST(BinaryXmlRanking, QuickSortLeavesEqualCountsInItsOwnOrder)
{
    // Traced by hand through the exchange procedure: equal counts do not keep their order.
    struct TCase {
        std::vector<uint32_t> Counts;     // use count of IDs 1..n
        std::vector<uint32_t> Expected;   // IDs in ranked order
    };
    const TCase cases[] = {
        {{}, {}},
        {{7}, {1}},
        {{1, 1, 1}, {3, 2, 1}},
        {{2, 2, 2, 2}, {3, 4, 1, 2}},
        {{1, 3, 2, 3, 1}, {2, 4, 3, 5, 1}},
        {{5, 4, 3, 2, 1}, {1, 2, 3, 4, 5}},
        {{0, 2}, {2, 1}},
    };
    for (const TCase& c : cases) {
        std::vector<uint32_t> ids;
        // The counts are looked up by symbol ID and the IDs begin at 1, so place 0 is filled with
        // a dummy to keep the two lists in step.
        std::vector<uint32_t> counts{0};
        for (size_t i = 0; i < c.Counts.size(); ++i) {
            ids.push_back(static_cast<uint32_t>(i + 1));
            counts.push_back(c.Counts[i]);
        }
        hv::RankByUse(ids, counts);
        EXPECT_EQ(ids, c.Expected) << ::testing::PrintToString(c.Counts);
    }
}

TEST(BinaryXmlRanking, AnyCountsComeOutHighestFirst)
{
    std::mt19937 random(1234);
    for (int round = 0; round < 200; ++round) {
        const size_t n = random() % 300;
        std::vector<uint32_t> counts{0};
        std::vector<uint32_t> ids;
        for (size_t i = 0; i < n; ++i) {
            // Odd rounds draw from four values, which gives long runs of equal counts, and even
            // rounds from a thousand. The generator has a fixed seed, so a failing round comes
            // back on the next run. A length of 0 is possible, and the loops below then check
            // nothing.
            counts.push_back(static_cast<uint32_t>(random() % (round % 2 ? 4 : 1000)));
            ids.push_back(static_cast<uint32_t>(i + 1));
        }
        hv::RankByUse(ids, counts);
        std::vector<uint32_t> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted.size(), n);
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(sorted[i], i + 1) << "not a permutation";
        for (size_t i = 1; i < n; ++i)
            ASSERT_GE(counts[ids[i - 1]], counts[ids[i]]) << "round " << round << " position " << i;
    }
}

TEST(BinaryXmlRanking, SymbolsOfEqualUseGetTheSortsOrderInTheStoredTable)
{
    // Element names X, Y, Z (IDs 1, 2, 3), each used twice: the sort turns them round.
    TNativeXml doc;
    TXmlNode* root = doc.AddNode(TsdNodeKind::Element);
    root->SetName("X");
    for (const char* name : {"Y", "Z", "X", "Y", "Z"})
        root->NodeNew(name);
    // With the table in the order Z, Y, X the references are 2, 3 and 4. The root X is therefore
    // named 04 and its children Y, Z, X, Y, Z read 03, 02, 04, 03, 02. Stored in ID order instead,
    // the same tree would give different bytes.
    const std::string bytes = hv::WriteBinaryData(doc, TsdCoderKind::None, {});
    EXPECT_EQ(ToHex(bytes), ToHex(NoneHeader + Hex("03 00 01 5A 00 01 59 00 01 58"    // Z, Y, X
                                                   "00 05 00 00 04 00"                 // X, five children
                                                   "00 00 00 00 03 00 00 00 00 00 02 00 00 00 00 00 04 00"
                                                   "00 00 00 00 03 00 00 00 00 00 02 00 10")));
    EXPECT_EQ(Describe(*ReadBack(bytes)), Describe(doc));
}

// --- values and text ---

TEST(BinaryXmlValues, EmptyValueIsReferenceOneAndReadsBackEmpty)
{
    TNativeXml doc;
    TXmlNode* root = doc.AddNode(TsdNodeKind::Element);
    root->SetName("R");
    root->WriteAttributeString("A", "");
    // Neither name is repeated, so the table is empty and "R" and "A" stand inline. The value is
    // the single byte 01 before the quote style, with no symbol of length zero behind it.
    const std::string bytes = hv::WriteBinaryData(doc, TsdCoderKind::None, {});
    EXPECT_EQ(ToHex(bytes), ToHex(NoneHeader + Hex("00 00 01 01 00 00 00 01 52 00 01 00 00 01 41 01 00 10")));
    const auto back = ReadBack(bytes);
    ASSERT_TRUE(back->Root()->HasAttribute("A"));
    // The attribute is there, but its empty value counts as no value when it is read with a
    // default, so the default comes back. Presence has to be asked for separately.
    EXPECT_EQ(back->Root()->ReadAttributeString("A", "default"), "default");
    EXPECT_EQ(back->Root()->AttributeByName("A")->ValueID, 0u);
}

TEST(BinaryXmlValues, TextIsCodePage1251InTheFileAndRoundTrips)
{
    struct TCase {
        std::string Value;       // as the program writes it
        std::string FileBytes;   // the symbol's bytes in the container
        std::string ReadBack;
    };
    const TCase cases[] = {
        {"\"&'<>", "&quot;&amp;&apos;&lt;&gt;", "\"&'<>"},
        {"a\r\nb\tc", "a\r\nb\tc", "a\r\nb\tc"},
        {"Станция №1", Hex("D1 F2 E0 ED F6 E8 FF 20 B9 31"), "Станция №1"},
        {"снег ☃", Hex("F1 ED E5 E3 20 3F"), "снег ?"},
    };
    for (const TCase& c : cases) {
        auto doc = TNativeXml::CreateForSaving("Game");
        doc->Root()->WriteAttributeString("T", c.Value);
        const std::string bytes = hv::WriteBinaryData(*doc, TsdCoderKind::None, {});
        // The search includes the length byte in front of the text, so a longer symbol that merely
        // contains the bytes does not pass. One byte is enough because the longest value here, the
        // five escaped characters, takes 25. A character outside the code page is stored as "?"
        // and stays one after reading.
        const std::string inFile = std::string(1, static_cast<char>(c.FileBytes.size())) + c.FileBytes;
        EXPECT_NE(bytes.find(inFile), std::string::npos) << c.Value << ": " << ToHex(bytes);
        EXPECT_EQ(ReadBack(bytes)->Root()->ReadAttributeString("T"), c.ReadBack) << c.Value;
    }
}

TEST(BinaryXmlValues, EveryCodePageByteReadsAsTheSharedCodecHasIt)
{
    // The 255 bytes need a length of two bytes: FF 01 is 127 + 1 * 128 = 255. The value stands
    // inline, so no table is needed.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    // One CharData at the top level with the 255 bytes inline.
    const std::string bytes = NoneHeader + Hex("00 02 00 00 FF 01") + all + Hex("10");
    const auto doc = ReadBack(bytes);
    ASSERT_EQ(doc->NodeCount(), 1u);
    EXPECT_EQ(doc->Nodes(0)->Value(), hv::Cp1251ToUtf8(all));
}

TEST(BinaryXmlValues, TextsThatMeetInCodePage1251ShareOneStoredSymbol)
{
    auto doc = TNativeXml::CreateForSaving("Game");
    TXmlNode& root = *doc->Root();
    root.NodeNew("A");
    root.NodeNew("B")->WriteAttributeString("V", "☃x");
    root.NodeNew("B")->WriteAttributeString("V", "☃x");
    root.NodeNew("B")->WriteAttributeString("V", "?x");
    // In memory "☃x" and "?x" are two symbols, used twice and once. In the code page both are
    // "?x", so they have to be merged before the uses are counted; otherwise the file would hold
    // the same bytes twice, and the reader reports that as a failure.
    const std::string bytes = hv::WriteBinaryData(*doc, TsdCoderKind::None, {});
    std::vector<TReport> reports;
    auto back = TNativeXml::CreateForLoading();
    Listen(*back, reports);
    hv::ReadBinaryData(*back, bytes);
    EXPECT_FALSE(Reported(reports, TsdWarnStyle::Fail, "duplicate symbol!"));
    const auto elements = back->Root()->ChildElements();
    ASSERT_EQ(elements.size(), 4u);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(elements[i]->ReadAttributeString("V"), "?x");
    // "V", "B" and "?x" are stored, each once.
    EXPECT_EQ(static_cast<unsigned char>(bytes[10]), 3u);
}

// --- reading: versions, coders, damage ---

TEST(BinaryXmlRead, OlderVersionIsReadWithAWarning)
{
    auto doc = TNativeXml::CreateForSaving("Game");
    std::string bytes = hv::WriteBinaryData(*doc, TsdCoderKind::None, {});
    // Offset 4 holds the version. The rest of the bytes stay as version 2 has them, so the tree
    // must come out the same, with a warning as the one difference.
    bytes[4] = 1;
    std::vector<TReport> reports;
    auto back = TNativeXml::CreateForLoading();
    Listen(*back, reports);
    hv::ReadBinaryData(*back, bytes);
    EXPECT_TRUE(Reported(reports, TsdWarnStyle::Warn, "loading binary version=1, current version=2"));
    EXPECT_EQ(Describe(*back), Describe(*doc));
}

TEST(BinaryXmlRead, DamagedDataIsRefusedWithItsReportAndTheDocumentKept)
{
    // The whole payload of an empty game is 57 bytes, so its plain size takes the one byte at
    // offset 10 and the coded data begins at 11. The damaged variants replace just that byte: with
    // a number five bytes long, or with a size of 5 that is less than the data unpacks to.
    const std::string zlibFile = hv::WriteBinaryData(*TNativeXml::CreateForSaving("Game"), TsdCoderKind::Zlib, {});
    std::string fivePlain = zlibFile.substr(0, 10) + Hex("80 80 80 80 01") + zlibFile.substr(11);
    std::string deep = NoneHeader + Hex("01 00 01 52");   // one stored symbol, "R"
    // Each record is an element "R" with one child, so one more container stands open than the
    // depth limit allows by the time the closing text is reached.
    for (size_t i = 0; i <= hv::MaxNodeDepth; ++i)
        deep += Hex("00 01 00 00 02 00");
    deep += Hex("02 01");

    struct TCase {
        const char* What;
        std::string Bytes;
        uint8_t CoderKind;
        const char* Message;
    };
    // Each case breaks one rule and leaves the bytes before it good, so the message tells which
    // check refused it. Numbers hold seven bits a byte, lowest first: the child count FF FF 7F is
    // 2097151 with four bytes behind the element's record, and the style 80 02 is 256, one more
    // than a byte holds. A reference is one ahead of its symbol, so 05 fails as ID 4.
    const TCase cases[] = {
        {"other signature", "$BXN" + zlibFile.substr(4), TsdCoderKind::Zlib, "invalid binary xml stream"},
        {"too short for a signature", "$BX", TsdCoderKind::None, "invalid binary xml stream"},
        {"newer version", NoneHeader.substr(0, 4) + "\x03" + NoneHeader.substr(5) + Hex("00 10"), TsdCoderKind::None,
         "incompatible binary version"},
        {"header cut", NoneHeader.substr(0, 7), TsdCoderKind::None, "unexpected end of data"},
        {"coded without a decoder", zlibFile, TsdCoderKind::None, "OnDecode event unassigned"},
        {"plain size of five bytes", fivePlain, TsdCoderKind::Zlib, "invalid cardinal reader"},
        {"plain size too small", zlibFile.substr(0, 10) + "\x05" + zlibFile.substr(11), TsdCoderKind::Zlib, "plain size"},
        {"node varint of five bytes", NoneHeader + Hex("00 80 80 80 80 00"), TsdCoderKind::None, "invalid cardinal reader"},
        {"symbol count beyond the data", NoneHeader + Hex("7F 00 01 41 10"), TsdCoderKind::None, "symbol count"},
        {"symbol length beyond the data", NoneHeader + Hex("01 00 09 41 42 10"), TsdCoderKind::None, "unexpected end of data"},
        {"symbol count wider than 32 bits", NoneHeader + Hex("FF FF FF FF 7F 10"), TsdCoderKind::None, "invalid cardinal reader"},
        {"unknown kind", NoneHeader + Hex("00 11 10"), TsdCoderKind::None, "unknown element type 17"},
        {"reference beyond the table", NoneHeader + Hex("00 02 05 10"), TsdCoderKind::None, "string ID not found"},
        {"no end record", NoneHeader + Hex("00 02 01"), TsdCoderKind::None, "unexpected end of data"},
        {"empty payload", NoneHeader, TsdCoderKind::None, "unexpected end of data"},
        {"data after the end record", NoneHeader + Hex("00 02 01 10 00"), TsdCoderKind::None, "data after the end record"},
        {"end record inside an element", NoneHeader + Hex("00 00 02 00 00 01 00 02 01 10 02 01"), TsdCoderKind::None,
         "end record inside the unfinished element"},
        {"direct node count beyond the children", NoneHeader + Hex("00 00 01 02 00 01 00 02 01 10"), TsdCoderKind::None,
         "direct node count or value index"},
        {"value index beyond the children", NoneHeader + Hex("00 00 01 00 02 01 00 02 01 10"), TsdCoderKind::None,
         "direct node count or value index"},
        {"child count beyond the data", NoneHeader + Hex("00 00 FF FF 7F 00 00 01 00 10"), TsdCoderKind::None, "beyond the end of the data"},
        {"style out of range", NoneHeader + Hex("00 0F 01 80 02 10"), TsdCoderKind::None, "out of range"},
        // Attributes amid a run of good ones: the run stops short of them and they are refused.
        {"attribute reference beyond the table", NoneHeader + Hex("01 00 01 41 00 03 03 00 02 00 01 02 02 00 01 02 05 00 01 02 02 00 10"),
         TsdCoderKind::None, "string ID not found: 4"},
        {"attribute style out of range", NoneHeader + Hex("01 00 01 41 00 03 03 00 02 00 01 02 02 00 01 02 02 80 02 01 02 02 00 10"),
         TsdCoderKind::None, "style value out of range"},
        {"attribute cut short", NoneHeader + Hex("01 00 01 41 00 03 03 00 02 00 01 02 02 00 01 02 02 00 01 02"),
         TsdCoderKind::None, "unexpected end of data"},
        {"nested too deep", deep, TsdCoderKind::None, "nested deeper than"},
    };
    for (const TCase& c : cases)
        ExpectRefusedAndKept(c.Bytes, c.What, c.Message, c.CoderKind);
}

TEST(BinaryXmlRead, DuplicateSymbolIsReportedAndReadingGoesOn)
{
    // Two stored "A"; the root is named by the second, its attribute by the first.
    const std::string bytes =
        NoneHeader + Hex("02 00 01 41 00 01 41 00 01 01 00 03 00 01 02 02 00 10");
    std::vector<TReport> reports;
    auto doc = TNativeXml::CreateForLoading();
    Listen(*doc, reports);
    hv::ReadBinaryData(*doc, bytes);
    EXPECT_TRUE(Reported(reports, TsdWarnStyle::Fail, "duplicate symbol!"));
    ASSERT_NE(doc->Root(), nullptr);
    // The second "A" keeps an ID of its own although its text is already known. Were it merged
    // into the first, the symbols after it would shift and later references would name the wrong
    // ones. The attribute is named by ID 1 and is still found by its text.
    EXPECT_EQ(doc->Root()->NameID, 2u);
    EXPECT_EQ(doc->Root()->Name(), "A");
    EXPECT_EQ(doc->Root()->ReadAttributeString("A"), "A");
}

TEST(BinaryXmlRead, NoneContainerReadsWithAnyCoderKindAndCodedOnlyWithItsOwn)
{
    // A plain container needs no decoder, so even a kind that no coder has, such as 9, does no
    // harm. A coded one is unpacked by the reader's own kind, and a wrong choice ends in
    // ELoadError, not in a wrong tree.
    const auto doc = MakeRichDocument();
    const std::string none = hv::WriteBinaryData(*doc, TsdCoderKind::None, TestKey);
    for (const uint8_t kind : {TsdCoderKind::None, TsdCoderKind::Zlib, TsdCoderKind::Aesz, uint8_t{9}})
        EXPECT_EQ(Describe(*ReadBack(none, kind)), Describe(*doc)) << int(kind);
    // The decoder of the reading kind is used whatever the file names.
    const std::string zlib = hv::WriteBinaryData(*doc, TsdCoderKind::Zlib, TestKey);
    const std::string aesz = hv::WriteBinaryData(*doc, TsdCoderKind::Aesz, TestKey);
    EXPECT_EQ(Describe(*ReadBack(zlib, TsdCoderKind::Zlib)), Describe(*doc));
    EXPECT_EQ(Describe(*ReadBack(aesz, TsdCoderKind::Aesz)), Describe(*doc));
    EXPECT_THROW(ReadBack(zlib, TsdCoderKind::Aesz), ELoadError);
    EXPECT_THROW(ReadBack(aesz, TsdCoderKind::Zlib), ELoadError);
}

TEST(BinaryXmlRead, ProgressFollowsTheTableAndEveryHundredNodes)
{
    TNativeXml doc;
    for (int i = 0; i < 250; ++i)
        doc.AddNode(TsdNodeKind::Comment);
    const std::string bytes = hv::WriteBinaryData(doc, TsdCoderKind::None, {});
    // Ten bytes of header, one for the empty table, 250 comments of two bytes each (the kind and
    // the empty value) and the end record. Progress is thus due at 11 behind the table, at 11 +
    // 200 = 211 and at 411; the last fifty nodes bring no call of their own.
    ASSERT_EQ(bytes.size(), 10u + 1 + 500 + 1);
    std::vector<size_t> positions;
    auto back = TNativeXml::CreateForLoading();
    back->OnProgress = [&](size_t position) { positions.push_back(position); };
    hv::ReadBinaryData(*back, bytes);
    EXPECT_EQ(positions, (std::vector<size_t>{11, 211, 411}));
    EXPECT_EQ(back->NodeCount(), 250u);
}

// Elements with attributes inside an element, as panels have them, built record by record so that
// the end of every node is known: progress comes exactly after every hundredth node, and values
// inline or referred to in two bytes read as written.
TEST(BinaryXmlRead, ProgressInsideElementsComesAfterEveryHundredthNode)
{
    const int groups = 200;
    std::string bytes = NoneHeader + Hex("02 00 01 41 00 01 42");   // "A" is reference 2, "B" 3
    const size_t tableEnd = bytes.size();
    std::vector<size_t> nodeEnds;
    // Adds one node's record and notes where it ends, so the expected positions come from the
    // bytes themselves and not from the reader under test. A call must therefore add exactly one
    // whole record.
    const auto record = [&](const std::string& hex) {
        bytes += Hex(hex);
        nodeEnds.push_back(bytes.size());
    };
    record("00 C8 01 00 00 02 00");   // the root "A" with 200 children (a two-byte count)
    // Four nodes a group and the root make 801, so progress is expected eight times after the call
    // for the table. Each group's "zz" is inline and gets a new symbol although the text repeats,
    // which is why the table ends with 2 + 200 symbols.
    for (int g = 0; g < groups; ++g) {
        record("00 03 03 00 03 00");          // an element "B" with three attributes
        record("01 02 03 00");                // A="B"
        record("01 03 00 00 02 7A 7A 01");    // B="zz", the value inline, quote style 1
        record("01 02 83 00 00");             // A="B" referred to in two bytes
    }
    bytes += Hex("10");
    std::vector<size_t> expected{tableEnd};
    for (size_t n = 100; n <= nodeEnds.size(); n += 100)
        expected.push_back(nodeEnds[n - 1]);

    std::vector<size_t> positions;
    auto back = TNativeXml::CreateForLoading();
    back->OnProgress = [&](size_t position) { positions.push_back(position); };
    hv::ReadBinaryData(*back, bytes);
    EXPECT_EQ(positions, expected);
    EXPECT_EQ(back->TotalNodeCount(), nodeEnds.size());
    const TXmlNode* root = back->Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "A");
    ASSERT_EQ(root->NodeCount(), size_t{groups});
    for (const size_t g : {size_t{0}, size_t{groups / 2}, size_t{groups - 1}}) {
        const TXmlNode& b = *root->Nodes(g);
        EXPECT_EQ(b.Name(), "B");
        EXPECT_EQ(b.Parent(), root);
        ASSERT_EQ(b.NodeCount(), 3u);
        EXPECT_EQ(b.Nodes(0)->Value(), "B");
        EXPECT_EQ(b.Nodes(1)->Name(), "B");
        EXPECT_EQ(b.Nodes(1)->Value(), "zz");
        EXPECT_EQ(b.Nodes(1)->QuoteStyle, 1);
        EXPECT_EQ(b.Nodes(2)->Value(), "B");
        EXPECT_EQ(b.Nodes(2)->Parent(), &b);
    }
    // Every symbol used once adds one to the table, in the order read.
    EXPECT_EQ(back->Symbols().Count(), 2u + groups);
}

// Numbers may take more bytes than they need; amid plain records they read as their value.
TEST(BinaryXmlRead, LongFormsOfSmallNumbersAmidPlainRecordsReadAsTheirValue)
{
    // The high bit of a byte says that another follows, so zero groups may pad a number: 82 80 00
    // is 2 + 0 + 0 and still names "A". Plain records stand before and behind the padded ones, so
    // a reader with a quick way for short records has to leave it and find its place again.
    const std::string plain = Hex("01 02 03 00");   // A="B"
    std::string bytes = NoneHeader + Hex("02 00 01 41 00 01 42") + Hex("00 06 06 00 02 00") + plain;
    bytes += Hex("01 82 80 00 03 00");   // the name in three bytes
    bytes += Hex("01 83 00 02 00");      // B="A" with the name in two bytes
    bytes += Hex("01 02 83 80 00 01");   // the value in three bytes, quote style 1
    bytes += Hex("01 02 03 82 00");      // quote style 2 in two bytes
    bytes += plain + Hex("10");
    const auto doc = ReadBack(bytes);
    const TXmlNode* root = doc->Root();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->NodeCount(), 6u);
    const std::vector<std::string> expected{"A=B/0", "A=B/0", "B=A/0", "A=B/1", "A=B/2", "A=B/0"};
    for (size_t i = 0; i < expected.size(); ++i) {
        const TXmlNode& a = *root->Nodes(i);
        EXPECT_EQ(a.Name() + "=" + a.Value() + "/" + std::to_string(a.QuoteStyle), expected[i]) << i;
    }
}

namespace {

// Three children of an element, a damaged record among them, with the refusal it must bring.
struct TDamagedChildren {
    const char* What;
    const char* Children;
    const char* Message;
};

// Each case's children are read after head (the header, the table and the root's own record)
// and before good (the root's other children), and are refused as the damaged record is alone.
void ExpectEachRefusedAmidGoodOnes(const std::string& head, const std::string& good,
                                   std::initializer_list<TDamagedChildren> cases)
{
    // The end record is added behind the good children, so the input does not simply stop after
    // the damage; the refusal has to come from the damaged record.
    for (const TDamagedChildren& c : cases)
        ExpectRefusedAndKept(head + Hex(c.Children) + good + Hex("10"), c.What, c.Message);
}

}  // namespace

// Damaged records inside an element with more records behind them: refused as they are on their
// own, whatever way of reading the good records around them takes.
TEST(BinaryXmlRead, DamagedRecordsAmidGoodOnesAreRefused)
{
    const std::string table = Hex("02 00 01 41 00 01 42");   // "A" is reference 2, "B" 3
    // The message gives the symbol ID, one less than the reference: 81 01 is 1 + 128 = 129 and
    // fails as 128, and 81 81 01 is 1 + 128 + 16384 = 16513 and fails as 16512. An inline length
    // of 7F asks for 127 bytes, more than all the records behind it hold.
    const std::string good = Hex("01 02 03 00 01 03 02 00 01 02 03 00");
    // The root's three children, the damaged one among them.
    ExpectEachRefusedAmidGoodOnes(NoneHeader + table + Hex("00 03 00 00 02 00"), good, {
        {"inline value past the end", "01 02 03 00 01 02 03 00 01 02 00 00 7F 41 41 41", "unexpected end of data"},
        {"element name beyond the table", "00 00 00 00 09 00 01 02 03 00 01 02 03 00", "string ID not found: 8"},
        {"two-byte value beyond the table", "01 02 03 00 01 02 81 01 00 01 02 03 00", "string ID not found: 128"},
        {"two-byte name beyond the table", "01 02 03 00 01 81 01 03 00 01 02 03 00", "string ID not found: 128"},
        {"three-byte name beyond the table", "01 81 81 01 03 00 01 02 03 00 01 02 03 00", "string ID not found: 16512"},
        {"two-byte name, inline value past the end", "01 02 03 00 01 02 03 00 01 81 00 00 00 7F 41 41",
         "unexpected end of data"},
        {"name used once beyond the data", "01 00 00 7F 41 41 41 01 02 03 00 01 02 03 00", "unexpected end of data"},
        {"child element's direct count beyond its children", "00 01 02 00 02 00 01 02 03 00 01 02 03 00",
         "direct node count or value index"},
        {"child element's value index beyond its children", "00 01 00 02 02 00 01 02 03 00 01 02 03 00",
         "direct node count or value index"},
        {"child element's children beyond the data", "00 7F 00 00 02 00 01 02 03 00 01 02 03 00",
         "beyond the end of the data"},
        {"style of five bytes", "01 02 03 80 80 80 80 01 01 02 03 00 01 02 03 00", "invalid cardinal reader"},
        {"style past a byte", "01 02 03 80 04 01 02 03 00 01 02 03 00", "style value out of range"},
        {"end record before the last child", "01 02 03 00 01 02 03 00 10 01 02 03 00 01 02 03 00",
         "end record inside the unfinished element «A»"},
    });
}

namespace {

// A table of count symbols, "y1" to "y200" for references 2 to 201 at most: with 126 or more,
// every reference of one byte but 0 names a symbol, and records of one-byte references are read
// several at a time.
std::string LargeTable(int count = 200)
{
    std::string out;
    // The count is written in the container's own number form: one byte below 128, else the low
    // seven bits with the high bit set and then the rest, so 200 becomes C8 01. Two bytes reach as
    // far as 16383.
    if (count < 128)
        out += static_cast<char>(count);
    else
        out += std::string{static_cast<char>(0x80 | (count & 0x7F)), static_cast<char>(count >> 7)};
    for (int id = 1; id <= count; ++id) {
        const std::string text = "y" + std::to_string(id);
        // Each symbol is a zero byte, a length and its text, as in the stored table of a written
        // file; the longest text, "y200", has four characters, so one byte holds the length.
        out += '\0';
        out += static_cast<char>(text.size());
        out += text;
    }
    return out;
}

}  // namespace

// Under a large table the records around a damaged one are read in pairs; the damaged one is
// still refused as it is on its own.
TEST(BinaryXmlRead, DamagedRecordsAmidGoodOnesAreRefusedUnderALargeTable)
{
    // With 200 symbols a reference of one byte, at most 127, cannot miss the table, so the bad
    // references here take two: 81 02 is 1 + 2 * 128 = 257 and fails as ID 256. Some cases put a
    // plain record before the damaged one and some do not, so it falls on either place of a pair.
    const std::string good = Hex("01 02 03 00 01 04 05 00 01 02 03 00");
    // Three of the root's six children, the damaged one among them.
    ExpectEachRefusedAmidGoodOnes(NoneHeader + LargeTable() + Hex("00 06 00 00 02 00"), good, {
        {"inline value past the end behind a plain record", "01 02 03 00 01 02 00 00 7F 41 41 41",
         "unexpected end of data"},
        {"inline name past the end", "01 00 00 7F 41 41 41 01 02 03 00 01 02 03 00", "unexpected end of data"},
        {"two-byte value beyond the table", "01 02 03 00 01 02 81 02 00 01 02 03 00", "string ID not found: 256"},
        {"two-byte value beyond the table first", "01 02 81 02 00 01 02 03 00 01 02 03 00",
         "string ID not found: 256"},
        {"two-byte name beyond the table", "01 02 03 00 01 81 02 03 00 01 02 03 00", "string ID not found: 256"},
        {"element name beyond the table", "00 00 00 00 81 02 00 01 02 03 00 01 02 03 00", "string ID not found: 256"},
        {"child element's direct count beyond its children", "00 01 02 00 02 00 01 02 03 00 01 02 03 00",
         "direct node count or value index"},
        {"style past a byte behind a plain record", "01 02 03 00 01 02 03 80 04 01 02 03 00",
         "style value out of range"},
        {"child element's children beyond the data", "00 7F 01 00 02 00 01 02 03 00 01 02 03 00",
         "beyond the end of the data"},
    });
}

// The largest one-byte reference names the table's last symbol only once the table holds 126.
TEST(BinaryXmlRead, OneByteReferencesNameSymbolsOnlyWhereTheTableHoldsThem)
{
    // Two attributes under the root, the first named by reference 127.
    const std::string records = Hex("00 02 02 00 02 00 01 7F 02 00 01 02 03 00 10");
    // 7F is reference 127, which is symbol 126. With 126 symbols it is the last one, "y126"; with
    // one fewer the very same records have to be refused, so a reader may not skip the check
    // merely because the reference is short.
    const auto doc = ReadBack(NoneHeader + LargeTable(126) + records);
    ASSERT_NE(doc->Root(), nullptr);
    ASSERT_EQ(doc->Root()->NodeCount(), 2u);
    EXPECT_EQ(doc->Root()->Nodes(0)->Name(), "y126");
    ExpectRefusedAndKept(NoneHeader + LargeTable(125) + records, "125 symbols", "string ID not found: 126");
}

// The direct node count tells a reader how many attributes lead an element's children, but a
// file may say otherwise, and attributes may stand anywhere among the children: every child is
// read where it stands, and the count is kept as stored.
TEST(BinaryXmlRead, ChildrenReadAsTheyStandWhateverTheDirectCountSays)
{
    // These two build lines in exactly the form that Describe gives, so a change of that form has
    // to be made here too. The value index is -1 throughout because the records store it as 00.
    const auto attribute = [](const char* name, const char* value, int depth) {
        return std::string(static_cast<size_t>(depth) * 2, ' ') + "1 n=" + name + " v=" + value + " q=0 c=0\n";
    };
    const auto element = [](const char* name, int direct, int depth) {
        return std::string(static_cast<size_t>(depth) * 2, ' ') + "0 n=" + name + " v= q=0 c=0 d=" +
               std::to_string(direct) + " i=-1\n";
    };
    struct TCase {
        const char* What;
        const char* Element;   // the root's one child, all of it
        std::string Expected;  // the child as described
    };
    const TCase cases[] = {
        {"fewer attributes counted than there are", "00 03 01 00 02 00 01 02 03 00 01 04 05 00 01 06 07 00",
         element("y1", 1, 1) + attribute("y1", "y2", 2) + attribute("y3", "y4", 2) + attribute("y5", "y6", 2)},
        {"none counted", "00 02 00 00 02 00 01 02 03 00 01 04 05 00",
         element("y1", 0, 1) + attribute("y1", "y2", 2) + attribute("y3", "y4", 2)},
        {"more counted than there are", "00 03 03 00 02 00 01 02 03 00 00 00 00 00 04 00 01 06 07 00",
         element("y1", 3, 1) + attribute("y1", "y2", 2) + element("y3", 0, 2) + attribute("y5", "y6", 2)},
        {"an attribute behind a child element",
         "00 03 02 00 02 00 01 02 03 00 00 01 01 00 04 00 01 08 09 00 01 06 07 00",
         element("y1", 2, 1) + attribute("y1", "y2", 2) + element("y3", 1, 2) + attribute("y7", "y8", 3) +
             attribute("y5", "y6", 2)},
        {"a value used once between plain ones", "00 03 03 00 02 00 01 02 03 00 01 04 00 00 02 7A 7A 00 01 06 07 00",
         element("y1", 3, 1) + attribute("y1", "y2", 2) + attribute("y3", "zz", 2) + attribute("y5", "y6", 2)},
    };
    for (const TCase& c : cases) {
        // The root has the case's element as its single child, which is why the expected lines
        // start at depth 1. References run one ahead of the names: 02 is "y1", 03 is "y2".
        const auto doc = ReadBack(NoneHeader + LargeTable() + Hex("00 01 00 00 02 00") + Hex(c.Element) + Hex("10"));
        EXPECT_EQ(Describe(*doc), element("y1", 0, 0) + c.Expected) << c.What;
    }
}

// What the data must still hold for a container's children is counted across every open
// container, and afresh for a container that follows a finished one at the top level: a count
// the data can just hold reads, one more is refused. Each child here is a text, a record of two
// bytes, the least a child can take.
TEST(BinaryXmlRead, ChildCountsAreBoundedByTheDataLeftExactly)
{
    const std::string table = Hex("02 00 01 41 00 01 42");
    const auto texts = [](int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += Hex("02 03");
        return out;
    };
    // The root holds an element of count children, ten texts under it, and a text of its own.
    const auto nested = [&](int count) {
        // Behind the inner element's record lie eleven texts of two bytes and the end record, 23
        // bytes. Ten children need 20 and the root's last text 2 more, which fits; eleven need 22
        // + 2 = 24. Counted for the inner element alone, eleven would wrongly pass.
        return NoneHeader + table + Hex("00 02 00 00 02 00 00") + static_cast<char>(count) + Hex("00 00 03 00") +
               texts(10) + texts(1) + Hex("10");
    };
    // The root holds a text; a second element of count children and ten texts follows it.
    const auto following = [&](int count) {
        // Here the root is finished before the second element opens, so nothing is still owed to
        // it. Behind that element's record lie 21 bytes: ten children need 20 and are read, eleven
        // need 22 and are refused.
        return NoneHeader + table + Hex("00 01 00 00 02 00") + texts(1) + Hex("00") + static_cast<char>(count) +
               Hex("00 00 03 00") + texts(10) + Hex("10");
    };
    // Both shapes come to thirteen nodes: two elements, the ten texts and the one text that
    // belongs to the root.
    EXPECT_EQ(CountNodes(*ReadBack(nested(10))), 13u);
    EXPECT_EQ(CountNodes(*ReadBack(following(10))), 13u);
    for (const std::string& bytes : {nested(11), following(11)}) {
        try {
            ReadBack(bytes);
            ADD_FAILURE() << "read without an error";
        } catch (const ELoadError& e) {
            EXPECT_NE(std::string(e.what()).find("beyond the end of the data"), std::string::npos) << e.what();
        }
    }
}

// Long runs of attributes under one element, as panels have them: more of them than a node block
// holds, references of two bytes, symbols used once standing inline, quote styles of two bytes.
TEST(BinaryXmlRead, LongAttributeRunsReadBackAsWritten)
{
    struct TCase {
        const char* What;
        int Attributes;
        int Distinct;   // names and values; 0: every value used once
        uint8_t Quote;
    };
    const TCase cases[] = {
        {"more attributes than a node block holds", 5000, 3, 0},
        {"references past 127", 700, 300, 1},
        {"values used once", 400, 0, 0},
        {"quote styles past 127", 300, 4, 200},
    };
    for (const TCase& c : cases) {
        auto doc = TNativeXml::CreateForSaving("Game");
        TXmlNode* list = doc->Root()->NodeNew("List");
        for (int i = 0; i < c.Attributes; ++i) {
            // Names repeat under one element here, so each attribute is added as a node of its own
            // and not written by name. With no distinct count given, seven names are shared while
            // the values "u0", "u1" and so on each occur once and therefore stand inline.
            TXmlNode* a = list->AddNode(TsdNodeKind::Attribute);
            a->SetName("n" + std::to_string(c.Distinct ? i % c.Distinct : i % 7));
            a->SetValue((c.Distinct ? "v" : "u") + std::to_string(c.Distinct ? i % c.Distinct : i));
            a->QuoteStyle = c.Quote;
        }
        // The list ends inside the run's container and a sibling follows it.
        list->NodeNew("Inner")->WriteAttributeInteger("X", 1);
        doc->Root()->NodeNew("After")->WriteAttributeInteger("Y", 2);
        for (const uint8_t kind : {TsdCoderKind::None, TsdCoderKind::Aesz}) {
            const std::string bytes = hv::WriteBinaryData(*doc, kind, TestKey);
            auto back = TNativeXml::CreateForLoading();
            back->SetCoderKind(kind);
            back->KeyText = TestKey;
            std::vector<size_t> positions;
            back->OnProgress = [&](size_t position) { positions.push_back(position); };
            hv::ReadBinaryData(*back, bytes);
            EXPECT_EQ(Describe(*back), Describe(*doc)) << c.What;
            // One call comes for the table and one for each full hundred nodes. The first case has
            // 5009 nodes: three of the declaration, the root, the list, its 5000 attributes, and
            // two elements with an attribute each, which makes 51 calls.
            EXPECT_EQ(positions.size(), 1 + CountNodes(*doc) / 100) << c.What;
            EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << c.What;
        }
    }
}

TEST(BinaryXmlRead, ReportsNameTheCoderAndTheCounts)
{
    const auto doc = MakeRichDocument();
    const std::string bytes = hv::WriteBinaryData(*doc, TsdCoderKind::Aesz, TestKey);
    std::vector<TReport> reports;
    auto back = TNativeXml::CreateForLoading();
    Listen(*back, reports);
    back->SetCoderKind(TsdCoderKind::Aesz);
    back->KeyText = TestKey;
    hv::ReadBinaryData(*back, bytes);
    // The plain size is taken from the uncoded container less its ten bytes of header. A coded
    // file has that number between the header and the data, in one byte below 128 and otherwise
    // two, and the reported compressed size leaves out both.
    const std::string plain = std::to_string(hv::WriteBinaryData(*doc, TsdCoderKind::None, {}).size() - 10);
    const size_t headerSize = 10 + (std::stoul(plain) < 128 ? 1 : 2);
    EXPECT_TRUE(Reported(reports, TsdWarnStyle::Info,
                         "coder name: aesz, compressed size: " + std::to_string(bytes.size() - headerSize) +
                             ", plain size: " + plain));
    EXPECT_TRUE(Reported(reports, TsdWarnStyle::Info, "total node count: " + std::to_string(CountNodes(*doc))));
}

// --- writing ---

TEST(BinaryXmlWrite, EveryKindRoundTripsWithEachCoder)
{
    const auto doc = MakeRichDocument();
    for (const uint8_t kind : {TsdCoderKind::None, TsdCoderKind::Zlib, TsdCoderKind::Aesz}) {
        const std::string bytes = hv::WriteBinaryData(*doc, kind, TestKey);
        // The coder kind itself is the index into the names, so this also pins the values 0, 1 and
        // 2 for none, zlib and aesz.
        EXPECT_EQ(hv::BinaryCoderName(bytes), (std::array<std::string, 3>{"none", "zlib", "aesz"}[kind]));
        const auto back = ReadBack(bytes, kind);
        EXPECT_EQ(Describe(*back), Describe(*doc)) << int(kind);
        EXPECT_EQ(back->Root()->ReadAttributeString("Notes"), "\"кавычки\" & 'апостроф' <теги>\r\nвторая строка\tтаб");
    }
}

TEST(BinaryXmlWrite, WritingLeavesTheDocumentAsItWasAndRepeatsItsBytes)
{
    const auto doc = MakeRichDocument();
    const std::string before = Describe(*doc);
    const uint32_t symbols = doc->Symbols().Count();
    for (const uint8_t kind : {TsdCoderKind::None, TsdCoderKind::Zlib, TsdCoderKind::Aesz}) {
        const std::string once = hv::WriteBinaryData(*doc, kind, TestKey);
        // The same tree with the same key has to give the same bytes for all three coders, so
        // nothing may vary from one call to the next or be left behind in the document by the
        // first.
        EXPECT_EQ(hv::WriteBinaryData(*doc, kind, TestKey), once) << int(kind);
    }
    EXPECT_EQ(Describe(*doc), before);
    EXPECT_EQ(doc->Symbols().Count(), symbols);
    // Ranking by use reorders the symbols for the file. If it renumbered the document's own table,
    // the IDs held by its nodes would point at other texts, so the first symbol must still be the
    // one it was.
    EXPECT_EQ(doc->Symbols().Text(1), "version");
}

TEST(BinaryXmlWrite, ManyNodesAndSymbolsNeedWideNumbers)
{
    // Counts and IDs above 127 and 16383 take two and three varint bytes.
    auto doc = TNativeXml::CreateForSaving("Game");
    TXmlNode* list = doc->Root()->NodeNew("Sections");
    // The 17000 children need a count of three bytes. The numbers 0 to 299 occur both as ID and as
    // X, so they are stored, and most references to them take two bytes; an ID from 300 up occurs
    // once and stands inline.
    for (int i = 0; i < 17000; ++i) {
        TXmlNode* s = list->NodeNew("Section");
        s->WriteAttributeInteger("ID", i);
        s->WriteAttributeInteger("X", i % 300);   // 300 values used many times
    }
    for (const uint8_t kind : {TsdCoderKind::None, TsdCoderKind::Aesz}) {
        const auto back = ReadBack(hv::WriteBinaryData(*doc, kind, TestKey), kind);
        EXPECT_EQ(Describe(*back), Describe(*doc));
    }
}

TEST(BinaryXmlWrite, TreesTheContainerCannotHoldAreRefused)
{
    struct TCase {
        const char* What;
        std::function<void(TNativeXml&)> Spoil;
        const char* Message;
    };
    // Each function spoils a good document in one way. The lowest allowed value index is -1,
    // stored as zero, so -2 has no stored form. A text may not have children because its record
    // has no place for a child count.
    const TCase cases[] = {
        {"end tag as a node", [](TNativeXml& d) { d.Root()->AddNode(TsdNodeKind::EndTag); }, "wrong element type"},
        {"error node", [](TNativeXml& d) { d.AddNode(TsdNodeKind::Error); }, "wrong element type"},
        {"text with children",
         [](TNativeXml& d) { d.Root()->AddNode(TsdNodeKind::CharData)->AddNode(TsdNodeKind::Comment); },
         "wrong element type"},
        {"direct node count beyond the children", [](TNativeXml& d) { d.Root()->DirectNodeCount = 5; },
         "direct node count"},
        {"negative value index", [](TNativeXml& d) { d.Root()->ValueIndex = -2; }, "value index"},
        {"missing symbol", [](TNativeXml& d) { d.Root()->NameID = 999; }, "string ID not found"},
        {"too deep",
         [](TNativeXml& d) {
             // The chain under the root is as long as the whole limit, so with the root there is
             // one open container too many. The test of the deepest allowed tree starts its loop
             // at 1 and so stays just within the limit.
             TXmlNode* n = d.Root();
             for (size_t i = 0; i < hv::MaxNodeDepth; ++i)
                 n = n->NodeNew("N");
             n->WriteAttributeInteger("Leaf", 1);
         },
         "nested deeper than"},
    };
    for (const TCase& c : cases) {
        auto doc = TNativeXml::CreateForSaving("Game");
        c.Spoil(*doc);
        std::vector<TReport> reports;
        Listen(*doc, reports);
        try {
            hv::WriteBinaryData(*doc, TsdCoderKind::Aesz, TestKey);
            ADD_FAILURE() << c.What << ": written";
        } catch (const ESaveError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << c.What << ": " << e.what();
            EXPECT_TRUE(Reported(reports, TsdWarnStyle::Fail, c.Message)) << c.What;
        }
    }
}

TEST(BinaryXmlWrite, DeepestTreeTheReaderTakesIsWritten)
{
    // The counterpart to the refused chain: the writer's limit and the reader's must be the same,
    // or a document could be saved that cannot be opened again.
    auto doc = TNativeXml::CreateForSaving("Game");
    TXmlNode* n = doc->Root();
    // The root and the Declaration count as open containers too: the root plus this chain.
    for (size_t i = 1; i < hv::MaxNodeDepth; ++i)
        n = n->NodeNew("N");
    n->WriteAttributeInteger("Leaf", 1);
    EXPECT_EQ(Describe(*ReadBack(hv::WriteBinaryData(*doc, TsdCoderKind::None, {}))), Describe(*doc));
}

TEST(BinaryXmlWrite, UnknownCoderKindWarnsAndStoresPlain)
{
    // An unknown kind costs the coding and not the save: the tree is written whole under the name
    // "none". The four nodes reported are the declaration, its two attributes and the root.
    auto doc = TNativeXml::CreateForSaving("Game");
    std::vector<TReport> reports;
    Listen(*doc, reports);
    const std::string bytes = hv::WriteBinaryData(*doc, 3, TestKey);
    EXPECT_TRUE(Reported(reports, TsdWarnStyle::Warn, "binary method not available (check compiler defines)"));
    EXPECT_EQ(hv::BinaryCoderName(bytes), "none");
    EXPECT_TRUE(Reported(reports, TsdWarnStyle::Info, "total node count: 4"));
}

TEST(BinaryXmlWrite, CoderNameOfWrongLengthLeavesTheContainerPlain)
{
    const auto doc = TNativeXml::CreateForSaving("Game");
    std::vector<TReport> reports;
    Listen(*doc, reports);
    TsdBinaryXml binary(*doc);
    // The header has room for a name of exactly four letters. This coder copies the data and gives
    // five, so its result is dropped and the output equals that of a plain write; the trouble is
    // reported as a failure but not thrown.
    binary.OnEncode = [](std::string_view source, std::string& destination, std::string& name, uint32_t) {
        destination = std::string(source);
        name = "gzip2";
    };
    EXPECT_EQ(binary.WriteDocument(), hv::WriteBinaryData(*doc, TsdCoderKind::None, {}));
    EXPECT_TRUE(Reported(reports, TsdWarnStyle::Fail, "coder name length <> 4"));
}

// --- damage of every byte ---

TEST(BinaryXmlDamage, EveryFlippedByteAndEveryCutReadsWhollyOrIsRefused)
{
    const auto doc = MakeRichDocument();
    const std::string original = Describe(*doc);
    for (const uint8_t kind : {TsdCoderKind::None, TsdCoderKind::Zlib, TsdCoderKind::Aesz}) {
        const std::string bytes = hv::WriteBinaryData(*doc, kind, TestKey);
        size_t refused = 0;
        auto tryRead = [&](const std::string& damaged, const std::string& what) {
            // A read that succeeds replaces the tree, so each attempt gets a fresh target.
            // MakeRichDocument builds the same document each time, which lets one description made
            // beforehand serve for all comparisons.
            auto target = MakeRichDocument();
            target->SetCoderKind(kind);
            target->KeyText = TestKey;
            try {
                hv::ReadBinaryData(*target, damaged);
            } catch (const ELoadError& e) {
                ++refused;
                EXPECT_STRNE(e.what(), "") << what;
                EXPECT_EQ(Describe(*target), original) << what;
                return false;
            }
            // What reads must be a whole tree: written again, it reads back the same.
            const auto again = ReadBack(hv::WriteBinaryData(*target, TsdCoderKind::None, {}));
            // A damaged byte may merely change a letter and still read well, so the result cannot
            // be compared with the original. Writing it plainly and reading it again shows that
            // its counts, references and depth agree with one another.
            EXPECT_EQ(Describe(*again), Describe(*target)) << what;
            return true;
        };
        // Without its tail the data lacks the end record or part of the coded bytes, so each cut,
        // from nothing at all to one byte short, has to be refused.
        for (size_t length = 0; length < bytes.size(); ++length)
            EXPECT_FALSE(tryRead(bytes.substr(0, length), "cut at " + std::to_string(length))) << int(kind);
        for (size_t i = 0; i < bytes.size(); ++i)
            for (const unsigned char mask : {0xFF, 0x01, 0x80}) {
                // FF turns all the bits over, 01 makes a count, kind or reference off by one, and
                // 80 flips the bit that says whether a number goes on, which moves the meaning of
                // the bytes behind it. Either outcome is allowed, as long as it is a whole tree or
                // a clean refusal.
                std::string damaged = bytes;
                damaged[i] = static_cast<char>(damaged[i] ^ mask);
                tryRead(damaged, "byte " + std::to_string(i) + " ^ " + std::to_string(mask));
            }
        // The cuts alone give as many refusals as there are bytes, so a larger number shows that
        // some of the flipped bytes were refused as well.
        EXPECT_GT(refused, bytes.size()) << int(kind);
    }
}

// --- scenario files ---

class ScenarioFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's own name is part of the directory, so the cases do not share one. It is
        // removed before it is made, because a run that was broken off may have left files that
        // would upset the count of directory entries.
        Dir = std::filesystem::temp_directory_path() /
              ("holvastrin-container-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    std::string Path(const char* name) const { return (Dir / name).string(); }
    std::filesystem::path Dir;
};

TEST_F(ScenarioFileTest, HvxNamesGetTheEncipheredContainerAndOthersTextXml)
{
    const auto doc = MakeRichDocument();
    // The last extension decides, in capitals or not: "d.hvx.xml" is a text file although it has
    // the container's extension inside its name.
    for (const char* name : {"a.hvx", "b.HVX", "c.xml", "d.hvx.xml"}) {
        hv::WriteScenarioFile(*doc, Path(name));
        const std::string bytes = hv::ReadWholeFile(Path(name));
        const std::string n = name;
        const bool container = n.ends_with(".hvx") || n.ends_with(".HVX");
        EXPECT_EQ(hv::HasBinarySignature(bytes), container) << name;
        if (container) {
            EXPECT_EQ(hv::BinaryCoderName(bytes), "aesz");
        }
        // Either form opens by its content.
        const auto back = hv::ReadScenarioFile(Path(name));
        EXPECT_EQ(hv::ToXmlText(*back), hv::ToXmlText(*doc)) << name;
    }
    // The loop compares both forms through their text. The container can also be held to the full
    // description, with quote and closing styles, direct counts and value indexes.
    EXPECT_EQ(Describe(*hv::ReadScenarioFile(Path("a.hvx"))), Describe(*doc));
}

TEST_F(ScenarioFileTest, FailedSaveLeavesTheOldFileAndFailedLoadNamesTheFile)
{
    const auto doc = MakeRichDocument();
    hv::WriteScenarioFile(*doc, Path("game.hvx"));
    const std::string old = hv::ReadWholeFile(Path("game.hvx"));
    auto bad = TNativeXml::CreateForSaving("Game");
    // An end tag cannot be stored as a node, so the writer throws ESaveError; the name is that of
    // the good file, which must still hold its old bytes afterwards.
    bad->Root()->AddNode(TsdNodeKind::EndTag);
    EXPECT_THROW(hv::WriteScenarioFile(*bad, Path("game.hvx")), ESaveError);
    EXPECT_EQ(hv::ReadWholeFile(Path("game.hvx")), old);
    // One entry in the directory means that the failed save left no half-written or temporary file
    // beside the old one. The check has to come before the cut file is added.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), std::filesystem::directory_iterator()), 1);

    {
        // The stream is a temporary and closes at the end of this statement, so the shortened file
        // is complete on disk before it is read.
        std::ofstream(Path("cut.hvx"), std::ios::binary) << old.substr(0, old.size() - 3);
    }
    try {
        hv::ReadScenarioFile(Path("cut.hvx"));
        FAIL() << "read";
    } catch (const ELoadError& e) {
        EXPECT_NE(std::string(e.what()).find("cut.hvx"), std::string::npos) << e.what();
    }
}

// --- bounds on what a file may make the reader take ---

TEST(BinaryXmlBounds, PayloadAboveTheLimitIsRefusedBeforeItIsDecoded)
{
    constexpr size_t limit = 1 << 20;
    // Zeros compress a thousand to one: a small file claiming a large tree.
    std::string zeros(limit + 1, '\0');
    std::string coded;
    std::string name;
    hv::ZlibCoderEncode(zeros, coded, name, 0);
    std::string zlibFile = NoneHeader;
    // The four bytes at offset 5 are the coder's name, so the plain header turns into that of a
    // compressed file without moving anything else.
    zlibFile.replace(5, 4, "zlib");
    std::string plainSize;
    // Writes the claimed plain size in the container's number form, seven bits a byte with the
    // high bit set on all but the last: 1048577 becomes 81 80 40. The loop has no condition of its
    // own because even a zero would need one byte.
    for (uint32_t v = limit + 1; ; v >>= 7) {
        plainSize += static_cast<char>(v >= 0x80 ? (v & 0x7F) | 0x80 : v);
        if (v < 0x80)
            break;
    }
    struct TCase {
        const char* What;
        std::string Bytes;
        uint8_t CoderKind;
    };
    const TCase cases[] = {
        {"coded", zlibFile + plainSize + coded, 1},
        {"plain", NoneHeader + zeros, 0},
    };
    for (const TCase& c : cases) {
        auto doc = MakeRichDocument();
        const std::string before = Describe(*doc);
        TsdBinaryXml binary(*doc);
        // The reader object is used directly here, because its limit has to be lowered between its
        // making and its reading. The coder then comes from InstallCoders and not from the
        // document's own coder kind.
        binary.InstallCoders(c.CoderKind, TestKey);
        binary.MaxPayload = limit;
        try {
            binary.ReadDocument(c.Bytes);
            ADD_FAILURE() << c.What << ": read";
        } catch (const ELoadError& e) {
            EXPECT_NE(std::string(e.what()).find("above the limit of 1048576 bytes"), std::string::npos)
                << c.What << ": " << e.what();
        }
        EXPECT_EQ(Describe(*doc), before) << c.What;
    }
}

TEST(BinaryXmlBounds, NodeCountIsBoundedByThePayloadLimit)
{
    // The reader allows as many nodes as the payload limit divided by the bytes set aside for one,
    // here exactly 100. Empty comments take two bytes each in the file, so a small file can stand
    // for many nodes in memory, which a limit on bytes alone would not catch.
    constexpr size_t limit = 100 * hv::PayloadBytesPerNode;
    for (const size_t count : {size_t{100}, size_t{101}}) {
        TNativeXml doc;
        for (size_t i = 0; i < count; ++i)
            doc.AddNode(TsdNodeKind::Comment);
        const std::string bytes = hv::WriteBinaryData(doc, TsdCoderKind::None, {});
        auto back = TNativeXml::CreateForLoading();
        TsdBinaryXml binary(*back);
        binary.MaxPayload = limit;
        if (count == 100) {
            binary.ReadDocument(bytes);
            EXPECT_EQ(back->NodeCount(), 100u);
            continue;
        }
        try {
            binary.ReadDocument(bytes);
            ADD_FAILURE() << "read";
        } catch (const ELoadError& e) {
            EXPECT_NE(std::string(e.what()).find("more than 100 nodes"), std::string::npos) << e.what();
        }
        // A document made for loading starts with a nameless root; finding it still there shows
        // that the hundred nodes read before the refusal did not reach the document.
        EXPECT_EQ(back->Root()->Name(), "");
    }
}

class PayloadLimitTest : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so a setting left behind by a failed case
    // would change the limit for the tests that run after it.
    void TearDown() override { ::unsetenv("HOLVASTRIN_PAYLOAD_LIMIT_MB"); }
};

TEST_F(PayloadLimitTest, SettingRaisesTheLimitWithinWhatTheContainerCanHold)
{
    struct TCase {
        const char* Setting;   // nullptr: unset
        size_t Megabytes;
    };
    // Zero, a negative number and a number with letters behind it all fall back to 64, as no
    // setting does. A number that is merely too large is cut to 256 and not thrown away, so
    // "100000" still raises the limit.
    const TCase cases[] = {
        {nullptr, 64}, {"", 64}, {"128", 128}, {"1", 1}, {"0", 64}, {"-5", 64}, {"12x", 64}, {"100000", 256},
    };
    for (const TCase& c : cases) {
        if (c.Setting)
            ::setenv("HOLVASTRIN_PAYLOAD_LIMIT_MB", c.Setting, 1);
        else
            ::unsetenv("HOLVASTRIN_PAYLOAD_LIMIT_MB");
        EXPECT_EQ(hv::PayloadLimit(), c.Megabytes << 20) << (c.Setting ? c.Setting : "unset");
        // A reader takes its limit when it is made. The setting is changed between cases in one
        // process, so neither the function nor the constructor may keep an earlier answer.
        EXPECT_EQ(TsdBinaryXml(TNativeXml()).MaxPayload, c.Megabytes << 20);
    }
}

TEST_F(ScenarioFileTest, FilesTooLargeForThePayloadLimitAreRefusedUnread)
{
    // The fixture of the scenario files does not clear this setting, so a guard does it on each
    // way out of the test, an exception included.
    struct TSettingGuard {
        TSettingGuard() { ::setenv("HOLVASTRIN_PAYLOAD_LIMIT_MB", "1", 1); }
        ~TSettingGuard() { ::unsetenv("HOLVASTRIN_PAYLOAD_LIMIT_MB"); }
    } guard;
    for (const char* name : {"big.hvx", "big.xml"}) {
        {
            std::ofstream out(Path(name), std::ios::binary);
            // Two megabytes of spaces lie well above the limit of one. The inner block closes the
            // stream, so the file has its full size when it is opened for reading.
            out << (std::string(name).ends_with(".hvx") ? NoneHeader : "<Game>") << std::string(2 << 20, ' ');
        }
        try {
            hv::ReadScenarioFile(Path(name));
            ADD_FAILURE() << name << ": read";
        } catch (const ELoadError& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
            // Neither file holds a valid document, so an error alone would prove little: the word
            // in the message shows that the size was the reason, and the name tells the user which
            // file was meant.
            EXPECT_NE(std::string(e.what()).find("больше"), std::string::npos) << e.what();
        }
    }
}

TEST(BinaryXmlRead, AReadDocumentWritesBackWhatItReadAndCanBeChanged)
{
    const auto rich = MakeRichDocument();
    for (const uint8_t kind : {TsdCoderKind::None, TsdCoderKind::Zlib, TsdCoderKind::Aesz}) {
        const std::string bytes = hv::WriteBinaryData(*rich, kind, TestKey);
        auto doc = ReadBack(bytes, kind);
        // Symbols still held as the file's bytes go back unchanged, none of them read as text.
        EXPECT_EQ(Describe(*ReadBack(hv::WriteBinaryData(*doc, kind, TestKey), kind)), Describe(*rich)) << int(kind);

        // Lists laid out whole by the reader grow, texts are found among the file's symbols.
        TXmlNode& root = *doc->Root();
        TXmlNode& sections = *root.FindNode("Pult")->FindNode("Sections");
        sections.NodeNew("Section")->WriteAttributeString("Name", "1П");
        root.WriteAttributeString("Added", "Учебная станция «Север»");
        // Adding a text that the file already held has to give back its existing ID, although that
        // symbol may still be kept as raw bytes. A second ID would make equal names differ when
        // they are compared by number.
        EXPECT_EQ(doc->Symbols().Add("Section"), sections.Nodes(0)->NameID);
        ASSERT_EQ(sections.ElementCount(), 5u);
        EXPECT_EQ(sections.ChildElements()[4]->ReadAttributeString("Name"), "1П");
        // A new attribute goes behind the other direct nodes and before the child elements, and
        // the direct count grows with it; appended behind the elements, it would not be found at
        // this place.
        EXPECT_EQ(root.Nodes(static_cast<size_t>(root.DirectNodeCount - 1))->Name(), "Added");
        EXPECT_EQ(root.ReadAttributeString("Added"), root.ReadAttributeString("Name"));
        EXPECT_EQ(Describe(*ReadBack(hv::WriteBinaryData(*doc, kind, TestKey), kind)), Describe(*doc)) << int(kind);
    }
}
