#include "BinaryXml.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "Coders.h"
#include "core/Cp1251.h"
#include "core/Errors.h"
#include "xml/XmlText.h"

namespace {

constexpr uint32_t EndTagKind = static_cast<uint32_t>(TsdNodeKind::EndTag);
constexpr unsigned char AttributeKind = static_cast<unsigned char>(TsdNodeKind::Attribute);
constexpr unsigned char ElementKind = static_cast<unsigned char>(TsdNodeKind::Element);
constexpr char ReservedByte = 10;
constexpr std::string_view NoCoderName = "none";

std::string PayloadTooLarge(size_t size, size_t limit)
{
    return "payload of " + std::to_string(size) + " bytes is above the limit of " + std::to_string(limit) +
           " bytes (HOLVASTRIN_PAYLOAD_LIMIT_MB raises it)";
}

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void PutCardinal(std::string& out, uint32_t value)
{
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

bool HasNameField(TsdNodeKind kind)
{
    switch (kind) {
    case TsdNodeKind::Element:
    case TsdNodeKind::Attribute:
    case TsdNodeKind::DocType:
    case TsdNodeKind::DtdElement:
    case TsdNodeKind::DtdAttList:
    case TsdNodeKind::DtdEntity:
    case TsdNodeKind::DtdNotation:
        return true;
    default:
        return false;
    }
}

bool HasValueField(TsdNodeKind kind)
{
    switch (kind) {
    case TsdNodeKind::Attribute:
    case TsdNodeKind::CharData:
    case TsdNodeKind::Comment:
    case TsdNodeKind::CData:
    case TsdNodeKind::ConditionalSection:
    case TsdNodeKind::Instruction:
    case TsdNodeKind::WhiteSpace:
    case TsdNodeKind::QuotedText:
        return true;
    default:
        return false;
    }
}

// Every symbol ID the record of a node stores, in record order.
template <class F>
void ForEachSymbol(const TXmlNode& node, F&& f)
{
    const TsdNodeKind kind = node.Kind();
    if (HasNameField(kind))
        f(node.NameID);
    if (kind == TsdNodeKind::DocType) {
        const TsdDocTypeFields& docType = node.DocType();
        f(docType.ExternalID);
        f(docType.SystemLiteralID);
        f(docType.PublicLiteralID);
    }
    if (HasValueField(kind))
        f(node.ValueID);
}

[[noreturn]] void WriteFailure(const TNativeXml& doc, const std::string& text)
{
    doc.DebugOut(TsdWarnStyle::Fail, text);
    throw ESaveError(text);
}

// Visits every node in document order, children after their parent, without recursion.
template <class F>
void VisitPreOrder(const TNativeXml& doc, F&& f)
{
    struct TFrame {
        const TXmlNode* Node;
        size_t Next;
    };
    std::vector<TFrame> open;
    for (size_t i = 0; i < doc.NodeCount(); ++i) {
        const TXmlNode* top = doc.Nodes(i);
        f(*top);
        if (top->NodeCount() > 0)
            open.push_back({top, 0});
        while (!open.empty()) {
            TFrame& frame = open.back();
            if (frame.Next == frame.Node->NodeCount()) {
                open.pop_back();
                continue;
            }
            const TXmlNode* child = frame.Node->Nodes(frame.Next++);
            f(*child);
            if (child->NodeCount() > 0) {
                if (open.size() == hv::MaxNodeDepth)
                    WriteFailure(doc, "elements nested deeper than " + std::to_string(hv::MaxNodeDepth));
                open.push_back({child, 0});
            }
        }
    }
}

// The payload of a document: the ranked symbol table, then the node stream. Works on its own
// copy of the symbol mapping, so the document stays as it is.
class TBinaryWriter {
public:
    explicit TBinaryWriter(const TNativeXml& doc) : Doc(doc), Table(doc.Symbols()) {}

    std::string Payload()
    {
        CountUses();
        ConvertSymbols();
        RankSymbols();
        std::string out;
        out.reserve(TextBytes + NodeTotal * 4 + 16);
        PutCardinal(out, Stored);
        for (uint32_t p = 0; p < Stored; ++p)
            PutEntry(out, Ranked[p]);
        VisitPreOrder(Doc, [&](const TXmlNode& node) { PutNode(out, node); });
        PutCardinal(out, EndTagKind);
        return out;
    }

    size_t NodeTotal = 0;

private:
    // Counts one use for every non-zero symbol ID a node stores and refuses what the container
    // cannot hold, before a byte is written.
    void CountUses()
    {
        Uses.assign(size_t{Table.Count()} + 1, 0);
        VisitPreOrder(Doc, [&](const TXmlNode& node) {
            const TsdNodeKind kind = node.Kind();
            if (kind >= TsdNodeKind::EndTag || (!IsContainerKind(kind) && node.NodeCount() > 0))
                WriteFailure(Doc, "wrong element type");
            if (IsContainerKind(kind)) {
                const size_t count = node.NodeCount();
                if (count > hv::MaxNodeCardinal)
                    WriteFailure(Doc, "too many child nodes in «" + node.Path() + "»");
                if (node.DirectNodeCount < 0 || static_cast<size_t>(node.DirectNodeCount) > count ||
                    node.ValueIndex < -1 || node.ValueIndex >= static_cast<int64_t>(count))
                    WriteFailure(Doc, "direct node count or value index outside the child list of «" + node.Path() + "»");
            }
            ForEachSymbol(node, [&](uint32_t id) {
                if (id > Table.Count())
                    WriteFailure(Doc, "string ID not found: " + std::to_string(id));
                if (id != 0)
                    ++Uses[id];
            });
            ++NodeTotal;
        });
    }

    // Code page 1251 bytes of every used symbol. A character the code page lacks becomes "?", so
    // two texts may meet in one byte string: those share the symbol of the first.
    void ConvertSymbols()
    {
        Bytes.assign(Uses.size(), {});
        bool lossy = false;
        for (uint32_t id = 1; id < Uses.size(); ++id) {
            if (Uses[id] == 0)
                continue;
            // A symbol read from a container and never changed goes back as it came.
            if (Table.StoredBytes(id, Bytes[id])) {
                TextBytes += Bytes[id].size();
                continue;
            }
            const std::string& text = Table.Text(id);
            if (IsAscii(text)) {
                Bytes[id] = text;
            } else {
                Converted.push_back(hv::Utf8ToCp1251(text));
                Bytes[id] = Converted.back();
                lossy = lossy || hv::Cp1251ToUtf8(Converted.back()) != text;
            }
            TextBytes += Bytes[id].size();
        }
        if (!lossy)
            return;
        Canon.resize(Uses.size());
        std::unordered_map<std::string_view, uint32_t> first;
        for (uint32_t id = 0; id < Uses.size(); ++id) {
            Canon[id] = id;
            if (Uses[id] == 0)
                continue;
            const auto [it, added] = first.emplace(Bytes[id], id);
            if (!added) {
                Canon[id] = it->second;
                Uses[it->second] += Uses[id];
                Uses[id] = 0;
            }
        }
    }

    bool Merged(uint32_t id) const { return !Canon.empty() && Canon[id] != id; }

    void RankSymbols()
    {
        Ranked.reserve(Table.Count());
        for (uint32_t id = 1; id <= Table.Count(); ++id)
            if (!Merged(id))
                Ranked.push_back(id);
        hv::RankByUse(Ranked, Uses);
        while (Stored < Ranked.size() && Uses[Ranked[Stored]] >= 2)
            ++Stored;
        if (Stored >= hv::MaxNodeCardinal)
            WriteFailure(Doc, "too many symbols for the container");
        NewID.assign(Uses.size(), 0);
        for (uint32_t p = 0; p < Ranked.size(); ++p)
            NewID[Ranked[p]] = p + 1;
    }

    void PutEntry(std::string& out, uint32_t id) const
    {
        const std::string_view bytes = Bytes[id];
        PutCardinal(out, Table.Style(id));
        PutCardinal(out, static_cast<uint32_t>(bytes.size()));
        out += bytes;
    }

    void PutReference(std::string& out, uint32_t id) const
    {
        if (id == 0) {
            PutCardinal(out, 1);
            return;
        }
        const uint32_t own = Canon.empty() ? id : Canon[id];
        const uint32_t newID = NewID[own];
        if (newID <= Stored) {
            PutCardinal(out, newID + 1);
        } else {
            // Used once: the symbol stands inline at its one use.
            out += '\0';
            PutEntry(out, own);
        }
    }

    void PutNode(std::string& out, const TXmlNode& node) const
    {
        const TsdNodeKind kind = node.Kind();
        PutCardinal(out, static_cast<uint32_t>(kind));
        if (IsContainerKind(kind)) {
            PutCardinal(out, static_cast<uint32_t>(node.NodeCount()));
            PutCardinal(out, static_cast<uint32_t>(node.DirectNodeCount));
            PutCardinal(out, static_cast<uint32_t>(node.ValueIndex + 1));
        }
        switch (kind) {
        case TsdNodeKind::Element:
        case TsdNodeKind::DtdElement:
        case TsdNodeKind::DtdAttList:
        case TsdNodeKind::DtdEntity:
        case TsdNodeKind::DtdNotation:
            PutReference(out, node.NameID);
            PutCardinal(out, node.ClosingStyle);
            break;
        case TsdNodeKind::Attribute:
            PutReference(out, node.NameID);
            PutReference(out, node.ValueID);
            PutCardinal(out, node.QuoteStyle);
            break;
        case TsdNodeKind::DocType: {
            const TsdDocTypeFields& docType = node.DocType();
            PutReference(out, node.NameID);
            PutReference(out, docType.ExternalID);
            PutReference(out, docType.SystemLiteralID);
            PutCardinal(out, docType.SystemLiteralQuote);
            PutReference(out, docType.PublicLiteralID);
            PutCardinal(out, docType.PublicLiteralQuote);
            break;
        }
        case TsdNodeKind::QuotedText:
            PutReference(out, node.ValueID);
            PutCardinal(out, node.QuoteStyle);
            break;
        case TsdNodeKind::Declaration:
        case TsdNodeKind::Stylesheet:
            break;
        default:
            PutReference(out, node.ValueID);
            break;
        }
    }

    const TNativeXml& Doc;
    const TsdSymbolTable& Table;
    std::vector<uint32_t> Uses;            // by symbol ID
    std::vector<std::string_view> Bytes;   // by symbol ID; views into the table or Converted
    std::deque<std::string> Converted;
    std::vector<uint32_t> Canon;           // by symbol ID; empty when no two symbols meet
    std::vector<uint32_t> Ranked;          // symbol IDs in stored order
    std::vector<uint32_t> NewID;           // by symbol ID
    uint32_t Stored = 0;
    size_t TextBytes = 0;
};

// Reads a payload into an empty document. Every number and length is checked against the data;
// any fault is reported and thrown.
class TBinaryReader {
public:
    TBinaryReader(const TNativeXml& listener, std::string_view data, size_t base, size_t maxNodes = SIZE_MAX)
        : Listener(listener), Data(data), Base(base), MaxNodes(maxNodes)
    {
    }

    void ReadPayload(TNativeXml& doc)
    {
        ReadTable(doc);
        ProgressAt(Pos);
        ReadNodeStream(doc);
        if (Pos != Data.size())
            Fail("data after the end record at position " + Where());
        Listener.DebugOut(TsdWarnStyle::Info, "total node count: " + std::to_string(NodesMade));
    }

    [[noreturn]] void Fail(const std::string& text) const
    {
        Listener.DebugOut(TsdWarnStyle::Fail, text);
        throw ELoadError(text);
    }

    std::string Where() const { return std::to_string(Base + Pos); }

    size_t Remaining() const { return Data.size() - Pos; }

    // At most maxBytes groups of seven bits; five hold every 32-bit value.
    [[gnu::always_inline]] uint32_t Cardinal(size_t maxBytes)
    {
        // Nearly every number of a document fits in one byte.
        if (Pos < Data.size() && static_cast<unsigned char>(Data[Pos]) < 0x80) [[likely]]
            return static_cast<unsigned char>(Data[Pos++]);
        // Symbol references past 127 take two.
        if (Pos + 1 < Data.size() && static_cast<unsigned char>(Data[Pos + 1]) < 0x80) {
            const uint32_t value = (static_cast<unsigned char>(Data[Pos]) & 0x7Fu) |
                                   static_cast<uint32_t>(static_cast<unsigned char>(Data[Pos + 1])) << 7;
            Pos += 2;
            return value;
        }
        return LongCardinal(maxBytes);
    }

    [[gnu::noinline]] uint32_t LongCardinal(size_t maxBytes)
    {
        uint32_t value = 0;
        for (size_t i = 0;; ++i) {
            if (Pos == Data.size())
                Fail("unexpected end of data at position " + Where());
            const auto b = static_cast<unsigned char>(Data[Pos++]);
            if (i == 4 && (b & 0x70) != 0)
                Fail("invalid cardinal reader");
            value |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0)
                return value;
            if (i + 1 == maxBytes)
                Fail("invalid cardinal reader");
        }
    }

    [[gnu::always_inline]] uint32_t TableCardinal() { return Cardinal(5); }
    [[gnu::always_inline]] uint32_t NodeCardinal() { return Cardinal(4); }

    [[gnu::always_inline]] std::string_view Bytes(size_t count)
    {
        if (count > Remaining())
            Fail("unexpected end of data at position " + Where());
        const std::string_view out = Data.substr(Pos, count);
        Pos += count;
        return out;
    }

private:
    [[gnu::noinline, gnu::cold]] void ProgressAt(size_t position) const
    {
        if (Listener.OnProgress)
            Listener.OnProgress(Base + position);
    }

    [[gnu::always_inline]] uint32_t ReadEntry(TNativeXml& doc, std::string_view* raw = nullptr)
    {
        const uint32_t style = TableCardinal();
        const std::string_view bytes = Bytes(TableCardinal());
        if (raw)
            *raw = bytes;
        // The bytes stay where they are; they become text when the model first asks for it.
        return doc.Symbols().AppendStored(static_cast<uint32_t>(bytes.data() - Data.data()),
                                          static_cast<uint32_t>(bytes.size()), style);
    }

    void ReadTable(TNativeXml& doc)
    {
        const uint32_t count = TableCardinal();
        // Each entry takes two bytes at least.
        if (count > Remaining() / 2)
            Fail("symbol count " + std::to_string(count) + " beyond the end of the data");
        doc.Symbols().Reserve(count);
        // Duplicates change nothing in the tree; they are only looked for when someone listens.
        const bool listened = static_cast<bool>(Listener.OnDebugOut);
        std::unordered_set<std::string_view> seen;
        if (listened)
            seen.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            std::string_view raw;
            ReadEntry(doc, &raw);
            if (listened && !seen.insert(raw).second)
                Listener.DebugOut(TsdWarnStyle::Fail, "duplicate symbol!");
        }
    }

