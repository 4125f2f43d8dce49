/*
 * Checks the texts shown for the selector's subscribers and the bytes of an exported chat. The
 * first two tests run on the demo game that the fixture supplies and ask about subscribers by
 * index; the last one needs no game and turns plain strings into code page 1251.
 */
#include <gtest/gtest.h>

#include <string>

#include "DemoGameFixture.h"
#include "simulation/DutyStaff.h"
#include "simulation/SelectorTexts.h"

using namespace gametest;

namespace {

using SelectorTexts = DemoGame;

TEST_F(SelectorTexts, ButtonsFollowTheirSubscribers)
{
    struct TCase {
        int Index;
        std::string Caption, Hint;
        bool HasAction, Enabled;
        int Left, Top;
    };
    // HasAction and Enabled vary apart from each other: index 0 has an action yet is disabled,
    // index 8 is enabled without one.
    const TCase cases[] = {
        {0, "ДНЦ", "Поездной диспетчер", true, false, 0, 0},   // a worker, but no order to give
        {6, "ПТОВ", "Оператор ПТОВ", true, true, 528, 0},
        {8, "ДС", "", false, true, 704, 0},                    // no worker: enabled, does nothing
        {37, "", "", false, true, 616, 120},
        {49, "", "", false, true, 792, 160},
    };
    for (const TCase& c : cases) {
        const TAbonentButton button = AbonentButton(G(), c.Index);
        EXPECT_EQ(button.Caption, c.Caption) << c.Index;
        EXPECT_EQ(button.Hint, c.Hint) << c.Index;
        EXPECT_EQ(button.HasAction, c.HasAction) << c.Index;
        EXPECT_EQ(button.Enabled, c.Enabled) << c.Index;
        EXPECT_EQ(button.Left, c.Left) << c.Index;
        EXPECT_EQ(button.Top, c.Top) << c.Index;
    }
}

TEST_F(SelectorTexts, TheCalledSubscriberAndItsOrders)
{
    EXPECT_EQ(CallingText(G(), Abonent(5)), "Вызываем: Дежурный по переезду Тарасов Г.А.");
    EXPECT_EQ(AbonentOrders(Abonent(6)),
              (TStringList{"Установите централизованное ограждение на путь", "Снимите централизованное ограждение с пути"}));
    // Subscriber 0 has no orders, which agrees with its disabled button in the test above.
    EXPECT_TRUE(AbonentOrders(Abonent(0)).empty());
}

TEST(ChatExport, OneLinePerChatLineInCodePage1251)
{
    struct TCase {
        std::string Chat, Bytes;
    };
    // A Cyrillic letter takes two bytes in the UTF-8 input and one in the output, so "Да" gives C4
    // E0.
    const TCase cases[] = {
        {"", ""},
        {"08:05:09 A\r\nB.\r\n", "08:05:09 A\r\nB."},   // the closing break opens no further line
        {"a\nb\rc\r\n\r\nd", "a\r\nb\r\nc\r\n\r\nd"},  // every break becomes CR LF; empty lines stay
        {"Да\r\n", "\xC4\xE0"},
        {"знак €", "\xE7\xED\xE0\xEA \x88"},
        {"☎", "?"},                                     // not in the code page
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ChatExportBytes(c.Chat), c.Bytes) << c.Chat;
}

}  // namespace
