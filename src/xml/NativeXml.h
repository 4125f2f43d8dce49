#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

struct TsdSymbol {
    std::string Text;
    uint32_t Style = 0;
};

// Every name and value text of a document, each held once; ID 0 is the empty text, IDs 1.. are
// the symbols in order of addition (the container's ranking depends on that order).
class TsdSymbolTable {
public:
    uint32_t Add(std::string_view text);
    // Appends without looking for an equal symbol (the container's reader keeps duplicates).
    uint32_t Append(std::string_view text, uint32_t style = 0);
    // False when no symbol is stored under the ID.
    bool Has(uint32_t id) const { return id == 0 || id <= Symbols.size(); }
    const std::string& Text(uint32_t id) const;
    const TsdSymbol& Symbol(uint32_t id) const { return Symbols[id - 1]; }
    uint32_t Count() const { return static_cast<uint32_t>(Symbols.size()); }
    void Clear();

private:
    // Brings the index up to the symbols appended since it was last used.
    void CatchUpIndex();

    std::deque<TsdSymbol> Symbols;   // a deque keeps the texts in place for the index's views
    // Built on the first Add after appends, so that a reader appending a whole table pays
    // nothing for lookups it never makes.
    std::unordered_map<std::string_view, uint32_t> Index;
    size_t Indexed = 0;              // leading symbols already in the index
};

// The coder pairs a document can be stored with (its CoderKind); any other value installs none.
namespace TsdCoderKind {
constexpr uint8_t None = 0;   // "none": the payload as it stands
constexpr uint8_t Zlib = 1;   // "zlib": compressed
constexpr uint8_t Aesz = 2;   // "aesz": compressed, then enciphered; the program's own files
}  // namespace TsdCoderKind

class TNativeXml;

class TXmlNode {
public:
    TXmlNode(TNativeXml& document, TsdNodeKind kind) : Doc(&document), NodeKind(kind) {}
    TXmlNode(const TXmlNode&) = delete;
    TXmlNode& operator=(const TXmlNode&) = delete;

    TsdNodeKind Kind() const { return NodeKind; }
    TNativeXml& Document() const { return *Doc; }
    TXmlNode* Parent() const { return ParentNode; }

    // Name and value as texts; an attribute's value is held escaped and Value() unescapes it.
    const std::string& Name() const;
    void SetName(std::string_view name);
    const std::string& ValueRaw() const;
    std::string Value() const;
    void SetValue(std::string_view value);

    // Raw fields as the container stores them (the bytes kept together: a large document holds
    // hundreds of thousands of nodes).
    uint32_t NameID = 0;
    uint32_t ValueID = 0;
    int32_t DirectNodeCount = 0;
    int32_t ValueIndex = -1;
    uint8_t QuoteStyle = 0;
    uint8_t ClosingStyle = 0;
    // DocType only.
    uint8_t SystemLiteralQuote = 0;
    uint8_t PublicLiteralQuote = 0;
    uint32_t ExternalID = 0;
    uint32_t SystemLiteralID = 0;
    uint32_t PublicLiteralID = 0;

    // All child nodes, attributes first.
    size_t NodeCount() const { return Children.size(); }
    TXmlNode* Nodes(size_t index) const { return index < Children.size() ? Children[index] : nullptr; }
    // Appends a node of any kind (an attribute goes behind the other attributes).
    TXmlNode* AddNode(TsdNodeKind kind);
    // Appends a node of any kind at the end and leaves DirectNodeCount alone: for readers that
    // restore a stored child order and count as they were.
    TXmlNode* AppendNode(TsdNodeKind kind);
    void ReserveNodes(size_t count) { Children.reserve(count); }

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

    TNativeXml* Doc;
    TsdNodeKind NodeKind;
    TXmlNode* ParentNode = nullptr;
    // The nodes belong to the document's node store; this list only orders them.
    std::vector<TXmlNode*> Children;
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
    TXmlNode* Nodes(size_t index) const { return index < TopLevel.size() ? TopLevel[index] : nullptr; }
    TXmlNode* AddNode(TsdNodeKind kind);
    // The first top-level element.
    TXmlNode* Root() const;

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
    struct TNodeChunk;

    // Every node of the document is made here and lives until Clear or the document's end, so
    // that a large tree costs neither an allocation per node nor a recursion to free it.
    TXmlNode* NewNode(TsdNodeKind kind);

    TsdSymbolTable SymbolTable;
    std::vector<TXmlNode*> TopLevel;
    std::vector<std::unique_ptr<TNodeChunk>> NodeStore;
};

namespace hv {

// Elements open at one time; a deeper tree is neither read nor written, in either form, so that
// no file can make the program recurse or allocate without bound.
constexpr size_t MaxNodeDepth = 1000;

std::string EscapeXmlValue(std::string_view text);
std::string UnescapeXmlValue(std::string_view text);

}  // namespace hv
