/*
 * While a TBoxScript is alive, boxes take their results from its list, and their kind, caption and
 * text are recorded for checking.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"

// The windows' boxes and beeps are answered by the test, in order, and recorded.
TEST(MessageBoxes, ScriptAnswersInOrderAndCountsBeeps)
{
    test::TBoxScript script({false, true});
    EXPECT_FALSE(hv::ui::ShowBox(nullptr, hv::ui::TBoxKind::Question, "Выйти?", "Выход"));
    EXPECT_TRUE(hv::ui::ShowBox(nullptr, hv::ui::TBoxKind::Question, "Ещё?"));
    hv::ui::ShowWarning(nullptr, "Внимание");
    hv::ui::Beep();
    hv::ui::Beep();
    // Two answers serve the two questions; the warning needs none but is still recorded, which
    // makes three boxes.
    ASSERT_EQ(script.Boxes().size(), 3u);
    EXPECT_EQ(script.Boxes()[0].Caption, "Выход");
    EXPECT_EQ(script.Boxes()[1].Caption, hv::ui::ProductName);
    EXPECT_EQ(script.Boxes()[2].Kind, hv::ui::TBoxKind::Warning);
    EXPECT_EQ(script.Boxes()[2].Text, "Внимание");
    EXPECT_EQ(script.Beeps(), 2);
}
