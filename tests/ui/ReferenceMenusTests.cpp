/*
 * Opens the reference windows from the main window's menu items and follows them until the
 * simulation closes. Each window is reached through a global pointer that becomes null when the
 * window is gone, so the pointer tells whether it is open. A blink change travels as a flag on the
 * panel and a signal of the main window: with the devices window open the signal refreshes it and
 * clears the flag, without it the flag stays set.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest/QTest>

#include "MainTestSupport.h"
#include "UiTestSupport.h"
#include "simulation/GameUnit.h"
#include "ui/AutomaticPropertiesUnit.h"
#include "ui/MainUnit.h"
#include "ui/RouteTableUnit.h"
#include "ui/SealListUnit.h"

namespace {

// The main window with the demo station open, paused.
class ReferenceMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        Form = std::make_unique<TMainForm>(test::SilentSound());
        Form->SetFileName(test::DemoScenarioPath());
        Form->LoadSimulation();
        ASSERT_NE(Form->Game(), nullptr);
    }

    // Declared before the form, so it is still there while the form is destroyed.
    test::TBoxScript Boxes;
    std::unique_ptr<TMainForm> Form;
};

TEST_F(ReferenceMenus, EachWindowOpensOnceFromItsItemAndGoesWithTheSimulation)
{
    Form->AutomaticObjectsMenu->trigger();
    Form->RouteTableMenu->trigger();
    Form->SealListMenu->trigger();
    ASSERT_FALSE(AutomaticPropertiesForm.isNull());
    ASSERT_FALSE(RouteTableForm.isNull());
    ASSERT_FALSE(SealListForm.isNull());
    // Kept to tell the same window brought up again from a second one made in its place.
    TAutomaticPropertiesForm* devices = AutomaticPropertiesForm.data();
    Form->AutomaticObjectsMenu->trigger();
    EXPECT_EQ(AutomaticPropertiesForm.data(), devices);
    for (QWidget* window : {static_cast<QWidget*>(devices), static_cast<QWidget*>(RouteTableForm.data()),
                            static_cast<QWidget*>(SealListForm.data())}) {
        EXPECT_EQ(window->parent(), Form.get());
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_GT(devices->ObjectsListBox->count(), 0);
    EXPECT_GT(RouteTableForm->SignalListBox->count(), 0);
    EXPECT_GT(SealListForm->SealListBox->count(), 0);
    // The open register is the game's seal register listener.
    EXPECT_EQ(&Form->Game()->SealRegister(), static_cast<ISealRegisterListener*>(SealListForm.data()));

    Form->CloseSimulation();
    EXPECT_TRUE(AutomaticPropertiesForm.isNull());
    EXPECT_TRUE(RouteTableForm.isNull());
    EXPECT_TRUE(SealListForm.isNull());
    // Without a simulation the items open nothing.
    Form->AutomaticObjectsMenu->trigger();
    EXPECT_TRUE(AutomaticPropertiesForm.isNull());
}

TEST_F(ReferenceMenus, ABlinkChangeRefreshesTheDevicesWindowAndOnlyIt)
{
    TPult& pult = Form->Game()->Pult();
    // Without the window the change stays noted.
    pult.IncludeFlags(pfBlinkChanged);
    emit Form->PultBlinkChanged();
    EXPECT_TRUE(pult.HasAnyFlag(pfBlinkChanged));

    Form->AutomaticObjectsMenu->trigger();
    ASSERT_FALSE(AutomaticPropertiesForm.isNull());
    AutomaticPropertiesForm->ObjectsListBox->setCurrentRow(0);
    const QString before = AutomaticPropertiesForm->InfoMemo->toPlainText();
    // Dates count in days, so this is three seconds later. The information text can differ from
    // before only if the signal makes the window write it again.
    Form->Game()->CurrentDateTime += 3.0 / 86400;
    emit Form->PultBlinkChanged();
    EXPECT_FALSE(pult.HasAnyFlag(pfBlinkChanged));
    EXPECT_NE(AutomaticPropertiesForm->InfoMemo->toPlainText(), before);
}

TEST_F(ReferenceMenus, TheRunningClockTellsTheDevicesWindowOfEachBlinkChange)
{
    Form->AutomaticObjectsMenu->trigger();
    ASSERT_FALSE(AutomaticPropertiesForm.isNull());
    QSignalSpy blinks(Form.get(), &TMainForm::PultBlinkChanged);
    // The first call starts the clock and the one after the wait stops it. Two changes take at
    // most about 2 x 0.9 s, so 5000 ms leaves ample room.
    Form->TimeClick();
    // A phase lasts at most nine panel steps of 0.1 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return blinks.count() >= 2; }, 5000));
    Form->TimeClick();
    EXPECT_FALSE(Form->Game()->Pult().HasAnyFlag(pfBlinkChanged));
}

}  // namespace
