#include "NativeXml.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <new>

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
    return "fail";
}

// --- symbols ---

uint32_t TsdSymbolTable::Add(std::string_view text)
{
    if (text.empty())
        return 0;
    CatchUpIndex();
    if (const auto it = Index.find(text); it != Index.end())
        return it->second;
    const uint32_t id = Append(text);
    CatchUpIndex();
    return id;
}

uint32_t TsdSymbolTable::Append(std::string_view text, uint32_t style)
{
    Symbols.push_back({std::string(text), style});
    return static_cast<uint32_t>(Symbols.size());
}

void TsdSymbolTable::CatchUpIndex()
{
    if (Indexed == 0 && Symbols.size() > 1)
        Index.reserve(Symbols.size());
    // The first of equal texts keeps the index entry, so lookups find the oldest ID.
    for (; Indexed < Symbols.size(); ++Indexed)
        Index.emplace(std::string_view(Symbols[Indexed].Text), static_cast<uint32_t>(Indexed + 1));
}

const std::string& TsdSymbolTable::Text(uint32_t id) const
{
    static const std::string empty;
    return id == 0 || id > Symbols.size() ? empty : Symbols[id - 1].Text;
}

void TsdSymbolTable::Clear()
{
    Index.clear();
    Symbols.clear();
    Indexed = 0;
}

// --- escaping ---

namespace hv {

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
            if (!digits.empty() && ec == std::errc() && ptr == digits.data() + digits.size() && value <= 0xFFFF && value > 0)
                AppendUtf8(out, static_cast<char32_t>(value));
            else
                done = false;
        } else
            done = false;
        if (done)
            i = semi + 1;
        else
            out += text[i++];
    }
    return out;
}

}  // namespace hv

// --- nodes ---

const std::string& TXmlNode::Name() const { return Doc->Symbols().Text(NameID); }

void TXmlNode::SetName(std::string_view name) { NameID = Doc->Symbols().Add(name); }

const std::string& TXmlNode::ValueRaw() const { return Doc->Symbols().Text(ValueID); }

std::string TXmlNode::Value() const
{
    return NodeKind == TsdNodeKind::Attribute ? hv::UnescapeXmlValue(ValueRaw()) : ValueRaw();
}

void TXmlNode::SetValue(std::string_view value)
{
    ValueID = NodeKind == TsdNodeKind::Attribute ? Doc->Symbols().Add(hv::EscapeXmlValue(value))
                                                 : Doc->Symbols().Add(value);
}

TXmlNode* TXmlNode::AddNode(TsdNodeKind kind)
{
    TXmlNode* node = Doc->NewNode(kind);
    node->ParentNode = this;
    if (kind == TsdNodeKind::Attribute) {
        const auto at = static_cast<size_t>(std::clamp<int32_t>(DirectNodeCount, 0, static_cast<int32_t>(Children.size())));
        Children.insert(Children.begin() + static_cast<std::ptrdiff_t>(at), node);
        ++DirectNodeCount;
    } else {
        Children.push_back(node);
    }
    return node;
}

TXmlNode* TXmlNode::AppendNode(TsdNodeKind kind)
{
    TXmlNode* node = Doc->NewNode(kind);
    node->ParentNode = this;
    Children.push_back(node);
    return node;
}

TXmlNode* TXmlNode::FindNode(std::string_view name) const
{
    for (const auto& child : Children)
        if (child->NodeKind == TsdNodeKind::Element && child->Name() == name)
            return child;
    return nullptr;
}

std::vector<TXmlNode*> TXmlNode::ChildElements() const
{
    std::vector<TXmlNode*> out;
    out.reserve(Children.size());
    for (const auto& child : Children)
        if (child->NodeKind == TsdNodeKind::Element)
            out.push_back(child);
    return out;
}

size_t TXmlNode::ElementCount() const
{
    size_t n = 0;
    for (const auto& child : Children)
        n += child->NodeKind == TsdNodeKind::Element;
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
    for (const auto& child : Children)
        if (child->NodeKind == TsdNodeKind::Attribute && child->Name() == name)
            return child;
    return nullptr;
}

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
    if (!a || a->ValueID == 0)
        return std::string(def);
    return a->Value();
}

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
    return ReadAttributeFloat(name);
}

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

std::string TXmlNode::Path() const
{
    std::string path = Name();
    for (const TXmlNode* p = ParentNode; p; p = p->ParentNode)
        if (p->NodeKind == TsdNodeKind::Element)
            path = p->Name() + "/" + path;
    return path;
}

// --- document ---

struct TNativeXml::TNodeChunk {
    static constexpr size_t Capacity = 256;

    TNodeChunk() {}   // the storage stays uninitialised until a node is made in it
    TNodeChunk(const TNodeChunk&) = delete;
    TNodeChunk& operator=(const TNodeChunk&) = delete;
    ~TNodeChunk()
    {
        for (size_t i = 0; i < Used; ++i)
            At(i)->~TXmlNode();
    }

    void* Slot(size_t i) { return Storage + i * sizeof(TXmlNode); }
    TXmlNode* At(size_t i) { return std::launder(reinterpret_cast<TXmlNode*>(Slot(i))); }

    alignas(TXmlNode) std::byte Storage[Capacity * sizeof(TXmlNode)];
    size_t Used = 0;
};

TNativeXml::TNativeXml() = default;

TNativeXml::~TNativeXml() = default;

TXmlNode* TNativeXml::NewNode(TsdNodeKind kind)
{
    if (NodeStore.empty() || NodeStore.back()->Used == TNodeChunk::Capacity)
        NodeStore.push_back(std::unique_ptr<TNodeChunk>(new TNodeChunk));
    TNodeChunk& chunk = *NodeStore.back();
    TXmlNode* node = new (chunk.Slot(chunk.Used)) TXmlNode(*this, kind);
    ++chunk.Used;
    return node;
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

std::unique_ptr<TNativeXml> TNativeXml::CreateForLoading()
{
    auto doc = std::make_unique<TNativeXml>();
    doc->AddNode(TsdNodeKind::Element);
    return doc;
}

TXmlNode* TNativeXml::AddNode(TsdNodeKind kind)
{
    TopLevel.push_back(NewNode(kind));
    return TopLevel.back();
}

TXmlNode* TNativeXml::Root() const
{
    for (const auto& node : TopLevel)
        if (node->Kind() == TsdNodeKind::Element)
            return node;
    return nullptr;
}

void TNativeXml::Clear()
{
    TopLevel.clear();
    NodeStore.clear();
    SymbolTable.Clear();
}

void TNativeXml::Swap(TNativeXml& other)
{
    std::swap(SymbolTable, other.SymbolTable);
    std::swap(TopLevel, other.TopLevel);
    std::swap(NodeStore, other.NodeStore);
    // Every node names its document; after the swap the nodes must follow their new owner.
    for (TNativeXml* doc : {this, &other})
        for (const auto& chunk : doc->NodeStore)
            for (size_t i = 0; i < chunk->Used; ++i)
                chunk->At(i)->Doc = doc;
}
