// Feeds arbitrary bytes to the container reader with each coder kind. A read either fails with
// ELoadError and leaves the document untouched, or gives a tree that writes and reads back as
// the same tree; anything else aborts, and so does every sanitizer finding.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Errors.h"
#include "simulation/BinaryXml.h"
#include "simulation/Coders.h"
#include "xml/NativeXml.h"

namespace {

// The seeds are written with the program's own key.
const std::string& KeyText()
{
    static const std::string key = hv::ProgramKeyText();
    return key;
}

// Every stored field of every node, texts included.
void Describe(const TXmlNode& n, std::string& out)
{
    const TsdSymbolTable& symbols = n.Document().Symbols();
    out += std::to_string(static_cast<int>(n.Kind())) + '|' + symbols.Text(n.NameID) + '|' + symbols.Text(n.ValueID) +
           '|' + symbols.Text(n.DocType().ExternalID) + '|' + symbols.Text(n.DocType().SystemLiteralID) + '|' +
           symbols.Text(n.DocType().PublicLiteralID) + '|' + std::to_string(n.QuoteStyle) + std::to_string(n.ClosingStyle) +
           std::to_string(n.DocType().SystemLiteralQuote) + std::to_string(n.DocType().PublicLiteralQuote) + '|' +
           std::to_string(n.DirectNodeCount) + '|' + std::to_string(n.ValueIndex) + '|' +
           std::to_string(n.NodeCount()) + '\n';
    for (size_t i = 0; i < n.NodeCount(); ++i)
        Describe(*n.Nodes(i), out);
}

std::string Describe(const TNativeXml& doc)
{
    std::string out;
    for (size_t i = 0; i < doc.NodeCount(); ++i)
        Describe(*doc.Nodes(i), out);
    return out;
}

bool IsUntouchedLoadingDocument(const TNativeXml& doc)
{
    return doc.NodeCount() == 1 && doc.Root() && doc.Root()->NameID == 0 && doc.Root()->NodeCount() == 0 &&
           doc.Symbols().Count() == 0;
}

void ReadChecked(std::string_view bytes, uint8_t coderKind)
{
    auto doc = TNativeXml::CreateForLoading();
    doc->SetCoderKind(coderKind);
    doc->KeyText = KeyText();
    // Listeners make the reader do all its reporting work (the duplicate check among it).
    size_t reports = 0;
    doc->OnDebugOut = [&reports](TsdWarnStyle, const std::string& text) { reports += text.size(); };
    doc->OnProgress = [&reports](size_t position) { reports += position; };
    try {
        hv::ReadBinaryData(*doc, bytes);
    } catch (const ELoadError&) {
        if (!IsUntouchedLoadingDocument(*doc))
            std::abort();
        return;
    }
    // The ranking may order equal counts differently the second time, so the trees are compared,
    // not the bytes.
    auto again = TNativeXml::CreateForLoading();
    hv::ReadBinaryData(*again, hv::WriteBinaryData(*doc, TsdCoderKind::None, {}));
    if (Describe(*again) != Describe(*doc))
        std::abort();
}

void PutCardinal(std::string& out, uint32_t value)
{
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

// The input as the plain payload of a coded container, so that the decoders succeed and the
// reader behind them meets arbitrary payloads too.
std::string CodedContainer(std::string_view payload, uint8_t coderKind)
{
    std::string coded;
    std::string name;
    const auto size = static_cast<uint32_t>(payload.size());
    if (coderKind == TsdCoderKind::Zlib)
        hv::ZlibCoderEncode(payload, coded, name, size);
    else
        hv::AeszCoderEncode(KeyText(), payload, coded, name, size);
    std::string out = "$BXM\x02" + name + "\x0A";
    PutCardinal(out, size);
    return out + coded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const uint8_t kind : {TsdCoderKind::None, TsdCoderKind::Zlib, TsdCoderKind::Aesz})
        ReadChecked(input, kind);
    if (input.size() <= 16384) {
        const std::string payload = input.size() >= 10 && input.substr(0, 4) == "$BXM" ? std::string(input.substr(10))
                                                                                         : std::string(input);
        for (const uint8_t kind : {TsdCoderKind::Zlib, TsdCoderKind::Aesz})
            ReadChecked(CodedContainer(payload, kind), kind);
    }
    return 0;
}
