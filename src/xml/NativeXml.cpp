/*
 * Holds an XML tree compactly: nodes sit in fixed-size blocks, refer to each other by index, and
 * keep names and values as IDs in the document's symbol table. A node finds its document through
 * the head of its block, and its children through the document's ChildList. Blocks come from a
 * process-wide cache guarded by a mutex and go back to it when a document is cleared or destroyed.
 * Trees grow node by node through AddNode and AppendNode, or in bulk through a cursor: BeginBuild
 * first, NextBlock and GrowChildren as needed, EndBuild last.
 */
#include "NativeXml.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

#include "core/Cp1251.h"
#include "core/DateTime.h"
#include "core/Errors.h"
#include "core/Format.h"

bool IsContainerKind(TsdNodeKind kind)
{
    switch (kind) {
    case TsdNodeKind::Element:
    case TsdNodeKind::Declaration:
    case TsdNodeKind::Stylesheet:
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

const char* WarnStyleName(TsdWarnStyle style)
{
    switch (style) {
    case TsdWarnStyle::Info: return "info";
    case TsdWarnStyle::Hint: return "hint";
    case TsdWarnStyle::Warn: return "warn";
    case TsdWarnStyle::Fail: return "fail";
    }
    // Reached only with a value outside the enumeration, which then reads as a failure.
    return "fail";
}

// --- symbols ---

uint32_t TsdSymbolTable::Add(std::string_view text)
{
    // Empty text is never stored: it is ID 0, and Text(0) gives the empty string back.
    if (text.empty())
        return 0;
    // Append leaves the index behind, so it has to catch up before the lookup; otherwise a text
    // appended earlier would be missed and stored twice.
    CatchUpIndex();
    if (const auto it = Index.find(text); it != Index.end())
        return it->second;
    const uint32_t id = Append(text);
    CatchUpIndex();
    return id;
}

// Stores without looking for an equal text, so one text may get several IDs. NoText as the length
// marks an entry that has no bytes in the payload, which StoredBytes relies on. A style of 0 is
// not recorded, since Style answers 0 for an unknown ID anyway.
uint32_t TsdSymbolTable::Append(std::string_view text, uint32_t style)
{
    Texts.emplace_back(text);
    Entries.push_back({0, NoText, static_cast<uint32_t>(Texts.size() - 1)});
    ++Total;
    if (style != 0)
        Styles[Total] = style;
    return Total;
}

void TsdSymbolTable::CatchUpIndex()
{
    // Sizes the index once when a table filled by other means is indexed for the first time,
    // instead of rehashing again and again on the way. Indexing reads each entry through Text, so
    // it also converts the payload strings that nobody has read yet.
    if (Indexed == 0 && Total > 1)
        Index.reserve(Total);
    // The first of equal texts keeps the index entry, so lookups find the oldest ID.
    for (; Indexed < Total; ++Indexed)
        Index.emplace(std::string_view(Text(Indexed + 1)), Indexed + 1);
}

// IDs start at 1, so entry N is at position N - 1; 0 and IDs past the end give the empty string.
// The const call may still append to Texts, so threads that read one table at the same time need a
// lock around it.
const std::string& TsdSymbolTable::Text(uint32_t id) const
{
    static const std::string empty;
    if (id == 0 || id > Total)
        return empty;
    const TEntry& entry = Entries[id - 1];
    if (entry.Text == NoText) {
        const std::string_view bytes = std::string_view(PayloadBytes).substr(entry.Offset, entry.Length);
        // ASCII bytes are the same in CP1251 and UTF-8, so such a text is copied without
        // conversion.
        const bool ascii =
            std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        Texts.push_back(ascii ? std::string(bytes) : hv::Cp1251ToUtf8(bytes));
        // Converting once is not a change of the table: the text is what the bytes always meant.
        const_cast<TEntry&>(entry).Text = static_cast<uint32_t>(Texts.size() - 1);
    }
    return Texts[entry.Text];
}

// Applies to the entry added last, so it has to be called before the next one is added.
void TsdSymbolTable::KeepStyle(uint32_t style) { Styles[Total] = style; }

uint32_t TsdSymbolTable::Style(uint32_t id) const
{
    const auto it = Styles.find(id);
    return it == Styles.end() ? 0 : it->second;
}

// Gives the bytes as they lie in the payload, unconverted; false for an unknown ID and for a text
// that was appended as a string. The view holds until the payload is replaced or cleared.
bool TsdSymbolTable::StoredBytes(uint32_t id, std::string_view& bytes) const
{
    if (id == 0 || id > Total || Entries[id - 1].Length == NoText)
        return false;
    bytes = std::string_view(PayloadBytes).substr(Entries[id - 1].Offset, Entries[id - 1].Length);
    return true;
}

// Entries refer to the payload by offset from its start, so they must be read against the payload
// they were made for.
void TsdSymbolTable::AdoptPayload(std::string payload) { PayloadBytes = std::move(payload); }

void TsdSymbolTable::Clear()
{
    Index.clear();
    Entries.clear();
    Texts.clear();
    Styles.clear();
    PayloadBytes.clear();
    Total = 0;
    // Reset together with Total: a leftover value of 10 would make CatchUpIndex pass over the
    // first ten entries of the next content.
    Indexed = 0;
}

// --- escaping ---

namespace hv {

// Works byte by byte without harm to UTF-8: the five characters replaced are ASCII, and the bytes
// of longer sequences are all 0x80 or above.
std::string EscapeXmlValue(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// Never fails: a reference that is not recognised stays in the result as it was written.
std::string UnescapeXmlValue(std::string_view text)
{
    if (text.find('&') == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        const size_t semi = text.find(';', i + 1);
        // With no semicolon ahead, nothing further can be a reference, so the rest is copied in
        // one go.
        if (semi == std::string_view::npos) {
            out += text.substr(i);
            break;
        }
        const std::string_view entity = text.substr(i + 1, semi - i - 1);
        bool done = true;
        if (entity == "quot")
            out += '"';
        else if (entity == "amp")
            out += '&';
        else if (entity == "apos")
            out += '\'';
        else if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity.size() > 1 && entity[0] == '#') {
            const bool hex = entity[1] == 'x' || entity[1] == 'X';
            const std::string_view digits = entity.substr(hex ? 2 : 1);
            unsigned value = 0;
            const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
            // The whole run of digits must parse and give 1 to 0xFFFF. So #x41 becomes 65, the
            // letter A, while #0, #12a and #x1F600 are left as text.
            if (!digits.empty() && ec == std::errc() && ptr == digits.data() + digits.size() && value <= 0xFFFF && value > 0)
                AppendUtf8(out, static_cast<char32_t>(value));
            else
                done = false;
        } else
            done = false;
        // On failure only the ampersand is copied and the scan resumes right after it. A lone
        // ampersand followed later by a proper reference thus stays literal, though the first
        // search ran on to that reference's semicolon, and the reference itself is still decoded.
        if (done)
            i = semi + 1;
        else
            out += text[i++];
    }
    return out;
}

}  // namespace hv

// --- nodes ---

using namespace hv::NodeStore;

static_assert(sizeof(TXmlNode) == NodeSize, "a node is kept to 32 bytes");
static_assert(std::is_trivially_destructible_v<TXmlNode>, "nodes are freed with their block");

namespace {

// Blocks are cut from arenas of 2 MB, each offered to the kernel as one huge page: a large
// document's nodes then take one address translation per 2 MB instead of one per 4 KB, which
// makes building them measurably cheaper. Blocks of freed documents wait here for the next
// document (documents are made and freed again and again, at every open and every save), and
// memory the process already holds costs nothing to fill. Beyond a bound, arenas whose blocks
// have all come back are given back whole; an arena partly in use stays.
class TBlockCache {
public:
    // Must be a power of two and equal to the arena's alignment, because ArenaOf finds the arena
    // by masking the address.
    static constexpr size_t ArenaBytes = size_t{2} << 20;
    static constexpr size_t ArenaBlocks = ArenaBytes / ChunkBytes;
    // The bound is 32 MB of waiting blocks, as much as 16 whole arenas.
    static constexpr size_t MaxFreeBlocks = (size_t{32} << 20) / ChunkBytes;

    // Hands out the block at the end of the list, so the one given back last is used again first.
    // Throws std::bad_alloc when no arena can be had, with the cache unchanged.
    void* Take()
    {
        const std::lock_guard<std::mutex> lock(Mutex);
        if (Free.empty())
            AddArena();
        std::byte* block = Free.back();
        Free.pop_back();
        --FreeInArena.find(ArenaOf(block))->second;
        return block;
    }

    // Never throws: the list has room for every block of every arena, and every arena its count.
    void Give(void* given) noexcept
    {
        const std::lock_guard<std::mutex> lock(Mutex);
        auto* block = static_cast<std::byte*>(given);
        Free.push_back(block);
        ++FreeInArena.find(ArenaOf(block))->second;
        for (auto it = FreeInArena.begin(); Free.size() > MaxFreeBlocks && it != FreeInArena.end();) {
            // A count below ArenaBlocks means a document still uses part of this arena, so it
            // cannot be freed.
            if (it->second < ArenaBlocks) {
                ++it;
                continue;
            }
            std::byte* arena = it->first;
            // The arena's blocks must leave the list before its memory goes, or Take would later
            // hand out freed memory.
            Free.erase(std::remove_if(Free.begin(), Free.end(), [&](std::byte* b) { return ArenaOf(b) == arena; }),
                       Free.end());
            std::free(arena);
            it = FreeInArena.erase(it);
        }
    }

    size_t FreeBytes()
    {
        const std::lock_guard<std::mutex> lock(Mutex);
        return Free.size() * ChunkBytes;
    }

    // Counts whole arenas, blocks in use included; less FreeBytes, it is what documents occupy
    // now.
    size_t HeldBytes()
    {
        const std::lock_guard<std::mutex> lock(Mutex);
        return FreeInArena.size() * ArenaBytes;
    }

private:
    // Clears the low 21 bits: a block at 0x7F0000234000 belongs to the arena at 0x7F0000200000.
    static std::byte* ArenaOf(const std::byte* block)
    {
        return reinterpret_cast<std::byte*>(reinterpret_cast<uintptr_t>(block) & ~(uintptr_t{ArenaBytes} - 1));
    }

    void AddArena()
    {
        // Reserved before anything else, for the arenas held plus the new one. If this throws
        // there is nothing to undo, and afterwards neither the loop below nor Give can make the
        // list reallocate.
        Free.reserve((FreeInArena.size() + 1) * ArenaBlocks);
        auto* arena = static_cast<std::byte*>(std::aligned_alloc(ArenaBytes, ArenaBytes));
        if (!arena)
            throw std::bad_alloc();
        try {
            // Without its count an arena could not be served by Take or Give, so a failure here
            // frees it again.
            FreeInArena.emplace(arena, ArenaBlocks);
        } catch (...) {
            std::free(arena);
            throw;
        }
#ifdef MADV_HUGEPAGE
        // Only advice: where the kernel has no huge page to give, the arena has small ones.
        madvise(arena, ArenaBytes, MADV_HUGEPAGE);
#endif
        // The first block taken is the arena's first, so a document fills its arena upwards.
        for (size_t i = ArenaBlocks; i-- > 0;)
            Free.push_back(arena + i * ChunkBytes);
    }

    std::mutex Mutex;
    std::vector<std::byte*> Free;
    std::unordered_map<std::byte*, size_t> FreeInArena;   // by arena: how many of its blocks wait
};

// Never destroyed: documents that outlive main (statics of their own) still give blocks back.
TBlockCache& BlockCache()
{
    static TBlockCache* cache = new TBlockCache;
    return *cache;
}

}  // namespace

// No node destructors run; the block just returns to the cache, which trivially destructible nodes
// allow.
void TNativeXml::TChunkFree::operator()(TsdNodeChunk* chunk) const { BlockCache().Give(chunk); }

size_t TNativeXml::NodeStoreFreeBytes() { return BlockCache().FreeBytes(); }

size_t TNativeXml::NodeStoreHeldBytes() { return BlockCache().HeldBytes(); }

// A node keeps no pointer to its document; the head of its block has it, which is why Swap
// rewrites those heads.
TNativeXml& TXmlNode::Document() const { return *ChunkOf(this)->Doc; }

TXmlNode* TXmlNode::Parent() const { return ParentIndex == NoIndex ? nullptr : Document().NodeAt(ParentIndex); }

// Two steps: the position selects an entry of the node's stretch of ChildList, and that entry is
// the child's node index. Past the end the result is nullptr.
TXmlNode* TXmlNode::Nodes(size_t index) const
{
    if (index >= ChildCount)
        return nullptr;
    const TNativeXml& doc = Document();
    return doc.NodeAt(doc.ChildList[ChildBase + index]);
}

// Creates an empty record on first use, while the const version below leaves the map alone and
// returns a shared empty one.
TsdDocTypeFields& TXmlNode::DocType() { return Document().DocTypes[OwnIndex()]; }

const TsdDocTypeFields& TXmlNode::DocType() const
{
    static const TsdDocTypeFields none;
    const auto& all = Document().DocTypes;
    const auto it = all.find(OwnIndex());
    return it == all.end() ? none : it->second;
}

const std::string& TXmlNode::Name() const { return Document().Symbols().Text(NameID); }

void TXmlNode::SetName(std::string_view name) { NameID = Document().Symbols().Add(name); }

const std::string& TXmlNode::ValueRaw() const { return Document().Symbols().Text(ValueID); }

// Attribute values are stored escaped, other kinds as plain text; ValueRaw gives the stored form
// of either.
std::string TXmlNode::Value() const
{
    return NodeKind == TsdNodeKind::Attribute ? hv::UnescapeXmlValue(ValueRaw()) : ValueRaw();
}

// The counterpart of Value: the caller passes plain text, and escaping it beforehand would escape
// it twice.
void TXmlNode::SetValue(std::string_view value)
{
    TsdSymbolTable& symbols = Document().Symbols();
    ValueID = NodeKind == TsdNodeKind::Attribute ? symbols.Add(hv::EscapeXmlValue(value)) : symbols.Add(value);
}

// Counts one more child in and returns the ChildList position of its slot, which the caller must
// fill at once. ListRoom is the base-2 logarithm of the room; 0 means the list was laid out
// exactly full, so its room is ChildCount.
uint32_t TXmlNode::GrowList()
{
    auto& list = Document().ChildList;
    const uint32_t room = ListRoom != 0 ? 1u << ListRoom : ChildCount;
    if (ChildCount == room) {
        // The power of two above the present count, at least 4: 0 children give room for 4, 4 give
        // 8, and an exactly filled list of 5 gives 8.
        const auto bits = static_cast<uint8_t>(std::max(2u, std::bit_width(ChildCount)));
        const uint32_t wanted = 1u << bits;
        if (size_t{ChildBase} + room == list.size()) {
            // The last list of all grows where it is.
            list.resize(size_t{ChildBase} + wanted);
        } else {
            // Another list follows, so this one moves to the end. Its old slots stay behind
            // unused, since positions of other lists must not shift.
            const auto base = static_cast<uint32_t>(list.size());
            list.resize(list.size() + wanted);
            std::copy_n(list.begin() + ChildBase, ChildCount, list.begin() + base);
            ChildBase = base;
        }
        ListRoom = bits;
    }
    return ChildBase + ChildCount++;
}

void TXmlNode::ReserveNodes(size_t count)
{
    const uint32_t room = ListRoom != 0 ? 1u << ListRoom : ChildCount;
    if (count <= room)
        return;
    auto& list = Document().ChildList;
    // Rounds the room up to a power of two, the only sizes ListRoom can express: a count of 8
    // gives 3 bits and 8 slots, 9 gives 4 bits and 16 slots.
    const auto bits = static_cast<uint8_t>(std::bit_width(static_cast<uint64_t>(count - 1)));
    const auto base = static_cast<uint32_t>(list.size());
    list.resize(list.size() + (size_t{1} << bits));
    std::copy_n(list.begin() + ChildBase, ChildCount, list.begin() + base);
    ChildBase = base;
    ListRoom = bits;
}

// Keeps the attributes together at the front of the list, DirectNodeCount being their number;
// other kinds go to the end.
TXmlNode* TXmlNode::AddNode(TsdNodeKind kind)
{
    TNativeXml& doc = Document();
    TXmlNode* node = doc.NewNode(kind);
    node->ParentIndex = OwnIndex();
    // NewNode has just used this index, so it must be read before another node is made.
    const uint32_t index = doc.NextIndex - 1;
    // Comes before the position is worked out, because growing may move the list and change
    // ChildBase.
    const uint32_t last = GrowList();
    auto& list = doc.ChildList;
    if (kind == TsdNodeKind::Attribute) {
        // Just after the last attribute: with two attributes and two elements, the elements shift
        // from places 2 and 3 to 3 and 4, and the new attribute takes place 2. The clamp keeps the
        // position inside the list whatever DirectNodeCount holds.
        const auto at = ChildBase + static_cast<uint32_t>(std::clamp<int64_t>(DirectNodeCount, 0, last - ChildBase));
        std::copy_backward(list.begin() + at, list.begin() + last, list.begin() + last + 1);
        list[at] = index;
        ++DirectNodeCount;
    } else {
        list[last] = index;
    }
    return node;
}

// Puts any kind at the end and leaves DirectNodeCount alone, so a caller that appends attributes
// answers for their order and their count.
TXmlNode* TXmlNode::AppendNode(TsdNodeKind kind)
{
    TNativeXml& doc = Document();
    TXmlNode* node = doc.NewNode(kind);
    node->ParentIndex = OwnIndex();
    const uint32_t index = doc.NextIndex - 1;
    doc.ChildList[GrowList()] = index;
    return node;
}

// Visits children in list order until `f` returns true; a callback that always returns false sees
// them all. The list pointer is taken once, so `f` must not add nodes to the document: ChildList
// could reallocate under the loop.
template <class F>
TXmlNode* TXmlNode::FirstChild(F&& f) const
{
    const TNativeXml& doc = Document();
    const uint32_t* list = doc.ChildList.data() + ChildBase;
    for (uint32_t i = 0; i < ChildCount; ++i) {
        TXmlNode* child = doc.NodeAt(list[i]);
        if (f(*child))
            return child;
    }
    return nullptr;
}

// Looks at direct children only; of several with the same name the first is returned, and nullptr
// when there is none.
TXmlNode* TXmlNode::FindNode(std::string_view name) const
{
    return FirstChild([&](const TXmlNode& child) {
        return child.NodeKind == TsdNodeKind::Element && child.Name() == name;
    });
}

std::vector<TXmlNode*> TXmlNode::ChildElements() const
{
    std::vector<TXmlNode*> out;
    // ChildCount includes attributes and other kinds, so this is an upper bound.
    out.reserve(ChildCount);
    FirstChild([&](TXmlNode& child) {
        if (child.NodeKind == TsdNodeKind::Element)
            out.push_back(&child);
        return false;
    });
    return out;
}

size_t TXmlNode::ElementCount() const
{
    size_t n = 0;
    FirstChild([&](const TXmlNode& child) {
        n += child.NodeKind == TsdNodeKind::Element;
        return false;
    });
    return n;
}

TXmlNode* TXmlNode::NodeNew(std::string_view name)
{
    TXmlNode* node = AddNode(TsdNodeKind::Element);
    node->SetName(name);
    return node;
}

TXmlNode* TXmlNode::AttributeByName(std::string_view name) const
{
    return FirstChild([&](const TXmlNode& child) {
        return child.NodeKind == TsdNodeKind::Attribute && child.Name() == name;
    });
}

// A missing attribute and an unreadable value both give `def` without an error, as in
// ReadAttributeInteger; ReadAttributeFloat is stricter.
bool TXmlNode::ReadAttributeBool(std::string_view name, bool def) const
{
    const TXmlNode* a = AttributeByName(name);
    bool v = def;
    if (a && hv::ParseBoolean(a->Value(), v))
        return v;
    return def;
}

int64_t TXmlNode::ReadAttributeInteger(std::string_view name, int64_t def) const
{
    const TXmlNode* a = AttributeByName(name);
    int64_t v = def;
    if (a && hv::ParseInteger(a->Value(), v))
        return v;
    return def;
}

std::string TXmlNode::ReadAttributeString(std::string_view name, std::string_view def) const
{
    const TXmlNode* a = AttributeByName(name);
    // ID 0 is the empty text, so an attribute present but empty also gives the default.
    if (!a || a->ValueID == 0)
        return std::string(def);
    return a->Value();
}

// The default stands in for a missing or empty attribute only; text that is not a number throws
// ELoadError with the element's path.
double TXmlNode::ReadAttributeFloat(std::string_view name, double def) const
{
    const TXmlNode* a = AttributeByName(name);
    if (!a || a->ValueID == 0)
        return def;
    double v = 0;
    if (!hv::ParseFloat(a->Value(), v))
        throw ELoadError("Элемент «" + Path() + "»: атрибут «" + std::string(name) +
                         "» не является числом: «" + a->Value() + "»");
    return v;
}

double TXmlNode::ReadAttributeRequiredFloat(std::string_view name) const
{
    const TXmlNode* a = AttributeByName(name);
    if (!a || a->ValueID == 0)
        throw ELoadError("Элемент «" + Path() + "»: нет атрибута «" + std::string(name) + "»");
    // The value is known to be present here, so the default of this call is never used.
    return ReadAttributeFloat(name);
}

// Replaces the value of an existing attribute in its place; a new one goes after the other
// attributes. SetValue escapes the text, so it is passed plain.
void TXmlNode::WriteAttributeString(std::string_view name, std::string_view value)
{
    TXmlNode* a = AttributeByName(name);
    if (!a) {
        a = AddNode(TsdNodeKind::Attribute);
        a->SetName(name);
    }
    a->SetValue(value);
}

void TXmlNode::WriteAttributeInteger(std::string_view name, int64_t value)
{
    WriteAttributeString(name, std::to_string(value));
}

void TXmlNode::WriteAttributeBool(std::string_view name, bool value)
{
    WriteAttributeString(name, value ? "true" : "false");
}

void TXmlNode::WriteAttributeFloat(std::string_view name, double value)
{
    WriteAttributeString(name, hv::FormatFloat(value));
}

void TXmlNode::WriteAttributeHex(std::string_view name, uint32_t value, int digits)
{
    WriteAttributeString(name, hv::FormatHex(value, digits));
}

TXmlNode& TXmlNode::RequiredNode(std::string_view name) const
{
    TXmlNode* n = FindNode(name);
    if (!n)
        throw ELoadError("Элемент «" + Path() + "»: нет дочернего элемента «" + std::string(name) + "»");
    return *n;
}

// Builds the path from the node up, putting each parent element's name in front: c inside b inside
// a gives a/b/c. The node's own name is included whatever its kind.
std::string TXmlNode::Path() const
{
    std::string path = Name();
    for (const TXmlNode* p = Parent(); p; p = p->Parent())
        if (p->NodeKind == TsdNodeKind::Element)
            path = p->Name() + "/" + path;
    return path;
}

// --- document ---

TNativeXml::TNativeXml() = default;

TNativeXml::~TNativeXml() = default;

// Starts a new block, so it may be called only when NextIndex is a multiple of ChunkSlots: the low
// bits of an index are the slot and the rest selects the block. The check stops the index before
// it can wrap round.
void TNativeXml::AddChunk()
{
    if (NextIndex > UINT32_MAX - ChunkSlots)
        throw std::length_error("too many nodes for one document");
    void* block = BlockCache().Take();
    Chunks.emplace_back(new (block) TsdNodeChunk{this, NextIndex});
    CurrentChunk = static_cast<std::byte*>(block);
    ++NextIndex;   // slot 0 is the block's own
}

std::unique_ptr<TNativeXml> TNativeXml::CreateForSaving(std::string_view rootName)
{
    auto doc = std::make_unique<TNativeXml>();
    TXmlNode* decl = doc->AddNode(TsdNodeKind::Declaration);
    decl->WriteAttributeString("version", "1.0");
    decl->WriteAttributeString("encoding", "utf-8");
    doc->AddNode(TsdNodeKind::Element)->SetName(rootName);
    return doc;
}

// The root element is there from the start, still without a name, so Root does not return nullptr
// before loading.
std::unique_ptr<TNativeXml> TNativeXml::CreateForLoading()
{
    auto doc = std::make_unique<TNativeXml>();
    doc->AddNode(TsdNodeKind::Element);
    return doc;
}

// Top-level nodes are listed in TopLevel, not in ChildList.
TXmlNode* TNativeXml::AddNode(TsdNodeKind kind)
{
    TXmlNode* node = NewNode(kind);
    TopLevel.push_back(NextIndex - 1);
    return node;
}

// Opens a bulk build in which the caller writes nodes and child entries straight through the
// cursor. Until EndBuild, NextIndex is out of date and ChildList is longer than its real content,
// so AddNode, AppendNode and ReserveNodes must not be used.
TNativeXml::TBuildCursor TNativeXml::BeginBuild(size_t children)
{
    // True when there is no block yet and when the last one is full.
    if ((NextIndex & (ChunkSlots - 1)) == 0)
        AddChunk();
    const uint32_t used = NextIndex & (ChunkSlots - 1);
    const size_t childUsed = ChildList.size();
    ChildList.reserve(childUsed + children);
    // The whole storage is the list's while the build runs; entries past those in use are not
    // filled (the allocator leaves them as they are) and are cut off again at the end.
    ChildList.resize(ChildList.capacity());
    return {CurrentChunk + used * NodeSize, NextIndex, ChunkSlots - used, ChildList.data(), childUsed,
            ChildList.size()};
}

TNativeXml::TBuildCursor TNativeXml::NextBlock(TBuildCursor cursor)
{
    // Taken before AddChunk advances NextIndex past the head's slot, so that Made counts real
    // nodes only. The index must also be stored first, because AddChunk numbers the new block from
    // it.
    Made += cursor.Index - NextIndex;
    NextIndex = cursor.Index;
    AddChunk();
    cursor.Slot = CurrentChunk + NodeSize;
    cursor.Index = NextIndex;
    cursor.Room = ChunkSlots - 1;
    return cursor;
}

TNativeXml::TBuildCursor TNativeXml::GrowChildren(TBuildCursor cursor, size_t count)
{
    // Cut to the entries in use first, so that reallocation copies only those. The room then at
    // least doubles: 1000 full entries and 3 wanted give 2000. Pointers into the old storage are
    // invalid afterwards.
    ChildList.resize(cursor.ChildUsed);
    ChildList.reserve(std::max(2 * cursor.ChildRoom, cursor.ChildUsed + count));
    ChildList.resize(ChildList.capacity());
    cursor.Children = ChildList.data();
    cursor.ChildRoom = ChildList.size();
    return cursor;
}

// Brings the document back in step with the cursor. Without cutting ChildList, later lists would
// be added behind the unfilled tail.
void TNativeXml::EndBuild(TBuildCursor cursor)
{
    Made += cursor.Index - NextIndex;
    NextIndex = cursor.Index;
    ChildList.resize(cursor.ChildUsed);
}

TXmlNode* TNativeXml::Root() const
{
    for (const uint32_t index : TopLevel)
        if (TXmlNode* node = NodeAt(index); node->Kind() == TsdNodeKind::Element)
            return node;
    return nullptr;
}

// Gives the blocks back to the cache, so all pointers to this document's nodes become invalid.
// NextIndex at 0 makes the next build begin with a fresh block.
void TNativeXml::Clear()
{
    TopLevel = {};
    Chunks.clear();
    Chunks.shrink_to_fit();
    CurrentChunk = nullptr;
    ChildList = {};
    DocTypes.clear();
    NextIndex = 0;
    Made = 0;
    SymbolTable.Clear();
}

// Node indexes and symbol IDs mean something only within their own document, so the tables change
// hands together. Node pointers stay valid, but their nodes then belong to the other document.
void TNativeXml::Swap(TNativeXml& other)
{
    std::swap(SymbolTable, other.SymbolTable);
    std::swap(TopLevel, other.TopLevel);
    std::swap(Chunks, other.Chunks);
    std::swap(CurrentChunk, other.CurrentChunk);
    std::swap(NextIndex, other.NextIndex);
    std::swap(Made, other.Made);
    std::swap(ChildList, other.ChildList);
    std::swap(DocTypes, other.DocTypes);
    // Every block names its document; after the swap the blocks must follow their new owner.
    for (TNativeXml* doc : {this, &other})
        for (const auto& chunk : doc->Chunks)
            chunk->Doc = doc;
}