    // Failures of the hot paths build their message out of line.
    [[noreturn, gnu::noinline, gnu::cold]] void FailNumber(const std::string& text, uint32_t value) const
    {
        Fail(text + std::to_string(value));
    }

    [[noreturn, gnu::noinline, gnu::cold]] void FailAt(const char* text) const { Fail(text + Where()); }

    // Where the node stream stands: the position, the node store's free room, the innermost open
    // container and the stack of those around it.
    struct TOpen {
        uint32_t Index;   // the container's own
        uint32_t Place;   // of its next child in the child list
        uint32_t Left;    // children still to come
    };
    struct TStream {
        const unsigned char* Start;   // of the payload, where stored symbols are placed from
        TsdSymbolTable* Symbols;
        const unsigned char* P;
        std::byte* Slot;        // the next free node slot
        uint32_t NextIndex;     // its index
        uint32_t Room;          // free slots left in its block
        uint32_t* Children;     // the child list's storage
        size_t ChildUsed;
        size_t ChildRoom;
        TOpen* Below;           // the open containers around the innermost
        size_t Depth;           // open containers
        // Children the open containers still expect beyond the one in progress in each (the last
        // of which is the record about to be read): records of two bytes at least, yet to come.
        size_t Pending;
        uint32_t TopIndex;      // the innermost; no children left at depth 0
        uint32_t TopPlace;
        uint32_t TopLeft;
        uint32_t SymbolCount;
        const TBinaryReader* Reader;   // reports the progress
        size_t Made;                   // nodes made
        size_t NextProgress;           // the node count that brings the next progress report
    };

