/*
 * Drives the braking block calculator form through its widgets and checks the result display after
 * each change. The axle count, gradient slider, wagon type, oily track box and two wind boxes feed
 * one result, so the steps within a test build on each other. The last test uses the global form
 * reference, which must outlive the close, and frees the form itself.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "board/VisInform.h"
#include "ui/BrackingBlockCalculatorUnit.h"

namespace {

TEST(BrackingBlockCalculatorForm, EveryInputRecalculates)
{
    TBrackingBlockCalculatorForm form;
    EXPECT_EQ(form.GradientGroupBox->title(), "Уклон: 0");
    EXPECT_EQ(form.ResultVisInform->GetText(), "0000");
    QTest::keyClicks(form.AxleCountVisInform, "100");
    // No event loop runs between the typing and the check, so the timer handler is called
    // directly.
    form.AxleCountVisInform->OnBoardTimer(form.AxleCountVisInform, false);
    EXPECT_EQ(form.ResultVisInform->GetNumber(), 1) << "no gradient yet";
    // One slider step is 0.0001 of gradient: 50 shows as 0.005.
    form.GradientTrackBar->setValue(50);
    EXPECT_EQ(form.GradientGroupBox->title(), "Уклон: 0.005");
    EXPECT_EQ(form.ResultVisInform->GetNumber(), 5);
    form.TypeButtons->button(1)->click();   // "Порожние"
    EXPECT_EQ(form.ResultVisInform->GetNumber(), 11);
    form.OilTrackCheckBox->click();
    EXPECT_EQ(form.ResultVisInform->GetNumber(), 16);

    form.AxleCountVisInform->SetNumber(40);
    form.GradientTrackBar->setValue(200);
    form.Wind3CheckBox->click();
    // The order matters: this box stays disabled until the first wind box is checked, and a click
    // on a disabled box does nothing.
    form.Wind7CheckBox->click();
    EXPECT_EQ(form.ResultVisInform->GetText(), "0027");
}

TEST(BrackingBlockCalculatorForm, TheVeryStrongWindNeedsTheStrongWind)
{
    TBrackingBlockCalculatorForm form;
    EXPECT_FALSE(form.Wind7CheckBox->isEnabled());
    form.Wind3CheckBox->click();
    EXPECT_TRUE(form.Wind7CheckBox->isEnabled());
    form.Wind7CheckBox->click();
    ASSERT_TRUE(form.Wind7CheckBox->isChecked());
    form.Wind3CheckBox->click();
    EXPECT_FALSE(form.Wind7CheckBox->isEnabled());
    EXPECT_FALSE(form.Wind7CheckBox->isChecked());
}

TEST(BrackingBlockCalculatorForm, ClosingOnlyHides)
{
    BrackingBlockCalculatorForm = new TBrackingBlockCalculatorForm;
    BrackingBlockCalculatorForm->show();
    BrackingBlockCalculatorForm->GradientTrackBar->setValue(30);
    BrackingBlockCalculatorForm->CloseButton->click();
    ASSERT_TRUE(BrackingBlockCalculatorForm);
    EXPECT_FALSE(BrackingBlockCalculatorForm->isVisible());
    EXPECT_EQ(BrackingBlockCalculatorForm->GradientTrackBar->value(), 30);
    delete BrackingBlockCalculatorForm.data();
}

}  // namespace
