#pragma once

// Reading and writing single model objects from short inline XML fixtures.

#include <string>
#include <string_view>

#include "xml/XmlText.h"

// The text our own writer gives for a fixture, so a fixture can be compared with what is saved.
inline std::string Canonical(std::string_view text) { return hv::ToXmlText(*hv::ParseXmlText(text)); }

template <class T>
std::string Saved(const T& object, const std::string& elementName)
{
    auto doc = hv::ParseXmlText("<" + elementName + "/>");
    object.SaveToXml(*doc->Root());
    return hv::ToXmlText(*doc);
}

template <class T>
void LoadText(T& object, std::string_view text)
{
    auto doc = hv::ParseXmlText(text);
    object.LoadFromXml(*doc->Root());
}