    // The innermost container has had its last child: it is finished, and counts as a child of
    // the one around it, which may be finished in turn. What is pending stays as it was, since
    // the finished child was in progress, but for the outermost, which was nobody's child.
    [[gnu::always_inline]] static void CloseFinished(TOpen* below, size_t& depth, uint32_t& topIndex,
                                                     uint32_t& topPlace, uint32_t& topLeft, size_t& pending)
    {
        while (topLeft == 0 && depth != 0) {
            if (--depth == 0) {
                pending = 0;
                break;
            }
            const TOpen& saved = below[depth - 1];
            topIndex = saved.Index;
            topPlace = saved.Place;
            topLeft = saved.Left - 1;
        }
    }

    // The container of that index becomes the innermost, with count children still to come from
    // place on in the child list.
    [[gnu::always_inline]] static void OpenContainer(TOpen* below, size_t& depth, uint32_t& topIndex,
                                                     uint32_t& topPlace, uint32_t& topLeft, size_t& pending,
                                                     uint32_t index, uint32_t place, uint32_t count)
    {
        if (depth != 0)
            below[depth - 1] = {topIndex, topPlace, topLeft};
        ++depth;
        pending += count - 1;
        topIndex = index;
        topPlace = place;
        topLeft = count;
    }

    // The fast paths read eight bytes from a record's start, and only where the data holds them.
    static constexpr ptrdiff_t FastMargin = 8;
    // A run reads attribute records of five bytes at most (kind, a name reference of one byte, a
    // value reference of two and the quote style) only where eight can be read from each: it is
    // held to one record for every eight bytes left, a shift rather than a division, which only
    // ends runs early within the last bytes of the data.
    static constexpr unsigned RunBytesShift = 3;

