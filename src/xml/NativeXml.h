#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The document tree of the simulation file: the node kinds the binary container stores, a shared
// symbol table for names and values, and the element operations the model reads and writes
// itself with. Text is UTF-8 inside the tree.

enum class TsdNodeKind : uint8_t {
    Element = 0,
    Attribute = 1,
    CharData = 2,
    Comment = 3,
    CData = 4,
    ConditionalSection = 5,
    Declaration = 6,
    Stylesheet = 7,
    DocType = 8,
    DtdElement = 9,
    DtdAttList = 10,
    DtdEntity = 11,
    DtdNotation = 12,
    Instruction = 13,
    WhiteSpace = 14,
    QuotedText = 15,
    EndTag = 16,
    Error = 17,
};

bool IsContainerKind(TsdNodeKind kind);

// Levels of the reports a document's readers and writers make.
enum class TsdWarnStyle : uint8_t {
    Info = 0,
    Hint = 1,
    Warn = 2,
    Fail = 3,
};

// "info", "hint", "warn", "fail".
const char* WarnStyleName(TsdWarnStyle style);

// Every name and value text of a document, each held once; ID 0 is the empty text, IDs 1.. are
// the symbols in order of addition (the container's ranking depends on that order). A document
// read from a container keeps the decoded payload and its symbols as places in it: their code
// page 1251 bytes become UTF-8 text only when first asked for, and go back to a container as
// they came.
class TsdSymbolTable {
public:
    TsdSymbolTable() = default;
    TsdSymbolTable(const TsdSymbolTable&) = delete;
    TsdSymbolTable& operator=(const TsdSymbolTable&) = delete;
    TsdSymbolTable(TsdSymbolTable&&) noexcept = default;
    TsdSymbolTable& operator=(TsdSymbolTable&&) noexcept = default;

    // The ID of the symbol with these bytes, added when there is none; the empty text gives 0.
    uint32_t Add(std::string_view text);
    // Appends without looking for an equal symbol (the container's reader keeps duplicates).
    uint32_t Append(std::string_view text, uint32_t style = 0);
    // False when no symbol is stored under the ID.
    bool Has(uint32_t id) const { return id <= Total; }
    const std::string& Text(uint32_t id) const;
    uint32_t Style(uint32_t id) const;
    uint32_t Count() const { return Total; }
    void Clear();

    // For the container's reader: the decoded payload becomes the table's, and symbols are
    // appended as places in it.
    void AdoptPayload(std::string payload);
    std::string_view Payload() const { return PayloadBytes; }
    [[gnu::always_inline]] uint32_t AppendStored(uint32_t offset, uint32_t length, uint32_t style)
    {
        Entries.push_back({offset, length, NoText});
        ++Total;
        if (style != 0) [[unlikely]]
            KeepStyle(style);
        return Total;
    }
    void Reserve(size_t count) { Entries.reserve(count); }
    // The code page 1251 bytes of a symbol that still lies in the payload; false for one added
    // as text.
    bool StoredBytes(uint32_t id, std::string_view& bytes) const;

private:
    static constexpr uint32_t NoText = UINT32_MAX;
    struct TEntry {
        uint32_t Offset;
        uint32_t Length;   // NoText: the symbol was added as text, not read
        uint32_t Text;     // index into Texts, or NoText while not yet converted
    };
    // Brings the index up to the symbols appended since it was last used.
    void CatchUpIndex();
    void KeepStyle(uint32_t style);

    std::string PayloadBytes;
    std::vector<TEntry> Entries;                     // by ID - 1
    mutable std::deque<std::string> Texts;           // a deque keeps the texts in place
    std::unordered_map<uint32_t, uint32_t> Styles;   // by ID, only those that are not 0
    uint32_t Total = 0;
    // Built on the first Add after appends, so that a reader appending a whole table pays
    // nothing for lookups it never makes.
    std::unordered_map<std::string_view, uint32_t> Index;
    uint32_t Indexed = 0;   // leading symbols already in the index
};

// The fields only a DocType node has.
struct TsdDocTypeFields {
    uint32_t ExternalID = 0;
    uint32_t SystemLiteralID = 0;
    uint32_t PublicLiteralID = 0;
    uint8_t SystemLiteralQuote = 0;
    uint8_t PublicLiteralQuote = 0;
};

