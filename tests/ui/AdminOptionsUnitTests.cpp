/*
 * Tests the administrator's options window against a game with known values. The form shows the
 * game's values when it is built, keeps edits to itself, and writes them back on OK or Apply. The
 * Apply button works as a gate that opens with the first change; without a change OK must leave
 * the game as it was.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "../simulation/GameTestSupport.h"
#include "board/VisInform.h"
#include "core/DateTime.h"
#include "ui/AdminOptionsUnit.h"

using namespace gametest;

namespace {

// A game with distinct intervals, so that a value written to the wrong field is noticed, and a
// form already open on it.
struct TAdminFixture {
    TAdminFixture() : Game(LoadGameText(BaseGameXml()))
    {
        TPult& pult = Game->Pult();
        pult.Interval5Sec = 5;
        pult.Interval6Sec = 6;
        pult.Interval15Sec = 15;
        pult.Interval60Sec = 60;
        pult.Interval210Sec = 210;
        Game->AutoPauseInterval = 10;
        Game->CheckDateTime = hv::EncodeDateTime(2012, 3, 5, 7, 30);
        Open();
    }
    // Runs before the members are destroyed, so the form goes while the game it refers to is still
    // alive.
    ~TAdminFixture() { delete Form.data(); }
    void Open()
    {
        // The pointer turns null if the form has already been destroyed, and deleting null does
        // nothing, so reopening works either way. The new form reads the game afresh.
        delete Form.data();
        Form = new TAdminOptionsForm(nullptr, *Game);
    }

    std::unique_ptr<TGame> Game;
    QPointer<TAdminOptionsForm> Form;
};

std::string Shown(const TVisInform* field) { return field->GetText(); }

TEST(AdminOptionsForm, ShowsTheValuesWithLeadingZerosAndTheCheckPoint)
{
    TAdminFixture f;
    EXPECT_EQ(Shown(f.Form->Interval5SecVisInform), "05");
    EXPECT_EQ(Shown(f.Form->Interval6SecVisInform), "06");
    EXPECT_EQ(Shown(f.Form->Interval15SecVisInform), "15");
    EXPECT_EQ(Shown(f.Form->Interval60SecVisInform), "60");
    EXPECT_EQ(Shown(f.Form->Interval210SecVisInform), "210");
    EXPECT_EQ(Shown(f.Form->AutoPauseIntervalVisInform), "10");
    EXPECT_EQ(f.Form->CheckPointMonthCalendar->selectedDate(), QDate(2012, 3, 5));
    EXPECT_EQ(Shown(f.Form->CheckPointTimeVisInform), "0730");
    EXPECT_EQ(f.Form->CheckPointMonthCalendar->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
    EXPECT_FALSE(f.Form->ApplyButton->isEnabled());
}

TEST(AdminOptionsForm, ANewIntervalAloneIsApplied)
{
    TAdminFixture f;
    const TDateTime checkPoint = f.Game->CheckDateTime;
    // The typed digits overwrite the shown "15" from the left, giving "09", which is read as 9.
    QTest::keyClicks(f.Form->Interval15SecVisInform, "09");
    EXPECT_TRUE(f.Form->ApplyButton->isEnabled()) << "typing into a field opens the gate";
    f.Form->OkButton->click();
    const TPult& pult = f.Game->Pult();
    EXPECT_EQ(pult.Interval15Sec, 9);
    EXPECT_EQ(pult.Interval5Sec, 5);
    EXPECT_EQ(pult.Interval6Sec, 6);
    EXPECT_EQ(pult.Interval60Sec, 60);
    EXPECT_EQ(pult.Interval210Sec, 210);
    EXPECT_EQ(f.Game->AutoPauseInterval, 10);
    EXPECT_EQ(f.Game->CheckDateTime, checkPoint) << "5 March 07:30 written back as the same moment";
}

TEST(AdminOptionsForm, EachEditorOpensTheGateAndWritesItsValue)
{
    {
        TAdminFixture f;
        f.Form->CheckPointMonthCalendar->setSelectedDate(QDate(2012, 3, 9));
        QTest::keyClicks(f.Form->CheckPointTimeVisInform, "1545");
        f.Form->ApplyButton->click();
        EXPECT_EQ(f.Game->CheckDateTime, hv::EncodeDateTime(2012, 3, 9, 15, 45));
        // Applying closes the gate again, since the form and the game now agree.
        EXPECT_FALSE(f.Form->ApplyButton->isEnabled());
    }
    {
        TAdminFixture f;
        f.Form->ShowDebugInfoCheckBox->click();
        f.Form->ToggleByAdminCheckBox->click();
        QTest::keyClicks(f.Form->AutoPauseIntervalVisInform, "03");
        f.Form->OkButton->click();
        EXPECT_TRUE(f.Game->ShowDebugInfo);
        EXPECT_TRUE(f.Game->ToggleByAdmin);
        EXPECT_EQ(f.Game->AutoPauseInterval, 3);
    }
    {
        TAdminFixture f;
        // A press on a digit counts it up, and counts as a change.
        QTest::mouseClick(f.Form->Interval210SecVisInform, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        EXPECT_TRUE(f.Form->ApplyButton->isEnabled());
        f.Form->OkButton->click();
        // The press lands on the first of the three digits and turns 2 into 3, so 210 becomes 310.
        EXPECT_EQ(f.Game->Pult().Interval210Sec, 310);
    }
}

TEST(AdminOptionsForm, WithoutAChangeOrAfterCancelNothingIsWritten)
{
    TAdminFixture f;
    f.Game->CheckDateTime = hv::EncodeDateTime(2012, 3, 5, 7, 30, 45);   // seconds the field cannot show
    // The fixture's form was built before the seconds were set, so it has to be opened again. Had
    // OK written the shown "0730" back, the 45 seconds would be lost.
    f.Open();
    f.Form->OkButton->click();
    EXPECT_EQ(f.Game->CheckDateTime, hv::EncodeDateTime(2012, 3, 5, 7, 30, 45));

    f.Open();
    QTest::keyClicks(f.Form->Interval5SecVisInform, "42");
    f.Form->CancelButton->click();
    EXPECT_EQ(f.Game->Pult().Interval5Sec, 5);
}

}  // namespace