    // Plain records inside an element, as long as they come: attributes of a one-byte kind, name
    // reference and quote style and a value reference of one or two bytes, and elements whose
    // numbers take one byte and whose name takes one or two, every reference to a stored symbol
    // and every count inside the bounds the general path checks. At most budget nodes are made;
    // the progress reports due on the way are made here, each with the position after its last
    // node. Gives how many were made; the stream stands before the first record it did not take.
    // Kept out of line with its state in locals, so that as much of it as can stays in registers.
    // WideTable: the table holds 126 symbols or more, and so every reference of one byte but 0
    // names one (symbols are only added while the stream is read).
    template <bool WideTable>
    [[gnu::noinline]] static size_t ReadPlainRecords(TStream& s, const unsigned char* end, size_t budget)
    {
        const unsigned char* p = s.P;
        std::byte* slot = s.Slot;
        uint32_t index = s.NextIndex;
        uint32_t* const children = s.Children;
        size_t childUsed = s.ChildUsed;
        const size_t childRoom = s.ChildRoom;
        TOpen* const below = s.Below;
        size_t depth = s.Depth;
        size_t pending = s.Pending;
        uint32_t topIndex = s.TopIndex;
        uint32_t topPlace = s.TopPlace;
        uint32_t topLeft = s.TopLeft;
        uint32_t symbolCount = s.SymbolCount;
        // Each node made takes the next index, so the budget is where the index stops: one
        // number fewer to keep in a register and to count down. Before it, the index stops where
        // the next progress report is due.
        const uint32_t firstMade = index;
        const uint32_t budgetStop = index + static_cast<uint32_t>(budget);
        uint32_t stop = index + static_cast<uint32_t>(std::min(s.NextProgress - s.Made, budget));

        // Made once and kept in registers: the compiler would make these constants again for
        // every run of attributes.
        TNativeXml::TAttributeConstants constants = TNativeXml::AttributeConstants();
#if defined(__SSE2__)
        __m128i zero = _mm_setzero_si128();
        asm("" : "+x"(constants.KindField), "+x"(constants.Tail), "+x"(constants.Bias), "+x"(zero));
#endif
        // A reference names a stored symbol; 0 stands for a symbol inline and wraps past the count.
        const auto known = [&](uint32_t reference) __attribute__((always_inline)) {
            return reference - 1 <= symbolCount;
        };
        // Attribute records straight into the node store, at most limit of them (one at least),
        // under the container of that index, their places in the child list from places on.
        // Stops before the first record that is anything else and gives how many it read.
        //
        // A record is the kind 1, a name reference of one byte, a value reference of one byte or
        // two and a quote style of one byte, every number without its high bit (no longer form),
        // read from one eight-byte word; two records whose references take one byte each fill the
        // word and are made together.
        const auto attributeRun = [&](uint32_t parent, uint32_t* places, size_t limit)
                                      __attribute__((always_inline)) -> size_t {
            const TNativeXml::TAttributeBase base = TNativeXml::AttributeBase(parent, constants);
            const unsigned char* q = p;
            std::byte* out = slot;
            uint32_t* place = places;
            uint32_t* const placeEnd = places + limit;
            // The indexes of the next two nodes, as the child list holds them.
            uint64_t twoIndexes = uint64_t{index + 1} << 32 | index;
            do {
                uint64_t w;
                std::memcpy(&w, q, sizeof w);
                // Kinds in bytes 0 and 4, no high bit in the others; references in bytes 1, 2, 5, 6.
                constexpr uint64_t pairMask = 0x808080FF808080FFu;
                constexpr uint64_t pairKinds = uint64_t{AttributeKind} << 32 | AttributeKind;
                if ((w & pairMask) == pairKinds &&
                    (WideTable ? ((w + 0x007F7F00007F7F00u) & 0x0080800000808000u) == 0x0080800000808000u
                               : known((w >> 8) & 0xFF) && known((w >> 16) & 0xFF) && known((w >> 40) & 0xFF) &&
                                     known((w >> 48) & 0xFF)) &&
                    placeEnd - place >= 2) {
#if defined(__SSE2__)
                    const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(w)), zero);
                    TNativeXml::PutAttributeRecord(out, base, _mm_unpacklo_epi16(words, zero), constants);
                    TNativeXml::PutAttributeRecord(out + hv::NodeStore::NodeSize, base,
                                                   _mm_unpackhi_epi16(words, zero), constants);
#else
                    TNativeXml::PutAttribute(out, base, ((w >> 8) & 0xFF) - 1, ((w >> 16) & 0xFF) - 1,
                                             static_cast<uint8_t>(w >> 24), constants);
                    TNativeXml::PutAttribute(out + hv::NodeStore::NodeSize, base, ((w >> 40) & 0xFF) - 1,
                                             ((w >> 48) & 0xFF) - 1, static_cast<uint8_t>(w >> 56), constants);
#endif
                    std::memcpy(place, &twoIndexes, sizeof twoIndexes);
                    twoIndexes += 0x0000000200000002u;
                    place += 2;
                    out += 2 * hv::NodeStore::NodeSize;
                    q += 8;
                    continue;
                }
                const auto name = static_cast<uint32_t>(w >> 8) & 0xFF;
                if ((w & 0x808080FFu) == AttributeKind) {
                    const auto value = static_cast<uint32_t>(w >> 16) & 0xFF;
                    if (!(WideTable ? name != 0 && value != 0 : known(name) && known(value)))
                        break;
#if defined(__SSE2__)
                    TNativeXml::PutAttributeRecord(
                        out, base,
                        _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(w)), zero), zero),
                        constants);
#else
                    TNativeXml::PutAttribute(out, base, name - 1, value - 1, static_cast<uint8_t>(w >> 24), constants);