// The coder pairs a document can be stored with (its CoderKind); any other value installs none.
namespace TsdCoderKind {
constexpr uint8_t None = 0;   // "none": the payload as it stands
constexpr uint8_t Zlib = 1;   // "zlib": compressed
constexpr uint8_t Aesz = 2;   // "aesz": compressed, then enciphered; the program's own files
}  // namespace TsdCoderKind

class TNativeXml;

namespace hv {
// Lets a vector grow without filling the new room first: the readers write every entry anyway.
template <class T>
struct TUninitializedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = TUninitializedAllocator<U>;
    };
    TUninitializedAllocator() = default;
    template <class U>
    TUninitializedAllocator(const TUninitializedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args>
    void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};
}  // namespace hv

// The node store's blocks: 2048 slots of 32 bytes, each block aligned to its size so that a node
// finds the block's first slot, which holds the document and the index of slot 0, from its own
// address. Readers build hundreds of thousands of nodes, so making one is kept inline.
namespace hv::NodeStore {
constexpr size_t NodeSize = 32;
constexpr uint32_t ChunkShift = 11;
constexpr uint32_t ChunkSlots = 1u << ChunkShift;
constexpr size_t ChunkBytes = ChunkSlots * NodeSize;
}  // namespace hv::NodeStore

struct TsdNodeChunk {
    TNativeXml* Doc;
    uint32_t FirstIndex;
};

// A node lives in its document's node store and is only made by the document; its child list
// holds the indexes of its children in one list shared by the whole document. A large document
// holds hundreds of thousands of nodes, so a node is kept to 32 bytes.
class TXmlNode {
public:
    TXmlNode(const TXmlNode&) = delete;
    TXmlNode& operator=(const TXmlNode&) = delete;

    TsdNodeKind Kind() const { return NodeKind; }
    TNativeXml& Document() const;
    TXmlNode* Parent() const;

    // Name and value as texts; an attribute's value is held escaped and Value() unescapes it.
    const std::string& Name() const;
    void SetName(std::string_view name);
    const std::string& ValueRaw() const;
    std::string Value() const;
    void SetValue(std::string_view value);

    // Raw fields as the container stores them.
    uint32_t NameID = 0;
    uint32_t ValueID = 0;
    int32_t DirectNodeCount = 0;
    int32_t ValueIndex = -1;
    uint8_t QuoteStyle = 0;
    uint8_t ClosingStyle = 0;
    // A DocType's own fields (any other node kind reads them empty).
    TsdDocTypeFields& DocType();
    const TsdDocTypeFields& DocType() const;

    // All child nodes, attributes first.
    size_t NodeCount() const { return ChildCount; }
    TXmlNode* Nodes(size_t index) const;
    // Appends a node of any kind (an attribute goes behind the other attributes).
    TXmlNode* AddNode(TsdNodeKind kind);
    // Appends a node of any kind at the end and leaves DirectNodeCount alone: for readers that
    // restore a stored child order and count as they were.
    TXmlNode* AppendNode(TsdNodeKind kind);
    void ReserveNodes(size_t count);

    // Element operations.
    TXmlNode* FindNode(std::string_view name) const;     // first child element of that name
    std::vector<TXmlNode*> ChildElements() const;
    size_t ElementCount() const;
    TXmlNode* NodeNew(std::string_view name);            // appends a child element

    TXmlNode* AttributeByName(std::string_view name) const;
    bool HasAttribute(std::string_view name) const { return AttributeByName(name) != nullptr; }

    // Reads give the default when the attribute is missing or empty (and, for integers and
    // Booleans, when the text is not one); a present real that is not a decimal number throws
    // ELoadError naming the element and attribute.
    bool ReadAttributeBool(std::string_view name, bool def = false) const;
    int64_t ReadAttributeInteger(std::string_view name, int64_t def = 0) const;
    std::string ReadAttributeString(std::string_view name, std::string_view def = {}) const;
    double ReadAttributeFloat(std::string_view name, double def = 0.0) const;
    // A real that must be present (the game's dates).
    double ReadAttributeRequiredFloat(std::string_view name) const;

    // Writes add the attribute when missing and replace its value otherwise.
    void WriteAttributeString(std::string_view name, std::string_view value);
    void WriteAttributeInteger(std::string_view name, int64_t value);
    void WriteAttributeBool(std::string_view name, bool value);
    void WriteAttributeFloat(std::string_view name, double value);
    void WriteAttributeHex(std::string_view name, uint32_t value, int digits);

