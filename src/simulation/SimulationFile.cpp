#include "SimulationFile.h"

#include <algorithm>
#include <cctype>

#include "BinaryXml.h"
#include "Coders.h"
#include "core/Errors.h"
#include "xml/XmlText.h"

namespace hv {
namespace {

bool HasContainerExtension(const std::string& path)
{
    constexpr std::string_view ext = ".hvx";
    if (path.size() < ext.size())
        return false;
    return std::equal(ext.begin(), ext.end(), path.end() - static_cast<std::ptrdiff_t>(ext.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

std::unique_ptr<TNativeXml> ReadScenarioFile(const std::string& path)
{
    // Nothing larger than the payload limit allows (plus what a coder may add) is read at all.
    const size_t limit = PayloadLimit();
    const std::string bytes = ReadWholeFile(path, limit + limit / 256 + 4096);
    try {
        if (!HasBinarySignature(bytes))
            return ParseXmlText(bytes);
        // As the program opens its files: always with the "aesz" decoder and the program's key.
        auto doc = TNativeXml::CreateForLoading();
        doc->SetCoderKind(TsdCoderKind::Aesz);
        doc->KeyText = ProgramKeyText();
        ReadBinaryData(*doc, bytes);
        return doc;
    } catch (const ELoadError& e) {
        throw ELoadError(path + ": " + e.what());
    }
}

void WriteScenarioFile(const TNativeXml& document, const std::string& path)
{
    if (!HasContainerExtension(path)) {
        SaveXmlFile(document, path);
        return;
    }
    std::string bytes;
    try {
        bytes = WriteBinaryData(document, TsdCoderKind::Aesz, ProgramKeyText());
    } catch (const ESaveError& e) {
        throw ESaveError(path + ": " + e.what());
    }
    WriteFileAtomically(path, bytes);
}

}  // namespace hv
