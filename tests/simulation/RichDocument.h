/*
 * Builds one document in memory, in two stages. Declaration and other special nodes are added at
 * document level first; then the root gets its attributes, a list of sections and a node of mixed
 * text. The caller owns the returned document, and the node pointers used on the way are only
 * borrowed from it.
 */
#pragma once

// Shared by the container tests and the fuzzer's seed maker.

#include <memory>
#include <string>

#include "xml/NativeXml.h"

// A document with every node kind and field the container stores, Cyrillic text, escaped values,
// symbols shared and used once, and a stale symbol left by a rewritten attribute.
inline std::unique_ptr<TNativeXml> MakeRichDocument()
{
    auto doc = TNativeXml::CreateForSaving("Game");
    TXmlNode* docType = doc->AddNode(TsdNodeKind::DocType);
    docType->SetName("Game");
    // These fields hold symbol numbers, not text, so each string is added to the document's symbol
    // table first and the returned number is stored.
    docType->DocType().ExternalID = doc->Symbols().Add("SYSTEM");
    docType->DocType().SystemLiteralID = doc->Symbols().Add("game.dtd");
    docType->DocType().SystemLiteralQuote = 1;
    docType->DocType().PublicLiteralID = doc->Symbols().Add("-//Holvastrin//Game");
    TXmlNode* dtd = docType->AddNode(TsdNodeKind::DtdElement);
    dtd->SetName("Pult");
    dtd->ClosingStyle = 1;
    docType->AddNode(TsdNodeKind::DtdAttList)->SetName("Pult");
    docType->AddNode(TsdNodeKind::DtdEntity)->SetName("amp");
    docType->AddNode(TsdNodeKind::DtdNotation)->SetName("gif");
    doc->AddNode(TsdNodeKind::Stylesheet)->WriteAttributeString("href", "panel.xsl");
    doc->AddNode(TsdNodeKind::Instruction)->SetValue("run fast");
    doc->AddNode(TsdNodeKind::WhiteSpace)->SetValue("\r\n");

    // CreateForSaving has already made the root, so it is fetched here and not added.
    TXmlNode& root = *doc->Root();
    root.WriteAttributeString("Name", "Учебная станция «Север»");
    root.WriteAttributeString("Version", "1");
    root.WriteAttributeString("Notes", "старое");
    // The second write under the same name is what leaves "старое" behind as the stale symbol;
    // dropping the first write would lose that case.
    root.WriteAttributeString("Notes", "\"кавычки\" & 'апостроф' <теги>\r\nвторая строка\tтаб");
    root.WriteAttributeInteger("Empty", 1);
    root.WriteAttributeString("Empty", "");
    TXmlNode* sections = root.NodeNew("Pult")->NodeNew("Sections");
    for (int i = 0; i < 4; ++i) {
        TXmlNode* s = sections->NodeNew("Section");
        s->WriteAttributeInteger("ID", i);
        // Flags alternate between 0 and 0x10, so each value is used by two of the four sections.
        s->WriteAttributeHex("Flags", 0x10u * static_cast<unsigned>(i % 2), 8);
        // Sections 0 and 1 share the name "1П", while 2 and 3 get "2СП" and "3СП", each used once:
        // this gives both shared and single symbols.
        s->WriteAttributeString("Name", i < 2 ? "1П" : std::to_string(i) + "СП");
    }
    TXmlNode* text = root.NodeNew("Chat");
    text->AddNode(TsdNodeKind::CharData)->SetValue("ДСП: маршрут задан");
    text->AddNode(TsdNodeKind::CData)->SetValue("<raw & data>");
    text->AddNode(TsdNodeKind::Comment)->SetValue(" замечание ");
    text->AddNode(TsdNodeKind::ConditionalSection)->SetValue("INCLUDE");
    TXmlNode* quoted = text->AddNode(TsdNodeKind::QuotedText);
    quoted->SetValue("в кавычках");
    quoted->QuoteStyle = 1;
    text->ValueIndex = 0;
    // Differs from the 1 set on the DTD element, so a reader that mixes up the two nodes' closing
    // styles is noticed.
    text->ClosingStyle = 2;
    root.NodeNew("Telephone");
    return doc;
}
