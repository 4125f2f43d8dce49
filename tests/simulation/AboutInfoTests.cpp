/*
 * Checks the texts that tell a user about the program: the name line with the build's version, the
 * lines on the loaded station, the contact address and the mail link. Each comes from a function
 * that returns its text, so exact values are compared. The address case alone changes shared
 * state, the process environment, and clears it at its end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "model/Spares.h"
#include "simulation/AboutInfo.h"

using namespace gametest;

namespace {

TEST(About, NameLineCarriesTheBuildsVersion)
{
    const std::string line = hv::AboutNameLine(hv::GetVersionText());
    EXPECT_EQ(line, "Holvastrin. Симулятор участковой станции. Сборка 1.0.0.0164");
}

TEST(About, StationLinesOnlyWithAGame)
{
    EXPECT_TRUE(hv::AboutStationLines(nullptr).empty());
    const auto game = LoadGameText(BaseGameXml());
    game->Name = "Заречье";
    game->Version = "2.3";
    EXPECT_EQ(hv::AboutStationLines(game.get()), (std::vector<std::string>{"Станция Заречье", "Версия 2.3"}));
}

TEST(About, ContactAddressSettingTakesOnlyAPlainShortAddress)
{
    // The default stands in for each refused setting, so it has to meet the same rules itself: a
    // plain address no wider than the field.
    EXPECT_TRUE(hv::IsPlainMailAddress(hv::DefaultContactAddress));
    EXPECT_LE(std::string(hv::DefaultContactAddress).size(), hv::ContactAddressWidth);
    struct TCase {
        const char* Value;
        const char* Used;
    };
    const TCase cases[] = {
        {"desk@station.example", "desk@station.example"},   // exactly 20 characters
        {"a@b", "a@b"},
        {"desk@station.example1", hv::DefaultContactAddress},   // 21: the field could not show it whole
        {"", hv::DefaultContactAddress},
        {"nobody", hv::DefaultContactAddress},
        {"a@b?cc=x@y", hv::DefaultContactAddress},   // would add a header to the link
        {"a@b&body=x", hv::DefaultContactAddress},
        {"a b@c", hv::DefaultContactAddress},
        {"@b", hv::DefaultContactAddress},
        {"a@", hv::DefaultContactAddress},
        {"a@b@c", hv::DefaultContactAddress},
        {"ящик@почта.рф", hv::DefaultContactAddress},
    };
    for (const TCase& c : cases) {
        ::setenv("HOLVASTRIN_CONTACT_ADDRESS", c.Value, 1);
        EXPECT_EQ(hv::ContactAddress(), c.Used) << "setting \"" << c.Value << "\"";
    }
    ::unsetenv("HOLVASTRIN_CONTACT_ADDRESS");
    EXPECT_EQ(hv::ContactAddress(), hv::DefaultContactAddress);
}

TEST(About, MailLinkNamesTheBuildInItsSubject)
{
    // The subject travels as percent-encoded UTF-8: a space is %20 and each Cyrillic letter takes
    // two escaped bytes, so "С" is %D0%A1.
    EXPECT_EQ(hv::ContactMailLink("desk@example.org", "1.0.0.0164"),
              "mailto:desk@example.org?subject=Holvastrin.%20%D0%A1%D0%B1%D0%BE%D1%80%D0%BA%D0%B0%201.0.0.0164");
}

}  // namespace
