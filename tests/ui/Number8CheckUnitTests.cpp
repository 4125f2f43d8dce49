/*
 * Types digits into the number window and checks that seven of them are completed by a computed
 * check digit, and that closing by key hides the window without freeing it or clearing its field.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "board/VisInform.h"
#include "model/Spares.h"
#include "ui/Number8CheckUnit.h"

namespace {

TEST(Number8CheckForm, TheEighthDigitIsAlwaysTheCheckDigit)
{
    for (const char* seven : {"1234567", "5067820", "0000000", "9999999"}) {
        TNumber8CheckForm form;
        QTest::keyClicks(form.NumberVisInform, seven);
        const std::string shown = form.NumberVisInform->GetText();
        EXPECT_EQ(shown, hv::FormatNumber8(hv::AppendCheckDigit(std::stoi(seven)))) << seven;
        // Typing the eighth digit cannot make the number invalid.
        QTest::keyClicks(form.NumberVisInform, shown.back() == '0' ? "1" : "0");
        // The digit just typed differs from the check digit, so unchanged text proves that it was
        // not taken.
        EXPECT_EQ(form.NumberVisInform->GetText(), shown) << seven;
    }
}

TEST(Number8CheckForm, EnterAndEscOnlyHide)
{
    Number8CheckForm = new TNumber8CheckForm;
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        Number8CheckForm->show();
        QTest::keyClicks(Number8CheckForm->NumberVisInform, "12");
        QTest::keyClick(Number8CheckForm->NumberVisInform, key);
        ASSERT_TRUE(Number8CheckForm);
        EXPECT_FALSE(Number8CheckForm->isVisible()) << key;
    }
    // "12" was typed once in each round, so "1212" shows that neither key cleared the field or
    // moved the cursor back.
    EXPECT_EQ(Number8CheckForm->NumberVisInform->GetText().substr(0, 4), "1212");
    delete Number8CheckForm.data();
}

}  // namespace