#endif
                    q += 4;
                } else if ((w & 0x80808080FFu) == (0x800000u | AttributeKind)) {
                    // A value reference of two bytes.
                    const auto value =
                        (static_cast<uint32_t>(w >> 16) & 0x7F) | (static_cast<uint32_t>(w >> 17) & 0x3F80);
                    if (!((WideTable ? name != 0 : known(name)) && known(value)))
                        break;
                    TNativeXml::PutAttribute(out, base, name - 1, value - 1, static_cast<uint8_t>(w >> 32), constants);
                    q += 5;
                } else {
                    break;
                }
                *place++ = static_cast<uint32_t>(twoIndexes);
                twoIndexes += 0x0000000100000001u;
                out += hv::NodeStore::NodeSize;
            } while (place != placeEnd);
            const auto n = static_cast<size_t>(place - places);
            p = q;
            slot = out;
            index += static_cast<uint32_t>(n);
            return n;
        };
        // Far from the end the data holds any run an element's counts can ask for (255 records).
        const unsigned char* const roomyEnd = end - std::min<ptrdiff_t>(end - p, 256 << RunBytesShift);
        const auto runLimit = [&](size_t left) __attribute__((always_inline)) {
            const size_t limit = std::min(left, size_t{stop - index});
            if (p < roomyEnd && left <= 255) [[likely]]
                return limit;
            return std::min(limit, (static_cast<size_t>(end - p - FastMargin) >> RunBytesShift) + 1);
        };

        for (;;) {
            if (index == stop) [[unlikely]] {
                if (s.Made + (index - firstMade) != s.NextProgress)
                    break;   // the budget is spent
                s.Reader->ProgressAt(static_cast<size_t>(p - s.Start));
                s.NextProgress += ProgressStep;
                stop = index + std::min(static_cast<uint32_t>(ProgressStep), budgetStop - index);
                if (index == stop)
                    break;
            }
            if (depth == 0 || end - p < FastMargin)
                break;
            uint64_t w;
            std::memcpy(&w, p, sizeof w);
            if (static_cast<unsigned char>(w) == AttributeKind) {
                // A name reference of two bytes or standing inline, or a value standing inline,
                // is left by the run at once: it goes straight to the slower reading below.
                const bool rarer = (w & 0x8000u) != 0 || (w & 0xFF00u) == 0 || (w & 0xFF0000u) == 0;
                const size_t n = rarer ? 0 : attributeRun(topIndex, children + topPlace, runLimit(topLeft));
                if (n != 0) {
                    topPlace += static_cast<uint32_t>(n);
                    topLeft -= static_cast<uint32_t>(n);
                    pending -= n;
                    if (topLeft == 0) {
                        CloseFinished(below, depth, topIndex, topPlace, topLeft, pending);
                        continue;
                    }
                    if (index == stop || end - p < FastMargin)
                        continue;
                }
                // The record the run stopped at may still be a plain attribute of a rarer shape: a
                // name reference of two bytes, or a value that is a symbol used once and stands
                // inline (a 0, a one-byte style and length, the bytes), every number short and
                // all of it inside the data. The run leaves those to this slower reading.
                if (p[0] == AttributeKind) {
                    const unsigned char* q = p + 1;
                    uint32_t name = *q++;
                    bool plain = true;
                    if (name >= 0x80) {
                        plain = *q < 0x80;
                        name = (name & 0x7Fu) | uint32_t{*q++} << 7;
                    }
                    uint32_t value = *q++;
                    uint32_t length = 0;
                    const unsigned char* bytes = nullptr;
                    if (value == 0) {
                        length = q[1];
                        bytes = q + 2;
                        plain = plain && ((q[0] | length) & 0x80) == 0 &&
                                length + 1 <= static_cast<size_t>(end - bytes);
                    } else if (value >= 0x80) {
                        plain = plain && *q < 0x80;
                        value = (value & 0x7Fu) | uint32_t{*q++} << 7;
                    }
                    if (plain && known(name) && (bytes != nullptr || known(value))) {
                        const unsigned char* quote = bytes != nullptr ? bytes + length : q;
                        if (*quote < 0x80) {
                            const uint32_t valueID =
                                bytes != nullptr
                                    ? (symbolCount = s.Symbols->AppendStored(static_cast<uint32_t>(bytes - s.Start),
                                                                             length, q[0]))
                                    : value - 1;
                            children[topPlace++] = index++;
                            TNativeXml::PutAttribute(slot, TNativeXml::AttributeBase(topIndex, constants), name - 1,
                                                     valueID, *quote, constants);
                            slot += hv::NodeStore::NodeSize;
                            p = quote + 1;
                            --topLeft;
                            --pending;
                            CloseFinished(below, depth, topIndex, topPlace, topLeft, pending);
                            continue;
                        }
                    }
                }
                if (n == 0)
                    break;
                continue;
            }
            // An element: its child count, direct node count and value index of one byte, a name
            // reference of one or two and its closing style. Any high bit but that of a two-byte
            // name's first byte sends it to the general path.
            uint32_t name;
            uint8_t closing;
            const unsigned char* next;
            if ((w & 0x00008080808080FFu) == ElementKind) {
                name = static_cast<uint32_t>(w >> 32) & 0xFF;
                closing = static_cast<uint8_t>(w >> 40);
                next = p + 6;
            } else if ((w & 0x00808080808080FFu) == (uint64_t{0x80} << 32 | ElementKind)) {
                name = (static_cast<uint32_t>(w >> 32) & 0x7F) | (static_cast<uint32_t>(w >> 33) & 0x3F80);
                closing = static_cast<uint8_t>(w >> 48);
                next = p + 7;
            } else {
                break;
            }
            const auto count = static_cast<uint32_t>(w >> 8) & 0xFF;
            const auto direct = static_cast<uint32_t>(w >> 16) & 0xFF;
            const auto value = static_cast<uint32_t>(w >> 24) & 0xFF;
            if (!known(name) | (direct > count) | (value > count))
                break;
            // The same bounds the general path checks for a container, and room in the list.
            if (count != 0 && (depth == hv::MaxNodeDepth || 2 * (count + pending) > static_cast<size_t>(end - next) ||
                               childRoom - childUsed < count))
                break;
            const auto place = static_cast<uint32_t>(childUsed);
            TNativeXml::PutContainer(slot, TsdNodeKind::Element, topIndex, name - 1, direct, value - 1, closing,
                                     count != 0 ? place : 0, count);
            slot += hv::NodeStore::NodeSize;
            const uint32_t element = index++;
            children[topPlace++] = element;
            p = next;
            // Its attributes come first (the direct node count says how many there are) and are
            // read right here; one with nothing else under it, as most elements of a panel are,
            // is finished as a leaf.
            childUsed += count;
            size_t n = 0;
            if (direct != 0 && index != stop && end - p >= FastMargin)
                n = attributeRun(element, children + place, runLimit(direct));
            if (n == count) {
                --topLeft;
                --pending;
                CloseFinished(below, depth, topIndex, topPlace, topLeft, pending);
            } else {
                OpenContainer(below, depth, topIndex, topPlace, topLeft, pending, element,
                              place + static_cast<uint32_t>(n), count - static_cast<uint32_t>(n));
            }
        }

        s.P = p;
        s.Slot = slot;
        s.NextIndex = index;
        s.ChildUsed = childUsed;
        s.Depth = depth;
        s.Pending = pending;
        s.TopIndex = topIndex;
        s.TopPlace = topPlace;
        s.TopLeft = topLeft;
        s.SymbolCount = symbolCount;
        const size_t made = index - firstMade;
        s.Room -= static_cast<uint32_t>(made);
        return made;
    }

    // The node stream: hundreds of thousands of records of a few bytes, most of them attributes.
    // Plain records are read by ReadPlainRecords; the general path below reads anything else,
    // one record at a time, with each check and message of its own.
    void ReadNodeStream(TNativeXml& doc)
    {
        const std::unique_ptr<TOpen[]> below(new TOpen[hv::MaxNodeDepth]);
        const auto* const start = reinterpret_cast<const unsigned char*>(Data.data());
        const auto* const end = start + Data.size();
        // A record takes four bytes or more in real documents; the list grows should it need to.
        const TNativeXml::TBuildCursor first = doc.BeginBuild(std::min(Remaining() / 4, MaxNodes));
        TStream s{.Start = start,
                  .Symbols = &doc.Symbols(),
                  .P = start + Pos,
                  .Slot = first.Slot,
                  .NextIndex = first.Index,
                  .Room = first.Room,
                  .Children = first.Children,
                  .ChildUsed = first.ChildUsed,
                  .ChildRoom = first.ChildRoom,
                  .Below = below.get(),
                  .Depth = 0,
                  .Pending = 0,
                  .TopIndex = TNativeXml::NoParent,
                  .TopPlace = 0,
                  .TopLeft = 0,
                  .SymbolCount = doc.Symbols().Count(),
                  .Reader = this,
                  .Made = 0,
                  .NextProgress = ProgressStep};
        const auto cursor = [&]() -> TNativeXml::TBuildCursor {
            return {s.Slot, s.NextIndex, s.Room, s.Children, s.ChildUsed, s.ChildRoom};
        };
        const auto takeCursor = [&](const TNativeXml::TBuildCursor& c) {
            s.Slot = c.Slot;
            s.NextIndex = c.Index;
            s.Room = c.Room;
            s.Children = c.Children;
            s.ChildUsed = c.ChildUsed;
            s.ChildRoom = c.ChildRoom;
        };
        const unsigned char*& p = s.P;
        const auto sync = [&] { Pos = static_cast<size_t>(p - start); };

        // Nearly every number of a document fits in one byte; symbol references past 127 take two.
        const auto number = [&]() -> uint32_t {
            if (p < end && *p < 0x80) [[likely]]
                return *p++;
            if (end - p >= 2 && p[1] < 0x80) {
                const uint32_t value = (p[0] & 0x7Fu) | uint32_t{p[1]} << 7;
                p += 2;
                return value;
            }
            sync();
            const uint32_t value = LongCardinal(4);
            p = start + Pos;
            return value;
        };
        const auto reference = [&]() -> uint32_t {
            const uint32_t r = number();
            if (r == 0) {
                sync();
                s.SymbolCount = ReadEntry(doc);
                p = start + Pos;
                return s.SymbolCount;
            }
            if (r - 1 > s.SymbolCount) [[unlikely]] {
                sync();
                FailNumber("string ID not found: ", r - 1);
            }
            return r - 1;
        };
        const auto style = [&]() -> uint8_t {
            const uint32_t value = number();
            if (value > 0xFF) [[unlikely]] {
                sync();
                FailNumber("style value out of range at position " + Where() + ": ", value);
            }
            return static_cast<uint8_t>(value);
        };
        // The child count of a container; the direct node count and value index must lie inside it.
        const auto containerHeader = [&](TXmlNode& node) -> uint32_t {
            const uint32_t count = number();
            const uint32_t direct = number();
            const uint32_t value = number();
            if (direct > count || value > count) [[unlikely]] {
                sync();
                FailAt("direct node count or value index outside the child list at position ");
            }
            node.DirectNodeCount = static_cast<int32_t>(direct);
            node.ValueIndex = static_cast<int32_t>(value) - 1;
            return count;
        };
        // A node made here counts towards the next progress report, which comes with the
        // position after its last node.
        const auto counted = [&] {
            if (++s.Made == s.NextProgress) {
                sync();
                ProgressAt(Pos);
                s.NextProgress += ProgressStep;
            }
        };

        for (;;) {
            if (s.Room == 0)
                takeCursor(doc.NextBlock(cursor()));
            if (const size_t budget = std::min(MaxNodes - s.Made, size_t{s.Room}); budget != 0) {
                const size_t n = s.SymbolCount >= 126 ? ReadPlainRecords<true>(s, end, budget)
                                                      : ReadPlainRecords<false>(s, end, budget);
                s.Made += n;
                if (n == budget)
                    continue;   // the block or the node limit is used up; the record is still to come
            }

            const uint32_t kind = number();
            if (kind >= EndTagKind) [[unlikely]] {
                sync();
                if (kind > EndTagKind)
                    FailNumber("unknown element type ", kind);
                if (s.Depth != 0)
                    Fail("end record inside the unfinished element «" + doc.BuiltNode(s.TopIndex)->Name() +
                         "» at position " + Where());
                doc.EndBuild(cursor());
                NodesMade = s.Made;
                return;
            }
            if (s.Made == MaxNodes) [[unlikely]] {
                sync();
                Fail("more than " + std::to_string(MaxNodes) + " nodes at position " + Where());
            }
            const auto nodeKind = static_cast<TsdNodeKind>(kind);
            const uint32_t index = s.NextIndex;
            TXmlNode* node = TNativeXml::PutNode(s.Slot, nodeKind, s.Depth != 0 ? s.TopIndex : TNativeXml::NoParent);
            s.Slot += hv::NodeStore::NodeSize;
            ++s.NextIndex;
            --s.Room;
            if (s.Depth != 0)
                s.Children[s.TopPlace++] = index;
            else
                doc.AddTopLevel(index);
            uint32_t childCount = 0;
            switch (nodeKind) {
            case TsdNodeKind::Attribute:
                node->NameID = reference();
                node->ValueID = reference();
                node->QuoteStyle = style();
                break;
            case TsdNodeKind::Element:
            case TsdNodeKind::DtdElement:
            case TsdNodeKind::DtdAttList:
            case TsdNodeKind::DtdEntity:
            case TsdNodeKind::DtdNotation:
                childCount = containerHeader(*node);
                node->NameID = reference();
                node->ClosingStyle = style();
                break;
            case TsdNodeKind::Declaration:
            case TsdNodeKind::Stylesheet:
                childCount = containerHeader(*node);
                break;
            case TsdNodeKind::DocType: {
                childCount = containerHeader(*node);
                node->NameID = reference();
                TsdDocTypeFields& docType = node->DocType();
                docType.ExternalID = reference();
                docType.SystemLiteralID = reference();
                docType.SystemLiteralQuote = style();
                docType.PublicLiteralID = reference();
                docType.PublicLiteralQuote = style();
                break;
            }
            case TsdNodeKind::QuotedText:
                node->ValueID = reference();
                node->QuoteStyle = style();
                break;
            default:
                node->ValueID = reference();
                break;
            }
            if (childCount > 0) {
                sync();
                if (s.Depth == hv::MaxNodeDepth)
                    Fail("elements nested deeper than " + std::to_string(hv::MaxNodeDepth));
                // Every child still expected, here and above, is a record of two bytes at least
                // yet to come. Checked before the child list is laid out, so that made-up counts
                // cannot ask for memory the data lacks.
                if (2 * (size_t{childCount} + s.Pending) > Remaining())
                    Fail("child count " + std::to_string(childCount) + " beyond the end of the data at position " +
                         Where());
                if (s.ChildRoom - s.ChildUsed < childCount)
                    takeCursor(doc.GrowChildren(cursor(), childCount));
                const auto place = static_cast<uint32_t>(s.ChildUsed);
                TNativeXml::LayOutChildren(*node, place, childCount);
                OpenContainer(s.Below, s.Depth, s.TopIndex, s.TopPlace, s.TopLeft, s.Pending, index, place,
                              childCount);
                s.ChildUsed += childCount;
            } else if (s.Depth != 0) {
                --s.TopLeft;
                --s.Pending;
                CloseFinished(s.Below, s.Depth, s.TopIndex, s.TopPlace, s.TopLeft, s.Pending);
            }
            counted();
        }
    }

    static constexpr size_t ProgressStep = 100;   // nodes between two progress reports

    const TNativeXml& Listener;
    std::string_view Data;
    size_t Base;
    size_t Pos = 0;
    size_t MaxNodes;
    size_t NodesMade = 0;
};

}  // namespace