    // The child element a reader needs; throws ELoadError when it is missing.
    TXmlNode& RequiredNode(std::string_view name) const;
    // "Game/Pult/Sections" for messages.
    std::string Path() const;

private:
    friend class TNativeXml;
    static constexpr uint32_t NoIndex = UINT32_MAX;

    explicit TXmlNode(TsdNodeKind kind) : NodeKind(kind) {}
#if defined(__SSE2__)
    // A node in two wide stores of its fields in their order, as little-endian words.
    TXmlNode(__m128i low, __m128i high)
    {
        static_assert(sizeof(TXmlNode) == 32 && alignof(TXmlNode) == 4);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(TXmlNode, NameID) == 0 && offsetof(TXmlNode, ValueID) == 4 &&
                      offsetof(TXmlNode, DirectNodeCount) == 8 && offsetof(TXmlNode, ValueIndex) == 12 &&
                      offsetof(TXmlNode, QuoteStyle) == 16 && offsetof(TXmlNode, ClosingStyle) == 17 &&
                      offsetof(TXmlNode, NodeKind) == 18 && offsetof(TXmlNode, ListRoom) == 19 &&
                      offsetof(TXmlNode, ParentIndex) == 20 && offsetof(TXmlNode, ChildBase) == 24 &&
                      offsetof(TXmlNode, ChildCount) == 28);
#pragma GCC diagnostic pop
        _mm_storeu_si128(reinterpret_cast<__m128i*>(this), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(this) + 1, high);
    }
#endif
    // Every field at once, so that a reader's node costs a few wide stores.
    TXmlNode(TsdNodeKind kind, uint32_t parent, uint32_t nameID, uint32_t valueID, uint8_t quote)
        : NameID(nameID), ValueID(valueID), QuoteStyle(quote), NodeKind(kind), ParentIndex(parent)
    {
    }
    TXmlNode(TsdNodeKind kind, uint32_t parent, uint32_t nameID, uint32_t direct, uint32_t valueIndex,
             uint8_t closing, uint32_t childBase, uint32_t childCount)
        : NameID(nameID), DirectNodeCount(static_cast<int32_t>(direct)), ValueIndex(static_cast<int32_t>(valueIndex)),
          ClosingStyle(closing), NodeKind(kind), ParentIndex(parent), ChildBase(childBase), ChildCount(childCount)
    {
    }
    static TsdNodeChunk* ChunkOf(const TXmlNode* node)
    {
        return reinterpret_cast<TsdNodeChunk*>(reinterpret_cast<uintptr_t>(node) &
                                               ~uintptr_t{hv::NodeStore::ChunkBytes - 1});
    }
    uint32_t OwnIndex() const
    {
        const TsdNodeChunk* chunk = ChunkOf(this);
        return chunk->FirstIndex + static_cast<uint32_t>((reinterpret_cast<uintptr_t>(this) -
                                                          reinterpret_cast<uintptr_t>(chunk)) /
                                                         hv::NodeStore::NodeSize);
    }
    // Makes room for one more child at the end of the list; gives its place in the child list.
    uint32_t GrowList();
    // Calls f with every child in order until it answers true; gives that child or nullptr.
    template <class F>
    TXmlNode* FirstChild(F&& f) const;

    TsdNodeKind NodeKind;
    // How many children the list has room for: 1 << ListRoom, or exactly ChildCount when 0
    // (a list laid out whole by a reader, or an empty one).
    uint8_t ListRoom = 0;
    uint32_t ParentIndex = NoIndex;
    uint32_t ChildBase = 0;    // the first child's place in the document's child list
    uint32_t ChildCount = 0;
};

class TNativeXml {
public:
    TNativeXml();
    ~TNativeXml();
    TNativeXml(const TNativeXml&) = delete;
    TNativeXml& operator=(const TNativeXml&) = delete;

    // The Declaration (version "1.0", encoding "utf-8") and an empty root of that name.
    static std::unique_ptr<TNativeXml> CreateForSaving(std::string_view rootName);
    // One empty root element without a name; a successful read replaces it.
    static std::unique_ptr<TNativeXml> CreateForLoading();

    TsdSymbolTable& Symbols() { return SymbolTable; }
    const TsdSymbolTable& Symbols() const { return SymbolTable; }

