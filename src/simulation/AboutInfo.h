#pragma once

#include <string>
#include <vector>

class TGame;

// What the about window shows and the link it opens.
namespace hv {

// The widest address the about window's field shows whole.
constexpr size_t ContactAddressWidth = 20;
// The program's own contact address, naming nobody.
inline constexpr const char* DefaultContactAddress = "trainer@example.org";

// The contact address: HOLVASTRIN_CONTACT_ADDRESS when it is a plain e-mail address of at most
// ContactAddressWidth characters, otherwise the program's own. Anything else is ignored, so the
// setting can never add parts to the mail link.
std::string ContactAddress();
bool IsPlainMailAddress(const std::string& address);

// "Holvastrin. Симулятор участковой станции. Сборка " and the version text.
std::string AboutNameLine(const std::string& versionText);
// "Станция <name>" and "Версия <version>" of the open game; none without a game.
std::vector<std::string> AboutStationLines(const TGame* game);
// The mail link whose message is about this build: the subject percent-encoded (UTF-8).
std::string ContactMailLink(const std::string& address, const std::string& versionText);

}  // namespace hv
