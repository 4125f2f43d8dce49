/*
 * Checks how the notebook window edits the text held by the game. A fixture loads a game and
 * creates the form over it; key presses go to the text board inside the form, and the result is
 * compared with full pages built by Rows. The text is copied to the game only when the form
 * closes, whereas the auto-open flag is written at once, so the tests look at the game both before
 * and after closing.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "../simulation/GameTestSupport.h"
#include "UiTestSupport.h"
#include "board/VisInform.h"
#include "ui/NotebookUnit.h"

using namespace gametest;

namespace {

// A whole notebook: 25 rows of 40 characters, blanks included.
std::string Rows(const std::vector<std::string>& rows)
{
    std::string text;
    for (size_t r = 0; r < 25; ++r) {
        // Rows that were not given become blank. The padding is done on a QString, where a
        // Cyrillic letter counts as one character; in a UTF-8 std::string it takes two bytes.
        const QString row = r < rows.size() ? QString::fromStdString(rows[r]) : QString();
        // The last argument cuts a longer row to 40, so the page is 25 * 40 = 1000 characters
        // whatever is passed in.
        text += row.leftJustified(40, ' ', true).toStdString();
    }
    return text;
}

struct TNotebookFixture {
    TNotebookFixture() : Game(LoadGameText(BaseGameXml())) {}
    // This body runs before the Game member is destroyed, so the form goes first. Deleting a null
    // pointer does nothing, so a form already freed is fine.
    ~TNotebookFixture() { delete NotebookForm.data(); }
    TNotebookForm* Open()
    {
        // The old form is freed first, so the new one starts from what the game holds now.
        delete NotebookForm.data();
        return CreateNotebookForm(nullptr);
    }
    std::unique_ptr<TGame> Game;
};

TEST(NotebookForm, RefusedCharactersBeepAndChangeNothing)
{
    TNotebookFixture f;
    TNotebookForm* form = f.Open();
    test::TBoxScript script;
    QTest::keyClicks(form->NotebookVisInform, "a\"b&c'd<e>f");
    // The quote, ampersand, apostrophe and two angle brackets give five beeps; the six letters
    // stay, with no gaps between them.
    EXPECT_EQ(script.Beeps(), 5);
    EXPECT_EQ(form->NotebookVisInform->GetText(), Rows({"abcdef"}));
}

TEST(NotebookForm, TheTextReachesTheGameOnlyOnClosingHoweverItCloses)
{
    const std::vector<std::pair<const char*, std::function<void(TNotebookForm&)>>> closings = {
        {"Закрыть", [](TNotebookForm& form) { form.OkButton->click(); }},
        {"Esc", [](TNotebookForm& form) { QTest::keyClick(form.NotebookVisInform, Qt::Key_Escape); }},
        {"close request", [](TNotebookForm& form) { form.close(); }},
    };
    for (const auto& [name, closeIt] : closings) {
        TNotebookFixture f;
        f.Game->NotebookText = Rows({"old"});
        TNotebookForm* form = f.Open();
        form->show();
        // The cursor moves behind "old" first, so the typed text continues the row instead of
        // overwriting it.
        QTest::keyClick(form->NotebookVisInform, Qt::Key_End);
        QTest::keyClicks(form->NotebookVisInform, " and new");
        EXPECT_EQ(f.Game->NotebookText, Rows({"old"})) << name;
        // Saving while the notebook is open stores the text of its last closing.
        const std::string saved = SaveGameText(*f.Game);
        EXPECT_NE(saved.find(Rows({"old"})), std::string::npos) << name;
        EXPECT_EQ(saved.find("old and new"), std::string::npos) << name;
        closeIt(*form);
        // The form must outlive its closing, because the checks below still read it; the fixture
        // frees it.
        ASSERT_TRUE(NotebookForm) << name << ": hidden, not freed";
        EXPECT_FALSE(NotebookForm->isVisible()) << name;
        EXPECT_EQ(f.Game->NotebookText, Rows({"old and new"})) << name;
    }
}

TEST(NotebookForm, AThousandCharactersComeBackInTheSameRows)
{
    TNotebookFixture f;
    std::vector<std::string> rows(25);
    rows[0] = "Поезд 2301 принят на 3 путь";
    rows[7] = "  indent  ";
    // 39 dashes and a bar fill the last row to its 40th column, so a loss in the very last cell
    // would show.
    rows[24] = std::string(39, '-') + "|";
    f.Game->NotebookText = Rows(rows);
    const auto reopened = LoadGameText(SaveGameText(*f.Game));   // through the file, trailing blanks and all
    // With the first game gone, the form created below has to work on the reopened one.
    f.Game = nullptr;
    ASSERT_EQ(reopened->NotebookText, Rows(rows));
    TNotebookForm* form = CreateNotebookForm(nullptr);
    EXPECT_EQ(form->NotebookVisInform->GetText(), Rows(rows));
    // Char takes the column first, then the row: row 7 begins with two blanks, so its column 2
    // holds the "i".
    EXPECT_EQ(form->NotebookVisInform->Text().Char(2, 7).Ch, static_cast<uint8_t>('i'));
    form->close();
    EXPECT_EQ(reopened->NotebookText, Rows(rows));
    // The reopened game is destroyed before the fixture, so the form is deleted here while its
    // game still exists.
    delete form;
}

TEST(NotebookForm, ClearBlanksEverythingAndAutoOpenIsWrittenAtOnce)
{
    TNotebookFixture f;
    f.Game->NotebookText = Rows({"первая", "вторая"});
    f.Game->NotebookAutoOpen = false;
    TNotebookForm* form = f.Open();
    EXPECT_FALSE(form->isVisible()) << "shown on opening only when asked";
    EXPECT_FALSE(form->AutoOpenCheckBox->isChecked());
    form->AutoOpenCheckBox->click();
    EXPECT_TRUE(f.Game->NotebookAutoOpen);
    form->ClearButton->click();
    EXPECT_EQ(form->NotebookVisInform->GetText(), Rows({}));
    EXPECT_EQ(form->NotebookVisInform->Text().CursorCol, 0);
    EXPECT_EQ(form->NotebookVisInform->Text().CursorRow, 0);
    EXPECT_EQ(f.Game->NotebookText, Rows({"первая", "вторая"})) << "cleared, not yet closed";

    // The flag set by the click above is already in the game, so the new form shows itself without
    // a call to show().
    TNotebookForm* next = f.Open();
    EXPECT_TRUE(next->isVisible());
    EXPECT_TRUE(next->AutoOpenCheckBox->isChecked());
}

}  // namespace