TsdBinaryXml::TsdBinaryXml(TNativeXml& document)
    : MaxPayload(hv::PayloadLimit()), Source(document), Target(&document)
{
}

TsdBinaryXml::TsdBinaryXml(const TNativeXml& document)
    : MaxPayload(hv::PayloadLimit()), Source(document), Target(nullptr)
{
}

void TsdBinaryXml::InstallCoders(uint8_t coderKind, const std::string& keyText)
{
    switch (coderKind) {
    case TsdCoderKind::None:
        OnEncode = nullptr;
        OnDecode = nullptr;
        break;
    case TsdCoderKind::Zlib:
        OnEncode = hv::ZlibCoderEncode;
        OnDecode = hv::ZlibCoderDecode;
        break;
    case TsdCoderKind::Aesz:
        OnEncode = [keyText](std::string_view source, std::string& destination, std::string& name, uint32_t size) {
            hv::AeszCoderEncode(keyText, source, destination, name, size);
        };
        OnDecode = [keyText](std::string_view source, std::string& destination, std::string& name, uint32_t size) {
            hv::AeszCoderDecode(keyText, source, destination, name, size);
        };
        break;
    default:
        OnEncode = nullptr;
        OnDecode = nullptr;
        Report(TsdWarnStyle::Warn, "binary method not available (check compiler defines)");
        break;
    }
}

