/*
 * Builds the about window's texts and its mail link, taking the contact address from the
 * environment only if it passes a strict check.
 */
#include "AboutInfo.h"

#include <cstdlib>

#include "GameUnit.h"

namespace hv {

namespace {

bool IsAddressChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_' || c == '+';
}

std::string PercentEncoded(const std::string& text)
{
    static const char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Unsigned, since a negative char shifted right would index before the digits. A space
        // (0x20) becomes "%20", and a two-byte Cyrillic letter becomes two such groups.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            out += c;
        } else {
            out += '%';
            out += Hex[byte >> 4];
            out += Hex[byte & 0xF];
        }
    }
    return out;
}

}  // namespace

bool IsPlainMailAddress(const std::string& address)
{
    if (address.empty() || address.size() > ContactAddressWidth)
        return false;
    const size_t at = address.find('@');
    // Exactly one "@" with something on both sides: "a@b" passes, while "@b", "a@" and "a@b@c"
    // fail. No dot is required after it.
    if (at == std::string::npos || at == 0 || at + 1 == address.size() || address.find('@', at + 1) != std::string::npos)
        return false;
    for (size_t i = 0; i < address.size(); ++i)
        if (i != at && !IsAddressChar(address[i]))
            return false;
    return true;
}

std::string ContactAddress()
{
    const char* fromEnvironment = std::getenv("HOLVASTRIN_CONTACT_ADDRESS");
    // An unset variable gives a null pointer, which must be ruled out before a std::string is made
    // from it.
    if (fromEnvironment && IsPlainMailAddress(fromEnvironment))
        return fromEnvironment;
    return DefaultContactAddress;
}

std::string AboutNameLine(const std::string& versionText)
{
    return "Holvastrin. Симулятор участковой станции. Сборка " + versionText;
}

std::vector<std::string> AboutStationLines(const TGame* game)
{
    if (!game)
        return {};
    return {"Станция " + game->Name, "Версия " + game->Version};
}

std::string ContactMailLink(const std::string& address, const std::string& versionText)
{
    // Only the subject is encoded. The address goes in as given, so pass one that
    // IsPlainMailAddress accepts: a "?" or "&" in it would change the link's structure.
    return "mailto:" + address + "?subject=" + PercentEncoded("Holvastrin. Сборка " + versionText);
}

}  // namespace hv
