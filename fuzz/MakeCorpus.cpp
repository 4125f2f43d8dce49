// Writes the fuzzer's seed corpus with our own writer: `container_corpus DIR`. Run with
// HOLVASTRIN_KEY_TEXT unset, so that the enciphered seeds use the program's own key.
#include <array>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "simulation/BinaryXml.h"
#include "simulation/Coders.h"
#include "xml/NativeXml.h"
#include "xml/XmlText.h"

#include "RichDocument.h"

namespace {

std::unique_ptr<TNativeXml> SmallGame()
{
    auto doc = TNativeXml::CreateForSaving("Game");
    doc->Root()->WriteAttributeString("Name", "1");
    doc->Root()->WriteAttributeString("Version", "1");
    return doc;
}

// More than 127 children and stored symbols: varints of two bytes.
std::unique_ptr<TNativeXml> WideGame()
{
    auto doc = TNativeXml::CreateForSaving("Game");
    TXmlNode* list = doc->Root()->NodeNew("Signals");
    for (int i = 0; i < 140; ++i) {
        TXmlNode* s = list->NodeNew("Signal");
        s->WriteAttributeInteger("ID", i / 2);
    }
    return doc;
}

// More than 126 symbols, so that references of one byte are read several records at a time,
// with references of two bytes and values used once (standing inline) among them.
std::unique_ptr<TNativeXml> LargeTableGame()
{
    auto doc = TNativeXml::CreateForSaving("Game");
    TXmlNode* cells = doc->Root()->NodeNew("Cells");
    for (int i = 0; i < 150; ++i) {
        TXmlNode* c = cells->NodeNew("Cell");
        c->WriteAttributeInteger("X", i % 60);
        c->WriteAttributeInteger("Y", i % 7);
        c->WriteAttributeInteger("Flags", 1000 + i / 2);
        if (i % 5 == 0)
            c->WriteAttributeString("Name", "n" + std::to_string(i));
        if (i % 3 == 0)
            c->NodeNew("Layer")->WriteAttributeInteger("Z", i % 4);
    }
    return doc;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: container_corpus DIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    const std::string key = hv::ProgramKeyText();
    try {
        for (const uint8_t kind : {TsdCoderKind::None, TsdCoderKind::Zlib, TsdCoderKind::Aesz}) {
            const std::string suffix = std::string("-") + std::array{"none", "zlib", "aesz"}[kind] + ".hvx";
            hv::WriteFileAtomically(dir + "/empty" + suffix,
                                    hv::WriteBinaryData(*TNativeXml::CreateForSaving("Game"), kind, key));
            hv::WriteFileAtomically(dir + "/rich" + suffix, hv::WriteBinaryData(*MakeRichDocument(), kind, key));
        }
        hv::WriteFileAtomically(dir + "/small-none.hvx", hv::WriteBinaryData(*SmallGame(), TsdCoderKind::None, key));
        hv::WriteFileAtomically(dir + "/wide-none.hvx", hv::WriteBinaryData(*WideGame(), TsdCoderKind::None, key));
        hv::WriteFileAtomically(dir + "/large-table-none.hvx",
                                hv::WriteBinaryData(*LargeTableGame(), TsdCoderKind::None, key));
        std::string older = hv::WriteBinaryData(*SmallGame(), TsdCoderKind::None, key);
        older[4] = 1;   // an older version, read with a warning
        hv::WriteFileAtomically(dir + "/version1-none.hvx", older);
    } catch (const std::exception& e) {
        std::cerr << "container_corpus: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