std::string TsdBinaryXml::WriteDocument() const
{
    TBinaryWriter writer(Source);
    const std::string payload = writer.Payload();
    Report(TsdWarnStyle::Info, "total node count: " + std::to_string(writer.NodeTotal));

    std::string out(hv::BinarySignature);
    PutCardinal(out, hv::BinaryVersion);
    const size_t namePos = out.size();
    out += NoCoderName;
    out += ReservedByte;
    if (OnEncode) {
        if (payload.size() > hv::MaxNodeCardinal)
            WriteFailure(Source, "document too large for the container: " + std::to_string(payload.size()) + " bytes");
        std::string coded;
        std::string name;
        try {
            OnEncode(payload, coded, name, static_cast<uint32_t>(payload.size()));
        } catch (const ESaveError&) {
            throw;
        } catch (const std::exception& e) {
            WriteFailure(Source, e.what());
        }
        if (name.size() == 4) {
            out.replace(namePos, 4, name);
            PutCardinal(out, static_cast<uint32_t>(payload.size()));
            out += coded;
            return out;
        }
        Report(TsdWarnStyle::Fail, "coder name length <> 4");
    }
    out += payload;
    return out;
}

void TsdBinaryXml::ReadDocument(std::string_view data)
{
    if (!Target)
        throw std::logic_error("TsdBinaryXml: a document given as constant cannot be read into");
    TBinaryReader header(Source, data, 0);
    if (data.substr(0, hv::BinarySignature.size()) != hv::BinarySignature)
        header.Fail("invalid binary xml stream");
    header.Bytes(hv::BinarySignature.size());
    const uint32_t version = header.TableCardinal();
    if (version > hv::BinaryVersion)
        header.Fail("incompatible binary version");
    if (version < hv::BinaryVersion)
        Report(TsdWarnStyle::Warn, "loading binary version=" + std::to_string(version) +
                                       ", current version=" + std::to_string(hv::BinaryVersion));
    const std::string_view coderName = header.Bytes(4);
    header.Bytes(1);   // reserved
    const size_t payloadPos = data.size() - header.Remaining();

    std::string decoded;
    std::string_view payload = data.substr(payloadPos);
    if (coderName != NoCoderName) {
        if (!OnDecode)
            header.Fail("OnDecode event unassigned");
        const uint32_t plainSize = header.NodeCardinal();
        if (plainSize > MaxPayload)
            header.Fail(PayloadTooLarge(plainSize, MaxPayload));
        const std::string_view coded = data.substr(data.size() - header.Remaining());
        std::string name(coderName);
        try {
            OnDecode(coded, decoded, name, plainSize);
        } catch (const ELoadError&) {
            throw;
        } catch (const std::exception& e) {
            header.Fail(e.what());
        }
        Report(TsdWarnStyle::Info, "coder name: " + name + ", compressed size: " + std::to_string(coded.size()) +
                                       ", plain size: " + std::to_string(decoded.size()));
        if (decoded.size() != plainSize)
            header.Fail("plain size mismatch: " + std::to_string(plainSize) + " bytes expected, " +
                        std::to_string(decoded.size()) + " decoded");
    } else if (payload.size() > MaxPayload) {
        header.Fail(PayloadTooLarge(payload.size(), MaxPayload));
    } else {
        decoded.assign(payload);
    }

    // The document's old content waits aside and comes back whole when the read fails; reading
    // straight into the document spares a pass over the new tree. The document keeps the payload:
    // its symbols are places in it.
    TNativeXml saved;
    saved.Swap(*Target);
    try {
        Target->Symbols().AdoptPayload(std::move(decoded));
        TBinaryReader reader(Source, Target->Symbols().Payload(), payloadPos, MaxPayload / hv::PayloadBytesPerNode);
        reader.ReadPayload(*Target);
    } catch (...) {
        Target->Clear();
        Target->Swap(saved);
        throw;
    }
}

