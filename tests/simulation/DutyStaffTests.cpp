/*
 * Tests the names of the staff in a demo game: how they are trimmed, how a new duty officer is
 * entered and announced, and how a row of the staff list is edited. EnterOnDuty and ApplyStaffEdit
 * work on the game that G() gives; the tests then read the workers back and look in Sink for the
 * messages sent.
 */
#include <gtest/gtest.h>

#include <string>

#include "DemoGameFixture.h"
#include "simulation/DutyStaff.h"

using namespace gametest;

namespace {

using DutyStaff = DemoGame;

TEST(TrimName, CutsSpacesAndControlCharactersAtBothEnds)
{
    struct TCase {
        std::string Text, Trimmed;
    };
    const TCase cases[] = {
        {"  Иванов  ", "Иванов"},
        {"\t\r\nИван\x01", "Иван"},
        {"Анна Мария", "Анна Мария"},   // inside stays
        {"                  ", ""},
        {"", ""},
        {"Ё", "Ё"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TrimName(c.Text), c.Trimmed) << c.Text;
}

TEST_F(DutyStaff, TheHandoverIsAnnouncedUnderTheNewName)
{
    // 495 minutes of 1440 make the time 08:15; floor first drops the time of day the game had, so
    // only its date is kept.
    G().CurrentDateTime = std::floor(G().CurrentDateTime) + (8 * 60 + 15) / 1440.0;
    // The format's own full stop follows the short name's.
    EXPECT_EQ(HandoverLabel(G()), "В 08:15 дежурство сдал ДСП Соловьёва И.В..");

    const TEntryResult result = EnterOnDuty(G(), " Петров ", "Иван\t", "  Сергеевич                ");
    EXPECT_EQ(result.Outcome, TEntryOutcome::Done);
    const TWorker& officer = *G().GetWorker(0);
    EXPECT_EQ(officer.GetFullName(), "Петров Иван Сергеевич");
    EXPECT_EQ(officer.Post, "ДСП ст. Каменный Брод");
    // Stops here when nothing was sent, as the next check indexes the first message.
    ASSERT_EQ(Sink.Messages.size(), 1u);
    EXPECT_EQ(Sink.Messages[0],
              std::make_pair(0, std::string("В 08:15 дежурство принял ДСП Петров. Дежурство сдал ДСП Соловьёва.")));
}

TEST_F(DutyStaff, AnEmptyOrListedNameChangesNothing)
{
    const std::string before = G().GetWorker(0)->GetFullName();
    struct TCase {
        std::string Surname, FirstName, LastName;
        TEntryOutcome Outcome;
        std::string Warning;
    };
    // A field of blanks counts as empty and gives no warning text. The last case names worker 0
    // with blanks around the parts: they are trimmed before the search, so the officer on duty is
    // found as already listed.
    const TCase cases[] = {
        {"Петров", "   ", "Сергеевич", TEntryOutcome::EmptyField, ""},
        {"", "Иван", "Сергеевич", TEntryOutcome::EmptyField, ""},
        {"Шубин", "Артём", "Олегович", TEntryOutcome::AlreadyListed,
         "Шубин Артём Олегович уже находится в списке работников в данной вводной (ID: 3, должность: "
         "Электромеханик СЦБ)!"},
        {" Соловьёва", "Ирина ", "Викторовна", TEntryOutcome::AlreadyListed,
         "Соловьёва Ирина Викторовна уже находится в списке работников в данной вводной (ID: 0, должность: "
         "ДСП ст. Каменный Брод)!"},
    };
    for (const TCase& c : cases) {
        const TEntryResult result = EnterOnDuty(G(), c.Surname, c.FirstName, c.LastName);
        EXPECT_EQ(result.Outcome, c.Outcome) << c.Surname;
        EXPECT_EQ(result.Warning, c.Warning) << c.Surname;
    }
    EXPECT_EQ(G().GetWorker(0)->GetFullName(), before);
    EXPECT_TRUE(Sink.Messages.empty());
}

TEST_F(DutyStaff, StaffRowsAndApply)
{
    EXPECT_EQ(StaffRow(G(), 2), "2.\tДемидова О.С.\tДСП ст. Студёная");
    EXPECT_TRUE(ApplyStaffEdit(G(), 2, " Орлова ", "Нина", "Петровна", 0x123456));
    EXPECT_EQ(StaffRow(G(), 2), "2.\tОрлова Н.П.\tДСП ст. Студёная");
    EXPECT_EQ(G().GetWorker(2)->TextColor, 0x123456u);

    // The colour 0 differs from the stored one, so an edit that wrote some values before refusing
    // would show below. Index 9 comes with three filled names, which leaves the index as the only
    // ground for refusal.
    EXPECT_FALSE(ApplyStaffEdit(G(), 2, "Орлова", "", "Петровна", 0));
    EXPECT_FALSE(ApplyStaffEdit(G(), 9, "А", "Б", "В", 0));
    EXPECT_EQ(G().GetWorker(2)->GetFullName(), "Орлова Нина Петровна");
    EXPECT_EQ(G().GetWorker(2)->TextColor, 0x123456u);
}

}  // namespace
