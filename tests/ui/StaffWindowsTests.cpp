/*
 * Drives the staff windows of a demo game and checks what reaches the game behind them. The entry
 * window hands the shift to a new officer: OK trims the names, renames worker 0 and speaks in the
 * chat, or refuses with a beep or a warning box. The staff office window lists the workers, loads
 * the chosen one into its fields and writes names and colour back on Apply. Fields are filled
 * through SetText and buttons are clicked in code. Where a window frees itself, Flush has to run
 * before the test looks for its end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <QApplication>
#include <QColorDialog>
#include <QFocusEvent>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include "TelephoneTestSupport.h"
#include "board/VisInform.h"
#include "ui/EntryOnDutyUnit.h"
#include "simulation/DutyStaff.h"
#include "ui/StaffOfficeUnit.h"

namespace {

using EntryOnDutyWindow = test::DemoSelector;
using StaffOfficeWindow = test::DemoSelector;

void Type(TVisInform* field, const std::string& text) { field->SetText(text); }

TEST_F(EntryOnDutyWindow, TakingTheShiftRenamesTheOfficerAndSpeaksOnce)
{
    // floor() keeps the date and drops the time of day. 8 * 60 + 15 is 495 minutes, and 495 / 1440
    // = 0.34375 of a day, which is 08:15; the label and the chat both print it.
    G().CurrentDateTime = std::floor(G().CurrentDateTime) + (8 * 60 + 15) / 1440.0;
    // The result is not used, the call counts for its effect. The tests here that read Chat() call
    // Form() first; the staff office tests, which read no chat, do not.
    Form();
    auto* entry = new TEntryOnDutyForm(G(), Owner.get());
    EXPECT_EQ(entry->windowTitle(), "Приём дежурства");
    EXPECT_EQ(entry->Label1->text(), "В 08:15 дежурство сдал ДСП Соловьёва И.В..");
    EXPECT_EQ(entry->SurnameVisInform->Text().ColCnt(), 18);

    // An eighteen-letter surname fills its field; spaces around the names go.
    const std::string surname = "Преображенская-Ким";
    Type(entry->SurnameVisInform, surname);
    Type(entry->FirstNameVisInform, "  Анна");
    Type(entry->LastNameVisInform, "Ильинична ");
    // QPointer turns null when the window is destroyed, so after Flush it tells a freed window
    // from one that is merely closed.
    QPointer<TEntryOnDutyForm> watch(entry);
    entry->OkButton->click();
    Flush();
    EXPECT_TRUE(watch.isNull());
    const TWorker& officer = *G().GetWorker(0);
    EXPECT_EQ(officer.Surname, surname);
    EXPECT_EQ(officer.FirstName, "Анна");
    EXPECT_EQ(officer.LastName, "Ильинична");
    // The header already carries the new surname and initials while the sentence still names the
    // predecessor. The old surname therefore has to be kept before worker 0 is renamed, and the
    // message spoken after it.
    EXPECT_EQ(Chat(), "08:15:00 ДСП ст. Каменный Брод " + surname + " А.И.\r\nВ 08:15 дежурство принял ДСП " + surname +
                          ". Дежурство сдал ДСП Соловьёва.\r\n");
    EXPECT_EQ(Boxes.Beeps(), 0);
}

TEST_F(EntryOnDutyWindow, AListedNameWarnsAndAnEmptyOneBeeps)
{
    Form();
    auto* entry = new TEntryOnDutyForm(G(), Owner.get());
    entry->show();
    Type(entry->SurnameVisInform, "Ерохин");
    Type(entry->FirstNameVisInform, "Денис");
    // The patronymic is still empty here, so OK is refused with the beep alone and no box.
    entry->OkButton->click();
    EXPECT_EQ(Boxes.Beeps(), 1);
    EXPECT_TRUE(Boxes.Boxes().empty());

    // With the third name filled in, the full name equals that of a listed worker. This refusal
    // uses a box and adds no second beep to the flow.
    Type(entry->LastNameVisInform, "Маратович");
    entry->OkButton->click();
    ASSERT_EQ(Boxes.Boxes().size(), 1u);
    EXPECT_EQ(Boxes.Boxes()[0].Kind, hv::ui::TBoxKind::Warning);
    EXPECT_EQ(Boxes.Boxes()[0].Caption, hv::ui::ProductName);
    EXPECT_EQ(Boxes.Boxes()[0].Text,
              "Ерохин Денис Маратович уже находится в списке работников в данной вводной (ID: 7, должность: Оператор "
              "ППВ)!");
    // Pending events run first, so a close that was merely queued would have taken effect before
    // the window is found still open.
    Flush();
    EXPECT_TRUE(entry->isVisible());
    EXPECT_EQ(G().GetWorker(0)->Surname, "Соловьёва");
    EXPECT_EQ(Chat(), "");

    QPointer<TEntryOnDutyForm> watch(entry);
    entry->CancelButton->click();
    Flush();
    EXPECT_TRUE(watch.isNull());
}

// Pixels of exactly that colour in the columns [from, to) of a row of the drawn list.
int ColourPixels(const QImage& image, const QRect& row, int from, int to, const QColor& colour)
{
    // QRect::bottom() is the last row inside the rectangle, hence <= for y, while the columns are
    // half open and counted from the row's left edge. x is held within the image; y is not, so the
    // row has to lie inside the grabbed picture. Smoothed edge pixels of a letter differ from the
    // pure colour and are not counted, so callers ask for more than none, not for a number.
    int count = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left() + from; x < row.left() + to && x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour ? 1 : 0;
    return count;
}

TEST_F(StaffOfficeWindow, RowsEditingAndApply)
{
    auto* office = new TStaffOfficeForm(G(), Owner.get());
    office->show();
    // There is one row per worker, in the workers' order. The rest of the test relies on it: list
    // row 3 and GetWorker(3) are the same person.
    ASSERT_EQ(office->StaffListBox->count(), G().GetWorkerCount());
    EXPECT_EQ(office->StaffListBox->item(3)->text(), "3.\tШубин А.О.\tЭлектромеханик СЦБ");
    EXPECT_FALSE(office->ColorButton->isEnabled());
    EXPECT_FALSE(office->ApplyButton->isEnabled());
    EXPECT_EQ(office->SurnameVisInform->Text().ColCnt(), 14);
    // Arial Black, or a stand-in as heavy.
    EXPECT_GE(QFontInfo(office->StaffListBox->font()).weight(), QFont::Bold);

    // Choosing a row loads the worker into the fields and enables both buttons.
    office->StaffListBox->setCurrentRow(3);
    EXPECT_TRUE(office->ColorButton->isEnabled());
    EXPECT_TRUE(office->ApplyButton->isEnabled());
    // TrimName takes away spaces around the field's text, so padding does not upset the
    // comparison.
    EXPECT_EQ(TrimName(office->SurnameVisInform->GetText()), "Шубин");
    EXPECT_EQ(office->SurnameVisInform->FontColor(), 0x80FF80u);

    // Apply without choosing a colour keeps the worker's own.
    office->SurnameVisInform->SetText("Шубин-Белецкий");   // fourteen letters
    office->ApplyButton->click();
    EXPECT_EQ(G().GetWorker(3)->Surname, "Шубин-Белецкий");
    EXPECT_EQ(G().GetWorker(3)->TextColor, 0x80FF80u);

    // A colour chosen in the dialog shows in the fields, and is the worker's after Apply.
    const QColor chosen(0x20, 0x40, 0xE0);
    // The timer has to be set before the click. click() returns after the colour dialog has
    // closed, so the answer must come from the dialog's own event loop; without it the test would
    // wait there for a user.
    QTimer::singleShot(0, office, [office, chosen]() {
        office->StaffColorDialog->setCurrentColor(chosen);
        office->StaffColorDialog->accept();
    });
    office->ColorButton->click();
    // Between the dialog and Apply the fields show the new colour while the worker keeps the old
    // one.
    EXPECT_EQ(office->LastNameVisInform->FontColor(), hv::ui::FromQColor(chosen));
    EXPECT_EQ(G().GetWorker(3)->TextColor, 0x80FF80u);
    office->FirstNameVisInform->SetText("  Артемий ");
    office->ApplyButton->click();
    EXPECT_EQ(G().GetWorker(3)->TextColor, hv::ui::FromQColor(chosen));
    EXPECT_EQ(G().GetWorker(3)->FirstName, "Артемий");
    EXPECT_EQ(office->StaffListBox->item(3)->text().toStdString(), "3.\tШубин-Белецкий А.О.\tЭлектромеханик СЦБ");

    // The row is drawn in the new colour, in its three columns.
    const QImage image = office->StaffListBox->viewport()->grab().toImage();
    // visualItemRect() is in viewport coordinates, and the picture is of the viewport, so the
    // rectangle fits it without a shift.
    const QRect row = office->StaffListBox->visualItemRect(office->StaffListBox->item(3));
    EXPECT_EQ(row.height(), 18);
    // Text has to start near 0, 40 and 220. The empty strip from 210 to 220 shows that the name
    // ends before the third column and that the post does not begin early.
    EXPECT_GT(ColourPixels(image, row, 0, 40, chosen), 0);
    EXPECT_GT(ColourPixels(image, row, 40, 60, chosen), 0);
    EXPECT_GT(ColourPixels(image, row, 220, 240, chosen), 0);
    EXPECT_EQ(ColourPixels(image, row, 210, 220, chosen), 0);

    // A cancelled colour dialog leaves the colour; an empty name refuses Apply.
    QTimer::singleShot(0, office, [office]() {
        office->StaffColorDialog->setCurrentColor(Qt::red);
        office->StaffColorDialog->reject();
    });
    office->ColorButton->click();
    // The red picked before the rejection is dropped, and the colour accepted earlier stays the
    // dialog's choice.
    EXPECT_EQ(office->DialogColor(), chosen);
    // Spaces alone count as an empty name, since names are trimmed. Apply then beeps and leaves
    // the worker's patronymic as it was.
    office->LastNameVisInform->SetText("   ");
    office->ApplyButton->click();
    EXPECT_EQ(Boxes.Beeps(), 1);
    EXPECT_EQ(G().GetWorker(3)->LastName, "Олегович");
}

// Taking the focus puts the list's current row on its first worker without choosing anyone: no
// row is highlighted, so nothing may be loaded for editing. A key that moves the highlight chooses.
TEST_F(StaffOfficeWindow, TheFocusAloneChoosesNoWorker)
{
    auto* office = new TStaffOfficeForm(G(), Owner.get());
    office->show();
    // The event is sent straight to the list, so the result does not depend on the platform giving
    // the window the focus.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(office->StaffListBox, &focusIn);
    EXPECT_TRUE(office->StaffListBox->selectedItems().isEmpty());
    EXPECT_FALSE(office->ColorButton->isEnabled());
    EXPECT_FALSE(office->ApplyButton->isEnabled());
    EXPECT_EQ(TrimName(office->SurnameVisInform->GetText()), "");

    QTest::keyClick(office->StaffListBox, Qt::Key_Down);
    // The row is read back, not assumed. The assertion stops the test at -1, where item() would
    // return null.
    const int chosen = office->StaffListBox->currentRow();
    ASSERT_GE(chosen, 0);
    EXPECT_TRUE(office->StaffListBox->item(chosen)->isSelected());
    EXPECT_TRUE(office->ApplyButton->isEnabled());
    EXPECT_EQ(TrimName(office->SurnameVisInform->GetText()), G().GetWorker(chosen)->Surname);
}

}  // namespace
