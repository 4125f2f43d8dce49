/*
 * Types digits into a TTimeCalculatorForm as a user would and compares the four-digit hour and
 * minute text of its result field. The result is brought up to date by a click on an action, by
 * the Now button or by a field's timer tick, but not by typing alone. The last test works through
 * the global TimeCalculatorForm, which outlives a close and is cleared on deletion.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QPushButton>
#include <QTest>

#include "../simulation/GameTestSupport.h"
#include "board/VisInform.h"
#include "ui/TimeCalculatorUnit.h"

using namespace gametest;

namespace {

TEST(TimeCalculatorForm, AddsAndSubtractsWhatIsTyped)
{
    struct TCase {
        const char* Time1;
        const char* Time2;
        int Action;
        const char* Result;
    };
    // Results wrap at midnight both ways: 23:45 plus 0:30 is 24:15, shown as 0015, and 1:00 less
    // 2:00 is an hour before midnight, 2300.
    const TCase cases[] = {
        {"2345", "0030", TTimeCalculatorForm::Add, "0015"},
        {"2000", "0500", TTimeCalculatorForm::Add, "0100"},
        {"0100", "0200", TTimeCalculatorForm::Subtract, "2300"},
        {"1730", "0945", TTimeCalculatorForm::Subtract, "0745"},
    };
    for (const TCase& c : cases) {
        TTimeCalculatorForm form;
        QTest::keyClicks(form.Time1VisInform, c.Time1);
        QTest::keyClicks(form.Time2VisInform, c.Time2);
        // The choice of action recalculates at once.
        form.ActionButtons->button(c.Action)->click();
        EXPECT_EQ(form.ResultVisInform->GetText(), c.Result) << c.Time1 << " " << c.Time2;
    }
}

TEST(TimeCalculatorForm, TheResultFollowsTheFieldsTimer)
{
    TTimeCalculatorForm form;
    EXPECT_EQ(form.ResultVisInform->GetText(), "0000");
    QTest::keyClicks(form.Time2VisInform, "1234");
    EXPECT_EQ(form.ResultVisInform->GetText(), "0000") << "nothing until the timer ticks";
    // Stands in for the board's timer, which does not run in this test.
    form.Time2VisInform->OnBoardTimer(form.Time2VisInform, false);
    EXPECT_EQ(form.ResultVisInform->GetText(), "1234");
}

TEST(TimeCalculatorForm, NowNeedsAGameAndTakesItsClock)
{
    {
        TTimeCalculatorForm form;
        EXPECT_FALSE(form.NowButton->isEnabled());
    }
    const auto game = LoadGameText(BaseGameXml());
    // Days as a fraction: 19 * 60 + 7 = 1147 minutes of 1440, plus 30 seconds. The clock reads
    // 19:07:30 and must give 1907, so the seconds are dropped and not rounded up.
    game->CurrentDateTime = Day + (19 * 60 + 7) / 1440.0 + 30 / 86400.0;
    TTimeCalculatorForm form;   // made after the game, as after a command-line open
    ASSERT_TRUE(form.NowButton->isEnabled());
    QTest::keyClicks(form.Time2VisInform, "0100");
    form.NowButton->click();
    EXPECT_EQ(form.Time1VisInform->GetText(), "1907");
    EXPECT_EQ(form.ResultVisInform->GetText(), "2007");
}

TEST(TimeCalculatorForm, ClosingOnlyHidesAndKeepsTheFields)
{
    TimeCalculatorForm = new TTimeCalculatorForm;
    TimeCalculatorForm->show();
    QTest::keyClicks(TimeCalculatorForm->Time1VisInform, "0815");
    TimeCalculatorForm->CloseButton->click();
    ASSERT_TRUE(TimeCalculatorForm);
    EXPECT_FALSE(TimeCalculatorForm->isVisible());
    // Escape on the hidden window must not delete it either.
    QTest::keyClick(TimeCalculatorForm, Qt::Key_Escape);
    ASSERT_TRUE(TimeCalculatorForm);
    TimeCalculatorForm->show();
    EXPECT_EQ(TimeCalculatorForm->Time1VisInform->GetText(), "0815");
    delete TimeCalculatorForm.data();
    EXPECT_FALSE(TimeCalculatorForm) << "the reference is cleared with the window";
}

}  // namespace