    size_t NodeCount() const { return TopLevel.size(); }
    TXmlNode* Nodes(size_t index) const { return index < TopLevel.size() ? NodeAt(TopLevel[index]) : nullptr; }
    TXmlNode* AddNode(TsdNodeKind kind);
    // The first top-level element.
    TXmlNode* Root() const;

    // For a reader that builds a whole document in document order and knows each container's
    // child count when its record comes. It takes the free room of the node store and of the
    // child list as a cursor, keeps it in its own locals (so in registers) while it makes nodes
    // whole in the free slots with the Put functions, a few wide stores each, and gives it back
    // with EndBuild. A document being built this way is not read before it is complete; a failed
    // build is only fit to be cleared.
    static constexpr uint32_t NoParent = UINT32_MAX;
    struct TBuildCursor {
        std::byte* Slot;      // the next free node slot
        uint32_t Index;       // its node index
        uint32_t Room;        // free slots left in its block
        uint32_t* Children;   // the child list's storage
        size_t ChildUsed;     // entries in use
        size_t ChildRoom;     // entries the storage holds
    };
    // The child list gets room for children more entries at once.
    TBuildCursor BeginBuild(size_t children);
    // When the cursor's block is full (Room is 0).
    TBuildCursor NextBlock(TBuildCursor cursor);
    // Makes room for count more child entries behind those in use.
    TBuildCursor GrowChildren(TBuildCursor cursor, size_t count);
    void EndBuild(TBuildCursor cursor);
    // A node the build has made, by its index.
    TXmlNode* BuiltNode(uint32_t index) const { return NodeAt(index); }
    void AddTopLevel(uint32_t index) { TopLevel.push_back(index); }

    // A node of that kind and parent, every other field empty.
    [[gnu::always_inline]] static TXmlNode* PutNode(std::byte* slot, TsdNodeKind kind, uint32_t parent)
    {
        return new (slot) TXmlNode(kind, parent, 0, 0, 0);
    }
    // What every attribute node has in common. A reader makes it once and hands it to the
    // functions below; under SSE2 these are the constant parts of a node's two wide stores, which
    // the reader can then keep in registers.
    struct TAttributeConstants {
#if defined(__SSE2__)
        __m128i KindField;   // NodeKind Attribute in its place in the upper half
        __m128i Tail;        // DirectNodeCount 0 and ValueIndex -1 behind the IDs
        __m128i Bias;        // [name, value, kind, kind] - Bias gives the IDs, 0 and -1
#endif
    };
    [[gnu::always_inline]] static TAttributeConstants AttributeConstants()
    {
#if defined(__SSE2__)
        constexpr int kind = static_cast<int>(TsdNodeKind::Attribute);
        return {_mm_cvtsi32_si128(kind << 16), _mm_set_epi32(-1, 0, 0, 0), _mm_set_epi32(kind + 1, kind, 1, 1)};
#else
        return {};
#endif
    }
    // What the attributes under one parent have in common, made once for a run of them.
    struct TAttributeBase {
#if defined(__SSE2__)
        __m128i High;   // QuoteStyle 0, ClosingStyle 0, NodeKind Attribute, ListRoom 0, the parent, no children
#else
        uint32_t Parent;
#endif
    };
    [[gnu::always_inline]] static TAttributeBase AttributeBase(uint32_t parent, const TAttributeConstants& constants)
    {
#if defined(__SSE2__)
        return {_mm_or_si128(constants.KindField, _mm_slli_si128(_mm_cvtsi32_si128(static_cast<int>(parent)), 4))};
#else
        (void)constants;
        return {parent};
#endif
    }
    [[gnu::always_inline]] static void PutAttribute(std::byte* slot, const TAttributeBase& base, uint32_t nameID,
                                                    uint32_t valueID, uint8_t quote,
                                                    const TAttributeConstants& constants)
    {
#if defined(__SSE2__)
        const __m128i ids = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(nameID)),
                                               _mm_cvtsi32_si128(static_cast<int>(valueID)));
        new (slot) TXmlNode(_mm_or_si128(ids, constants.Tail), _mm_or_si128(base.High, _mm_cvtsi32_si128(quote)));
#else
        (void)constants;
        new (slot) TXmlNode(TsdNodeKind::Attribute, base.Parent, nameID, valueID, quote);
#endif
    }