namespace hv {

void RankByUse(std::vector<uint32_t>& ids, const std::vector<uint32_t>& useCount)
{
    if (ids.empty())
        return;
    const auto count = [&](ptrdiff_t pos) { return useCount[ids[static_cast<size_t>(pos)]]; };
    // The two halves of each pass are disjoint, so a list of pending ranges sorts exactly as
    // recursion would, without a call depth that hostile counts could drive up.
    std::vector<std::pair<ptrdiff_t, ptrdiff_t>> pending{{0, static_cast<ptrdiff_t>(ids.size()) - 1}};
    while (!pending.empty()) {
        const auto [lo0, hi0] = pending.back();
        pending.pop_back();
        ptrdiff_t lo = lo0;
        ptrdiff_t hi = hi0;
        ptrdiff_t mid = (lo + hi) / 2;
        do {
            while (count(lo) > count(mid))
                ++lo;
            while (count(hi) < count(mid))
                --hi;
            if (lo <= hi) {
                std::swap(ids[static_cast<size_t>(lo)], ids[static_cast<size_t>(hi)]);
                // The pivot is followed by position.
                if (lo == mid)
                    mid = hi;
                else if (hi == mid)
                    mid = lo;
                ++lo;
                --hi;
            }
        } while (lo <= hi);
        if (hi > lo0)
            pending.push_back({lo0, hi});
        if (lo < hi0)
            pending.push_back({lo, hi0});
    }
}

size_t PayloadLimit()
{
    constexpr size_t megabyte = size_t{1} << 20;
    size_t limit = 64 * megabyte;
    if (const char* text = std::getenv("HOLVASTRIN_PAYLOAD_LIMIT_MB"); text && *text) {
        size_t value = 0;
        const char* end = text + std::strlen(text);
        const auto [ptr, ec] = std::from_chars(text, end, value);
        // The container's plain size is a 28-bit number: no payload can be larger than that.
        if (ec == std::errc() && ptr == end && value > 0)
            limit = std::min<size_t>(value, (size_t{MaxNodeCardinal} + 1) / megabyte) * megabyte;
    }
    return limit;
}

bool HasBinarySignature(std::string_view data) { return data.substr(0, BinarySignature.size()) == BinarySignature; }

std::string BinaryCoderName(std::string_view data)
{
    if (!HasBinarySignature(data))
        return {};
    size_t pos = BinarySignature.size();
    while (pos < data.size() && (static_cast<unsigned char>(data[pos]) & 0x80) != 0)
        ++pos;
    ++pos;   // the last byte of the version
    if (pos + 4 > data.size())
        return {};
    return std::string(data.substr(pos, 4));
}

int CoderKindByName(std::string_view name)
{
    if (name == "none")
        return TsdCoderKind::None;
    if (name == "zlib")
        return TsdCoderKind::Zlib;
    if (name == "aesz")
        return TsdCoderKind::Aesz;
    return -1;
}

std::string WriteBinaryData(const TNativeXml& document)
{
    return WriteBinaryData(document, document.CoderKind, document.KeyText);
}

std::string WriteBinaryData(const TNativeXml& document, uint8_t coderKind, const std::string& keyText)
{
    TsdBinaryXml binary(document);
    binary.InstallCoders(coderKind, keyText);
    return binary.WriteDocument();
}

void ReadBinaryData(TNativeXml& document, std::string_view data)
{
    TsdBinaryXml binary(document);
    binary.InstallCoders(document.CoderKind, document.KeyText);
    binary.ReadDocument(data);
}

void ReadBinaryFile(TNativeXml& document, const std::string& path) { ReadBinaryData(document, ReadWholeFile(path)); }

void WriteBinaryFile(const TNativeXml& document, const std::string& path)
{
    WriteFileAtomically(path, WriteBinaryData(document));
}

}  // namespace hv
