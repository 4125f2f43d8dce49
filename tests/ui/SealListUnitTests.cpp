#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include "../simulation/DemoGameFixture.h"
#include "../simulation/ReferenceStation.h"
#include "board/BoardTypes.h"
#include "board/VisInform.h"
#include "core/DateTime.h"
#include "ui/SealListUnit.h"

namespace {

QStringList Rows(const QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

class SealRegisterWindow : public ::testing::Test {
protected:
    TSealListForm& Open()
    {
        form = std::make_unique<TSealListForm>(station.Game(), station.Panel());
        return *form;
    }
    std::string Total() const { return form->SealTotalVisInform->GetText(); }
    std::string Count() const { return form->SealCountVisInform->GetText(); }

    refstation::TReferenceGame station;
    std::unique_ptr<TSealListForm> form;
};

TEST_F(SealRegisterWindow, APanelWithoutRegisterCapsGivesAnEmptyList)
{
    station.PutSealCell(0, 0, 73, spSealed, 0);   // a cap, but not one the register lists
    Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Ведомость пломб на устройствах СЦБ"));
    EXPECT_EQ(form->SealListBox->count(), 0);
    EXPECT_EQ(Total(), "000");
    EXPECT_EQ(Count(), "000");
}

TEST_F(SealRegisterWindow, TakingASealOffShowsAtOnce)
{
    station.PutSealCell(2, 1, 70, spSealed, 0);
    station.PutSealCell(3, 1, 71, spSealed, 2);
    Open();
    EXPECT_EQ(Total(), "002");
    EXPECT_EQ(Count(), "002");
    const QString title = QString::fromStdString(station.Signal(0).GetHintTitle() + " Ч");
    const auto row = [&] {
        for (const QString& r : Rows(form->SealListBox))
            if (r.startsWith(title + '\t'))
                return r;
        return QString();
    };
    EXPECT_EQ(row(), title + QStringLiteral("\tНавешена с начала симуляции"));

    station.Game().CurrentDateTime = refstation::TReferenceGame::Start + hv::SecondsToDays(5 * 60);
    station.Panel().CellRightClick(2, 1);
    // No event loop in between: the panel told the register itself.
    EXPECT_EQ(row(), title + QStringLiteral("\tСнята 01.01 в 08:05"));
    EXPECT_EQ(Total(), "002");
    EXPECT_EQ(Count(), "001");

    // Hung again by the seal task.
    station.Panel().GetCell(2, 1)->SetSeal();
    EXPECT_EQ(row(), title + QStringLiteral("\tНавешена 01.01 в 08:05"));
    EXPECT_EQ(Count(), "002");
}

TEST_F(SealRegisterWindow, IdenticalRowsAreListedOnceAndCountedTwice)
{
    station.PutSealCell(0, 0, 70, spSealed, 0);
    station.PutSealCell(7, 3, 72, spSealed, 0);
    Open();
    EXPECT_EQ(form->SealListBox->count(), 1);
    EXPECT_EQ(Total(), "002");
    EXPECT_EQ(Count(), "002");
}

TEST_F(SealRegisterWindow, ARebuildWhileScrolledKeepsTheTopRow)
{
    // Thirty rows, told apart by the moment of their seals.
    for (int i = 0; i < 30; ++i)
        station.PutSealCell(i % 8, i / 8, 70, spSealed, 0).SealDateTime =
            refstation::TReferenceGame::Start + hv::SecondsToDays(60.0 * i);
    Open();
    form->resize(980, 260);
    form->show();
    QApplication::processEvents();
    ASSERT_EQ(form->SealListBox->count(), 30);
    ASSERT_GT(form->SealListBox->verticalScrollBar()->maximum(), 12);
    form->SealListBox->verticalScrollBar()->setValue(12);
    const QString top = form->SealListBox->item(12)->text();
    // A seal taken off elsewhere rebuilds the list (its row moves to the end); the view stays.
    station.Panel().CellRightClick(5, 3);
    EXPECT_EQ(form->SealListBox->verticalScrollBar()->value(), 12);
    EXPECT_EQ(form->SealListBox->indexAt(QPoint(2, 2)).row(), 12);
    EXPECT_EQ(form->SealListBox->item(12)->text(), top);
    EXPECT_EQ(Count(), "029");
}

// Lit columns of a row's picture between two x (right excluded).
int LitColumns(const QImage& row, int from, int to)
{
    int n = 0;
    for (int x = from; x < to && x < row.width(); ++x)
        for (int y = 0; y < row.height(); ++y)
            if (qGreen(row.pixel(x, y)) > 0x60) {
                ++n;
                break;
            }
    return n;
}

TEST_F(SealRegisterWindow, RowsAreNumberedAndTheirColumnsStandAtTheTabStops)
{
    station.PutSealCell(0, 0, 70, spSealed, 0);
    Open();
    form->resize(980, 300);
    form->show();
    QApplication::processEvents();
    const QRect first = form->SealListBox->visualItemRect(form->SealListBox->item(0));
    const QImage row = form->SealListBox->viewport()->grab(first).toImage();
    ASSERT_GE(row.width(), 700);
    // "1", the hint from 40, the seal text from 320; nothing in the gaps before the stops.
    EXPECT_GT(LitColumns(row, 0, 20), 0);
    EXPECT_EQ(LitColumns(row, 20, 40), 0);
    EXPECT_GT(LitColumns(row, 40, 60), 0);
    EXPECT_EQ(LitColumns(row, 300, 320), 0);
    EXPECT_GT(LitColumns(row, 320, 340), 0);
    // The list's own colours: light green on black.
    int brightest = 0;
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < row.height(); ++y)
            brightest = std::max(brightest, qGreen(row.pixel(x, y)));
    EXPECT_GE(brightest, 0xC0);
    EXPECT_EQ(row.pixel(30, first.height() / 2) & 0xFFFFFFu, 0u);
}

// The rightmost lit column of a row's picture; -1 when nothing is lit.
int LastLitColumn(const QImage& row)
{
    for (int x = row.width() - 1; x >= 0; --x)
        if (LitColumns(row, x, x + 1) > 0)
            return x;
    return -1;
}

// The demo's auxiliary departure buttons carry hints of three lines, one more than the stops
// foresee: their seal text runs past the window's width and must be reachable by scrolling.
class DemoSealRegister : public gametest::DemoGame {};

TEST_F(DemoSealRegister, ARowWiderThanTheListCanBeScrolledToItsEnd)
{
    TSealListForm form(G(), G().Pult());
    form.resize(3000, 460);
    form.show();
    QApplication::processEvents();
    int widest = -1;
    int widestRow = -1;
    for (int i = 0; i < form.SealListBox->count(); ++i) {
        const QRect rect = form.SealListBox->visualItemRect(form.SealListBox->item(i));
        const int last = LastLitColumn(form.SealListBox->viewport()->grab(rect).toImage());
        if (last > widest) {
            widest = last;
            widestRow = i;
        }
    }
    ASSERT_GT(widest, 900) << "the demo's widest row no longer runs past the usual width";
    form.resize(980, 460);
    QApplication::processEvents();
    const QScrollBar* bar = form.SealListBox->horizontalScrollBar();
    EXPECT_GE(bar->maximum() + form.SealListBox->viewport()->width(), widest + 1)
        << "row " << widestRow << " cannot be scrolled to its end";
}

TEST_F(SealRegisterWindow, ClosingStopsTheRegisterAndClearsItsReference)
{
    station.PutSealCell(0, 0, 70, spSealed, 0);
    auto* window = new TSealListForm(station.Game(), station.Panel());
    SealListForm = window;
    EXPECT_EQ(&station.Game().SealRegister(), static_cast<ISealRegisterListener*>(window));
    window->show();
    window->CloseButton->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(SealListForm.isNull());
    EXPECT_NE(&station.Game().SealRegister(), static_cast<ISealRegisterListener*>(window));
    // A seal change afterwards reaches no window.
    station.Panel().CellRightClick(0, 0);
}

}  // namespace