#if defined(__SSE2__)
    // An attribute from the four numbers of its record widened to 32 bits in their order: the
    // kind (which must be the attribute's), the name and value IDs plus one, the quote style
    // (below 256). A reader decoding records several at a time never takes them apart.
    [[gnu::always_inline]] static void PutAttributeRecord(std::byte* slot, const TAttributeBase& base,
                                                          __m128i record, const TAttributeConstants& constants)
    {
        const __m128i low = _mm_sub_epi32(_mm_shuffle_epi32(record, _MM_SHUFFLE(0, 0, 2, 1)), constants.Bias);
        new (slot) TXmlNode(low, _mm_or_si128(base.High, _mm_srli_si128(record, 12)));
    }
#endif
    // A container whose children are laid out whole at childBase (childCount of them).
    [[gnu::always_inline]] static TXmlNode* PutContainer(std::byte* slot, TsdNodeKind kind, uint32_t parent,
                                                         uint32_t nameID, uint32_t direct, uint32_t valueIndex,
                                                         uint8_t closing, uint32_t childBase, uint32_t childCount)
    {
        return new (slot) TXmlNode(kind, parent, nameID, direct, valueIndex, closing, childBase, childCount);
    }
    // Gives a container made with PutNode its whole child list, laid out at childBase.
    static void LayOutChildren(TXmlNode& parent, uint32_t childBase, uint32_t count)
    {
        parent.ChildBase = childBase;
        parent.ChildCount = count;
        parent.ListRoom = 0;
    }
    // Every node made so far, in the order made.
    size_t TotalNodeCount() const { return Made; }
    // The memory of all documents' node stores: what waits for the next document, and all
    // that the process holds for them, in use or waiting.
    static size_t NodeStoreFreeBytes();
    static size_t NodeStoreHeldBytes();

    // Empties the document: no symbols, no nodes.
    void Clear();
    // Takes over the other document's symbols and nodes (a read builds a fresh document and swaps
    // it in only when it succeeded).
    void Swap(TNativeXml& other);

    uint8_t CoderKind = TsdCoderKind::None;
    std::string KeyText;
    void SetCoderKind(uint8_t kind) { CoderKind = kind; }

    // Optional listeners of the container's reports and of its reading progress (the position
    // reached in the data); without one they go unheard. Swap leaves them with their document.
    std::function<void(TsdWarnStyle level, const std::string& text)> OnDebugOut;
    std::function<void(size_t position)> OnProgress;
    void DebugOut(TsdWarnStyle level, const std::string& text) const
    {
        if (OnDebugOut)
            OnDebugOut(level, text);
    }

private:
    friend class TXmlNode;
    struct TChunkFree {
        void operator()(TsdNodeChunk* chunk) const;
    };

    // Nodes are made in blocks that never move, so a node stays where it is while the document
    // grows; a block's first slot tells its nodes which document and which indexes they have.
    TXmlNode* NewNode(TsdNodeKind kind)
    {
        using namespace hv::NodeStore;
        if ((NextIndex & (ChunkSlots - 1)) == 0)
            AddChunk();
        TXmlNode* node = new (CurrentChunk + (NextIndex & (ChunkSlots - 1)) * NodeSize) TXmlNode(kind);
        ++NextIndex;
        ++Made;
        return node;
    }
    void AddChunk();
    TXmlNode* NodeAt(uint32_t index) const
    {
        using namespace hv::NodeStore;
        auto* block = reinterpret_cast<std::byte*>(Chunks[index >> ChunkShift].get());
        return std::launder(reinterpret_cast<TXmlNode*>(block + (index & (ChunkSlots - 1)) * NodeSize));
    }

    TsdSymbolTable SymbolTable;
    std::vector<uint32_t> TopLevel;
    std::vector<std::unique_ptr<TsdNodeChunk, TChunkFree>> Chunks;
    std::byte* CurrentChunk = nullptr;
    uint32_t NextIndex = 0;
    size_t Made = 0;
    // Every node's children, by index; room a list grows into is not filled, since no one reads
    // past a node's child count.
    std::vector<uint32_t, hv::TUninitializedAllocator<uint32_t>> ChildList;
    std::unordered_map<uint32_t, TsdDocTypeFields> DocTypes;  // by node index
};

namespace hv {

// Elements open at one time; a deeper tree is neither read nor written, in either form, so that
// no file can make the program recurse or allocate without bound.
constexpr size_t MaxNodeDepth = 1000;

std::string EscapeXmlValue(std::string_view text);
std::string UnescapeXmlValue(std::string_view text);

}  // namespace hv
