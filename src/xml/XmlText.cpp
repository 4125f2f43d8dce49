/*
 * Turns XML text into a TNativeXml tree and back, with a pugixml document as the middle step.
 * Loading reads the file's bytes, parses them, then copies the parsed nodes into the tree; saving
 * copies the tree into a pugi document, prints it and hands the text to WriteFileAtomically. In
 * the tree attributes are nodes among an element's other children, while pugi keeps them in a
 * separate list, so both directions translate between the two shapes. Failures to read or parse
 * come out as ELoadError.
 */
#include "XmlText.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

#include <pugixml.hpp>

#include "core/Errors.h"

namespace hv {
namespace {

void ImportAttributes(const pugi::xml_node& from, TXmlNode& to)
{
    for (const pugi::xml_attribute& a : from.attributes())
        to.WriteAttributeString(a.name(), a.value());
}

// Children of an element, theirs after them, with a stack of its own: the depth of the text
// cannot drive the call depth.
void ImportChildren(const pugi::xml_node& from, TXmlNode& to)
{
    // One element whose children are still being copied; To receives them.
    struct TFrame {
        pugi::xml_node Next;   // the next child to import
        TXmlNode* To;
    };
    ImportAttributes(from, to);
    std::vector<TFrame> open{{from.first_child(), &to}};
    while (!open.empty()) {
        TFrame& frame = open.back();
        if (!frame.Next) {
            open.pop_back();
            continue;
        }
        // Everything needed from the frame is taken before the push_back below, which may move the
        // vector's storage and leave the reference dangling.
        const pugi::xml_node child = frame.Next;
        // Stepping on before the descent lets the parent resume at the next sibling once the
        // child's frame is popped.
        frame.Next = child.next_sibling();
        TXmlNode& parent = *frame.To;
        switch (child.type()) {
        // The parent sits at level open.size(), so the child would be one deeper. With a bound of
        // 3, root/a/b is accepted and an element inside b is refused.
        case pugi::node_element: {
            // The root counts as the first level.
            if (open.size() == MaxNodeDepth)
                throw ELoadError("elements nested deeper than " + std::to_string(MaxNodeDepth) + " at position " +
                                 std::to_string(child.offset_debug()));
            TXmlNode* element = parent.NodeNew(child.name());
            ImportAttributes(child, *element);
            open.push_back({child.first_child(), element});
            break;
        }
        case pugi::node_pcdata:
            parent.AddNode(TsdNodeKind::CharData)->SetValue(child.value());
            break;
        case pugi::node_cdata:
            parent.AddNode(TsdNodeKind::CData)->SetValue(child.value());
            break;
        case pugi::node_comment:
            parent.AddNode(TsdNodeKind::Comment)->SetValue(child.value());
            break;
        default:
            break;
        }
    }
}

// The pugi node is only a handle, so passing it by value still writes into the same document.
// Attributes go to pugi's own list, so their place among the other children does not matter.
void ExportChildren(const TXmlNode& from, pugi::xml_node to)
{
    for (size_t i = 0; i < from.NodeCount(); ++i) {
        const TXmlNode& child = *from.Nodes(i);
        switch (child.Kind()) {
        case TsdNodeKind::Attribute:
            to.append_attribute(child.Name().c_str()).set_value(child.Value().c_str());
            break;
        case TsdNodeKind::Element:
            ExportChildren(child, to.append_child(child.Name().c_str()));
            break;
        case TsdNodeKind::CharData:
            to.append_child(pugi::node_pcdata).set_value(child.Value().c_str());
            break;
        case TsdNodeKind::CData:
            to.append_child(pugi::node_cdata).set_value(child.Value().c_str());
            break;
        case TsdNodeKind::Comment:
            to.append_child(pugi::node_comment).set_value(child.Value().c_str());
            break;
        default:
            break;
        }
    }
}

// Raw tabs and line ends in attribute values are kept (notebook and chat texts hold them).
constexpr unsigned ParseFlags =
    (pugi::parse_default | pugi::parse_declaration | pugi::parse_comments) & ~pugi::parse_wconv_attribute;

}  // namespace

std::unique_ptr<TNativeXml> ParseXmlText(std::string_view text)
{
    pugi::xml_document pdoc;
    const pugi::xml_parse_result result = pdoc.load_buffer(text.data(), text.size(), ParseFlags, pugi::encoding_utf8);
    if (!result)
        throw ELoadError(std::string("Ошибка разбора XML (") + result.description() + ") в позиции " +
                         std::to_string(result.offset));
    auto doc = std::make_unique<TNativeXml>();
    // Only the declaration and elements are taken from the top level; a comment outside the root
    // element is parsed but not copied.
    for (const pugi::xml_node& top : pdoc.children()) {
        if (top.type() == pugi::node_declaration) {
            TXmlNode* decl = doc->AddNode(TsdNodeKind::Declaration);
            for (const pugi::xml_attribute& a : top.attributes())
                decl->WriteAttributeString(a.name(), a.value());
        } else if (top.type() == pugi::node_element) {
            TXmlNode* el = doc->AddNode(TsdNodeKind::Element);
            el->SetName(top.name());
            ImportChildren(top, *el);
        }
    }
    if (!doc->Root())
        throw ELoadError("В документе XML нет корневого элемента");
    return doc;
}

std::unique_ptr<TNativeXml> LoadXmlFile(const std::string& path)
{
    const std::string text = ReadWholeFile(path);
    // The read stays outside the try because its own messages already name the path; only parse
    // errors need it put in front.
    try {
        return ParseXmlText(text);
    } catch (const ELoadError& e) {
        throw ELoadError(path + ": " + e.what());
    }
}

std::string ToXmlText(const TNativeXml& document)
{
    pugi::xml_document pdoc;
    for (size_t i = 0; i < document.NodeCount(); ++i) {
        const TXmlNode& top = *document.Nodes(i);
        if (top.Kind() == TsdNodeKind::Declaration) {
            pugi::xml_node decl = pdoc.append_child(pugi::node_declaration);
            for (size_t k = 0; k < top.NodeCount(); ++k)
                if (top.Nodes(k)->Kind() == TsdNodeKind::Attribute)
                    decl.append_attribute(top.Nodes(k)->Name().c_str()).set_value(top.Nodes(k)->Value().c_str());
        } else if (top.Kind() == TsdNodeKind::Element) {
            ExportChildren(top, pdoc.append_child(top.Name().c_str()));
        }
    }
    std::ostringstream out;
    // When the document holds no declaration node, pugi writes a default one by itself.
    pdoc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

void SaveXmlFile(const TNativeXml& document, const std::string& path)
{
    WriteFileAtomically(path, ToXmlText(document));
}

std::string ReadWholeFile(const std::string& path, size_t maxBytes)
{
    std::error_code ec;
    // With the error code overload a missing path does not throw here but falls through to the
    // open, which reports the system's reason. A directory is asked about first because on Linux
    // the open itself can succeed and only reading fails.
    if (std::filesystem::is_directory(path, ec))
        throw ELoadError("«" + path + "» — это папка, а не файл");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ELoadError("Не удаётся открыть файл «" + path + "»: " + std::strerror(errno));
    const auto tooLarge = [&] {
        return ELoadError("Файл «" + path + "» больше " + std::to_string(maxBytes) + " байт");
    };
    // A regular file's size is known before a byte is read; anything else is read up to the bound.
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > maxBytes)
        throw tooLarge();
    std::string out;
    if (!ec)
        out.reserve(static_cast<size_t>(size));
    char buffer[65536];
    // The last block is usually short: read() then reports failure although gcount() bytes did
    // arrive, and the second condition keeps them. The next read gets 0 bytes and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        const auto got = static_cast<size_t>(in.gcount());
        // out never grows past maxBytes, so the subtraction cannot wrap, while adding got to the
        // size could pass a SIZE_MAX bound. With a bound of 100000, the first 65536 bytes leave
        // 34464, so a second full block is refused.
        if (got > maxBytes - out.size())
            throw tooLarge();
        out.append(buffer, got);
    }
    // Reaching the end sets the eof and fail bits only; the bad bit means that the reading itself
    // broke off.
    if (in.bad())
        throw ELoadError("Ошибка чтения файла «" + path + "»");
    return out;
}

}  // namespace hv
