/*
 * Runs a real TMainForm on a copied demo scenario and operates its menus, buttons and dialogs as a
 * user would. SetUp loads the simulation, and the tests then follow the windows through the global
 * pointers TelephoneForm, EntryOnDutyForm and StaffOfficeForm, which must be null again once their
 * window is gone. Orders travel from the selector's list through a TBarrierForm to the game's task
 * list. Closed dialogs are freed by posted events, so a test calls Flush before it checks that one
 * has gone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "MainTestSupport.h"
#include "UiTestSupport.h"
#include "board/CellGameBoard.h"
#include "simulation/GameUnit.h"
#include "ui/BarrierUnit.h"
#include "ui/EntryOnDutyUnit.h"
#include "ui/MainUnit.h"
#include "ui/StaffOfficeUnit.h"
#include "ui/TelephoneUnit.h"
#include "xml/XmlText.h"

namespace fs = std::filesystem;

namespace {

// The selector and the staff windows as the main window makes, shows and frees them.
class TelephoneInMainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps runs going on at the same time out of each other's folder. The
        // scenario is copied because one test saves over it.
        Dir = fs::temp_directory_path() / ("holvastrin-telephone-" + std::to_string(::getpid()));
        fs::create_directories(Dir);
        Scenario = Dir / "demo.xml";
        fs::copy_file(test::DemoScenarioPath(), Scenario, fs::copy_options::overwrite_existing);
        Form = std::make_unique<TMainForm>(test::SilentSound());
        Form->SetFileName(Scenario.string());
        Form->LoadSimulation();
    }
    void TearDown() override
    {
        Form.reset();
        fs::remove_all(Dir);
    }
    // deleteLater only posts an event, and no event loop runs here to deliver it, so it is sent by
    // hand.
    static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    fs::path Dir, Scenario;
    // Set up before the form exists and destroyed after it, so the box and beep handlers cover the
    // form's whole life.
    test::TBoxScript Boxes;
    std::unique_ptr<TMainForm> Form;
};

TEST_F(TelephoneInMainWindow, TheSelectorComesWithTheSimulationAndGoesWithIt)
{
    ASSERT_NE(TelephoneForm, nullptr);
    EXPECT_EQ(TelephoneForm->parent(), Form.get());
    EXPECT_EQ(&Form->Game()->TelephoneSink(), TelephoneForm);
    EXPECT_FALSE(TelephoneForm->isVisible());
    Form->show();
    Form->TelephoneMenu->trigger();
    EXPECT_TRUE(TelephoneForm->isVisible());
    TelephoneForm->CloseButton->click();
    Form->TelephoneSpeedButton->click();
    EXPECT_TRUE(TelephoneForm->isVisible());

    // Orders only while the board runs.
    TelephoneForm->AbonentButton(6)->click();
    TelephoneForm->ActionListBox->setCurrentRow(0);
    TelephoneForm->ActionListBoxDblClick();
    TBarrierForm* dialog = Form->FindChildForm<TBarrierForm>();
    ASSERT_NE(dialog, nullptr);
    dialog->OkButton->click();
    // Takes away a dialog that has closed itself, so that the next FindChildForm cannot return the
    // old one.
    Flush();
    EXPECT_EQ(Boxes.Beeps(), 1);
    EXPECT_EQ(Form->Game()->Tasks().GetTaskCount(), 0);
    Form->TimeClick();
    ASSERT_TRUE(Form->PultBoard()->Animated());
    // The abonent and row chosen above still stand, so the same order is given again, now with the
    // board animated.
    TelephoneForm->ActionListBoxDblClick();
    Form->FindChildForm<TBarrierForm>()->OkButton->click();
    EXPECT_EQ(Form->Game()->Tasks().GetTaskCount(), 1);

    // What is saved is the selector's chat.
    Form->SaveSimulationMenuClick();
    EXPECT_NE(hv::ReadWholeFile(Scenario.string()).find("Оператор ПТОВ, оградите путь 3П."), std::string::npos);

    // The second dialog was not flushed, so closing the simulation must itself leave none to be
    // found.
    Form->CloseSimulation();
    EXPECT_EQ(TelephoneForm, nullptr);
    EXPECT_EQ(Form->FindChildForm<TBarrierForm>(), nullptr);
}

TEST_F(TelephoneInMainWindow, EntryOnDutyAndStaffOfficeOpenOnceFromTheirMenus)
{
    Form->EntryOnDutyMenu->trigger();
    ASSERT_NE(EntryOnDutyForm, nullptr);
    // Kept for comparison: a second trigger must leave this same window in place.
    TEntryOnDutyForm* entry = EntryOnDutyForm;
    Form->EntryOnDutyMenu->trigger();
    EXPECT_EQ(EntryOnDutyForm, entry);
    EXPECT_EQ(entry->parent(), Form.get());
    entry->CancelButton->click();
    Flush();
    EXPECT_EQ(EntryOnDutyForm, nullptr);

    Form->StaffOfficeMenu->trigger();
    ASSERT_NE(StaffOfficeForm, nullptr);
    // The cancelled window is gone, so this makes a new one and both windows are open when the
    // simulation closes.
    Form->EntryOnDutyMenu->trigger();
    Form->CloseSimulation();
    EXPECT_EQ(StaffOfficeForm, nullptr);
    EXPECT_EQ(EntryOnDutyForm, nullptr);
}

}  // namespace
