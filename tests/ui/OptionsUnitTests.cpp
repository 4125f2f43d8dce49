/*
 * Tests the options window as a gate between its check boxes and the game: changes gather in the
 * form and reach the game only through Apply or OK. A fixture owns the game and the form, and
 * snapshots of the options taken before and after an action show exactly what it changed.
 * Callbacks and a board passed in as targets record which parts of the program are refreshed and
 * in what order. A replaceable colour dialog function stands in for the user's choice.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "../simulation/GameTestSupport.h"
#include "UiTestSupport.h"
#include "board/CellGameBoard.h"
#include "simulation/OptionsValues.h"
#include "ui/NotebookUnit.h"
#include "ui/OptionsUnit.h"

using namespace gametest;

namespace {

// Red is the lowest byte, then green, then blue: Rgb(10, 100, 240) is 10 + 100 * 256 + 240 * 65536
// = 15754250.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

// Every value the window can write, to see exactly what an action changed.
struct TOptionsSnapshot {
    std::vector<bool> Common;
    std::vector<bool> EC;
    uint32_t PultColor = 0;
    // Compares the members one by one, so a single differing option makes two snapshots unequal.
    bool operator==(const TOptionsSnapshot&) const = default;
};

TOptionsSnapshot Snapshot(const TGame& game)
{
    // Option is a pointer to a member: the common ones are read from the game, the EC ones from
    // its Pult(). Values are pushed in table order, so position i here belongs to box i of the
    // same table.
    TOptionsSnapshot s;
    for (const auto& box : hv::CommonTabBoxes)
        s.Common.push_back(game.*box.Option);
    for (const auto& box : hv::ECTabBoxes)
        s.EC.push_back(game.Pult().*box.Option);
    s.PultColor = game.PultColor;
    return s;
}

// The window over a game of its own, freed at the end whether or not it closed itself.
struct TOptionsFixture {
    explicit TOptionsFixture(TOptionsTargets targets = {}) : Game(LoadGameText(BaseGameXml()))
    {
        Game->AutoPause = true;   // ticked in a new scenario, so that the warning test can untick it
        Game->PultColor = Rgb(10, 100, 240);   // outside the range: only an applied change clamps it
        Open(std::move(targets));
    }
    // The pointer is null if the form has already deleted itself, and deleting null does nothing.
    // The form was given a reference to Game, so it has to go before that member does.
    ~TOptionsFixture() { delete Form.data(); }
    void Open(TOptionsTargets targets = {})
    {
        // The boxes are filled when the form is built, so a test that changes the game directly
        // must call this again to see the change.
        delete Form.data();
        Form = new TOptionsForm(nullptr, *Game, std::move(targets));
    }

    std::unique_ptr<TGame> Game;
    QPointer<TOptionsForm> Form;
};

TEST(OptionsForm, FillsEveryBoxFromItsOptionWithTheGateClosed)
{
    TOptionsFixture f;
    f.Game->ShowJoints = true;
    f.Game->Pult().ShowSwitches = true;
    f.Game->ColoredBoard = false;
    // The form made by the fixture was filled before the three options were set, hence the second
    // opening.
    f.Open();
    EXPECT_FALSE(f.Form->ApplyButton->isEnabled());
    for (size_t i = 0; i < hv::CommonTabBoxes.size(); ++i)
        EXPECT_EQ(f.Form->CommonBoxes[i]->isChecked(), f.Game.get()->*hv::CommonTabBoxes[i].Option)
            << hv::CommonTabBoxes[i].Name;
    for (size_t i = 0; i < hv::ECTabBoxes.size(); ++i)
        EXPECT_EQ(f.Form->ECBoxes[i]->isChecked(), f.Game->Pult().*hv::ECTabBoxes[i].Option) << hv::ECTabBoxes[i].Name;
    // The colour can be chosen only while the coloured board box is ticked; the button follows the
    // click at once, before anything is applied.
    EXPECT_FALSE(f.Form->PultColorButton->isEnabled());
    f.Form->ColoredBoardCheckBox->click();
    EXPECT_TRUE(f.Form->PultColorButton->isEnabled());
    EXPECT_TRUE(f.Form->ApplyButton->isEnabled());
}

TEST(OptionsForm, OkWithoutAChangeChangesNothing)
{
    int boardCalls = 0;
    TCellGameBoard board;
    TOptionsTargets targets;
    targets.Board = &board;
    targets.ApplyPultColors = [&] { ++boardCalls; };
    targets.RefreshPultCells = [&] { ++boardCalls; };
    TOptionsFixture f(targets);
    const TOptionsSnapshot before = Snapshot(*f.Game);
    // Counted after the form was opened, so that only redraws asked for by OK would make a
    // difference.
    const int redraws = board.RedrawRequests();
    f.Form->OkButton->click();
    EXPECT_EQ(Snapshot(*f.Game), before);
    EXPECT_EQ(f.Game->PultColor, Rgb(10, 100, 240)) << "the colour is held in range only when applied";
    EXPECT_EQ(boardCalls, 0);
    EXPECT_EQ(board.RedrawRequests(), redraws);
}

TEST(OptionsForm, OneTickedBoxAndOkAppliesJustThatOption)
{
    const size_t common = hv::CommonTabBoxes.size();
    // One index runs through both tables: below common it is a common box, from there on it is EC
    // box i - common. Each round has a fresh game, so earlier clicks do not add up.
    for (size_t i = 0; i < common + hv::ECTabBoxes.size(); ++i) {
        test::TBoxScript boxes;   // unticking the auto pause warns
        TOptionsFixture f;
        TOptionsSnapshot expected = Snapshot(*f.Game);
        expected.PultColor = hv::ClampPultColor(expected.PultColor);   // an applied change stores the colour too
        if (i < common) {
            f.Form->CommonBoxes[i]->click();
            expected.Common[i] = !expected.Common[i];
        } else {
            f.Form->ECBoxes[i - common]->click();
            expected.EC[i - common] = !expected.EC[i - common];
        }
        f.Form->OkButton->click();
        EXPECT_EQ(Snapshot(*f.Game), expected)
            << (i < common ? hv::CommonTabBoxes[i].Name : hv::ECTabBoxes[i - common].Name);
    }
}

TEST(OptionsForm, TheColourChosenLastIsKeptWhenALaterChoiceIsCancelled)
{
    TOptionsFixture f;
    f.Form->ColoredBoardCheckBox->click();
    // Each answer is the colour the chooser is moved to and whether it is then accepted.
    std::vector<std::pair<QColor, bool>> answers = {{QColor(10, 100, 240), true}, {QColor(50, 60, 70), false}};
    size_t asked = 0;
    // Replaces the running of the chooser, so no dialog waits for a click; asked moves on to the
    // next answer with each call.
    f.Form->ExecColorDialog = [&](QColorDialog& dialog) {
        dialog.setCurrentColor(answers[asked].first);   // the user moves the chooser, then decides
        return answers[asked++].second;
    };
    f.Form->PultColorButton->click();
    f.Form->PultColorButton->click();
    EXPECT_EQ(asked, 2u);
    // The form still holds the colour as it was chosen, outside the range.
    EXPECT_EQ(f.Form->ChosenColor(), Rgb(10, 100, 240));
    f.Form->OkButton->click();
    // Applying brings each component into the range: red 10 rises to 20, blue 240 falls to 225 and
    // green 100 stays.
    EXPECT_EQ(f.Game->PultColor, Rgb(20, 100, 225));
}

TEST(OptionsForm, AChosenColourAloneOpensTheGate)
{
    TOptionsFixture f;
    // With the coloured board already on, the colour button is enabled from the start, and no box
    // has to be clicked that would open the gate by itself.
    f.Game->ColoredBoard = true;
    f.Open();
    f.Form->ExecColorDialog = [](QColorDialog& dialog) {
        // The chooser opens on the stored colour.
        EXPECT_EQ(dialog.currentColor(), QColor(10, 100, 240));
        dialog.setCurrentColor(QColor(200, 230, 0));
        return true;
    };
    f.Form->PultColorButton->click();
    EXPECT_TRUE(f.Form->ApplyButton->isEnabled());
    f.Form->ApplyButton->click();
    // Green 230 is lowered to 225 and blue 0 raised to 20, while red 200 is within the range.
    EXPECT_EQ(f.Game->PultColor, Rgb(200, 225, 20));
    EXPECT_FALSE(f.Form->ApplyButton->isEnabled());
}

TEST(OptionsForm, UntickingTheAutoPauseWarnsEachTimeAndNothingElseDoes)
{
    const QString warning = "Выключение этой опции может привести к потере контроля над поездной обстановкой!";
    {
        test::TBoxScript boxes;
        TOptionsFixture f;   // opened with the auto pause on
        EXPECT_TRUE(boxes.Boxes().empty());
        f.Form->AutoPauseCheckBox->click();   // off
        f.Form->AutoPauseCheckBox->click();   // on
        // Two clicks but one box: ticking the option again gives no warning.
        EXPECT_EQ(boxes.Boxes().size(), 1u);
        f.Form->AutoPauseCheckBox->click();   // off again
        ASSERT_EQ(boxes.Boxes().size(), 2u);
        for (const auto& box : boxes.Boxes()) {
            EXPECT_EQ(box.Kind, hv::ui::TBoxKind::Warning);
            EXPECT_EQ(box.Caption, "Holvastrin");
            EXPECT_EQ(box.Text, warning);
        }
        EXPECT_FALSE(f.Form->AutoPauseCheckBox->isChecked()) << "warned, never prevented";
        f.Form->OkButton->click();
        EXPECT_FALSE(f.Game->AutoPause);
    }
    {
        test::TBoxScript boxes;
        TOptionsFixture f;
        f.Game->AutoPause = false;
        // Reopened so that the box starts unticked and the click below turns the option on.
        f.Open();
        f.Form->AutoPauseCheckBox->click();   // on
        EXPECT_TRUE(boxes.Boxes().empty());
    }
}

TEST(OptionsForm, ApplyThenCancelKeepsWhatWasApplied)
{
    TOptionsFixture f;
    f.Form->CommonBoxes[0]->click();   // ShowPultGrid
    f.Form->ApplyButton->click();
    EXPECT_TRUE(f.Game->ShowPultGrid);
    EXPECT_FALSE(f.Form->ApplyButton->isEnabled());
    f.Form->ApplyButton->click();   // a closed gate applies nothing
    f.Form->ECBoxes[0]->click();    // Pause6sec, then cancelled
    // Cancel drops only what was changed since the last Apply; it does not take back the grid
    // option applied earlier.
    f.Form->CancelButton->click();
    EXPECT_TRUE(f.Game->ShowPultGrid);
    EXPECT_FALSE(f.Game->Pult().Pause6sec);
}

TEST(OptionsForm, ClosingOtherwiseThanByOkAppliesNothing)
{
    const std::vector<std::pair<const char*, std::function<void(TOptionsForm&)>>> closings = {
        {"Esc", [](TOptionsForm& form) { QTest::keyClick(&form, Qt::Key_Escape); }},
        {"close request", [](TOptionsForm& form) { form.close(); }},
        {"Отмена", [](TOptionsForm& form) { form.CancelButton->click(); }},
    };
    for (const auto& [name, closeIt] : closings) {
        TOptionsFixture f;
        f.Form->show();
        f.Form->CommonBoxes[3]->click();   // ShowJoints
        closeIt(*f.Form);
        // A form that has been deleted counts as closed just like one that is hidden, so the
        // pointer is tested before it is used.
        EXPECT_FALSE(f.Form && f.Form->isVisible()) << name;
        EXPECT_FALSE(f.Game->ShowJoints) << name;
    }
}

TEST(OptionsForm, OkRefreshesTheBoardAndTheWindowsShowingOptions)
{
    TCellGameBoard board;
    board.SetColCnt(2);
    board.SetRowCnt(2);
    // The drawing callback needs the game, but the game comes into being with the fixture, after
    // the targets are set up. The pointer is filled in below, before the first drawing.
    TGame* drawnGame = nullptr;
    std::vector<std::string> drawn;
    // Notes the options as they are at the moment of drawing, so the list shows both how often the
    // background was drawn and with which settings.
    board.OnDrawBackground = [&](TCellGameBoard*, QImage&) {
        drawn.push_back(std::string(drawnGame->ShowJoints ? "joints" : "-") + (drawnGame->ShowPultLabels ? "+labels" : ""));
    };
    std::vector<std::string> calls;
    TOptionsTargets targets;
    targets.Board = &board;
    // The border width is part of the note, so the order is checked too: "colours 1" means the
    // board already had its new border when the colours were applied.
    targets.ApplyPultColors = [&] { calls.push_back("colours " + std::to_string(board.BorderWidth())); };
    // Tells whether the background was already marked for redrawing when the cells are refreshed.
    targets.RefreshPultCells = [&] { calls.push_back(board.IsBackgroundDirty() ? "cells after redraw" : "cells"); };
    targets.SyncTelephone = [&](bool scroll, bool close) {
        calls.push_back(std::string("selector ") + (scroll ? "scroll" : "-") + (close ? " close" : " -"));
    };
    TOptionsFixture f(targets);
    drawnGame = f.Game.get();
    // Opened before OK is pressed, to check that a notebook already on screen or hidden gets its
    // auto-open box updated as well.
    QPointer<TNotebookForm> notebook = CreateNotebookForm(nullptr);
    // The first drawing uses the old options and gives the list its "-" entry; the drawing after
    // OK must add exactly one more.
    board.RenderBackground();
    ASSERT_EQ(drawn, (std::vector<std::string>{"-"}));

    // The boxes are found by object name, and together they touch the background, the border, the
    // notebook and the selector in a single OK.
    for (const char* name : {"ShowJointsCheckBox", "ShowPultLabelsCheckBox", "ShowPultGridCheckBox",
                             "NotebookAutoOpenCheckBox", "TelephoneAutoScrollCheckBox"})
        f.Form->findChild<QCheckBox*>(name)->click();
    f.Form->OkButton->click();
    // The selector is asked to scroll but not to close, then come the colours, and the cells last,
    // with the redraw already requested.
    EXPECT_EQ(calls, (std::vector<std::string>{"selector scroll -", "colours 1", "cells after redraw"}));
    EXPECT_TRUE(notebook->AutoOpenCheckBox->isChecked());
    EXPECT_EQ(board.BorderWidth(), 1);
    board.RenderBackground();
    EXPECT_EQ(drawn, (std::vector<std::string>{"-", "joints+labels"}));
    // The notebook has no parent and the fixture does not own it, so the test frees it itself.
    delete notebook.data();
}

}  // namespace
