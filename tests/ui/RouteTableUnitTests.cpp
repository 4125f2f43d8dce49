/*
 * Works the route table window on the reference station through its list boxes and compares the
 * texts with the station's routes. Choosing a signal fills the route list, and choosing a row
 * there fills the information text and sets the selected route. The window reads the routes when a
 * choice is made and does not follow later changes. Each test makes the station before the window,
 * which works on that station's panel.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "../simulation/ReferenceStation.h"
#include "ui/RouteTableUnit.h"

namespace {

QStringList Rows(const QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

// Matches the whole name, so "Ч" cannot pick a longer one. The function returns void because
// ASSERT needs it; a failed ASSERT leaves only this helper, not the test that called it.
void Choose(QListWidget* list, const QString& name)
{
    const auto found = list->findItems(name, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << name.toStdString();
    list->setCurrentItem(found.front());
}

TEST(RouteTableWindow, ListsTheStationsSignalsWithRoutesAndPicksRoutesByRow)
{
    refstation::TReferenceGame station;
    TRouteTableForm form(station.Panel());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Таблица маршрутов"));
    EXPECT_EQ(form.StaticText1->text(),
              QStringLiteral("Прописными буквами поездные кнопки, строчными - маневровые и вариантные кнопки."));
    // Neither the line post's signal "ЧП" nor "Н", which has no routes.
    EXPECT_EQ(Rows(form.SignalListBox), (QStringList{"М1", "М3", "Ч"}));
    EXPECT_EQ(form.GetSelectedRoute(), nullptr);

    Choose(form.SignalListBox, QStringLiteral("Ч"));
    EXPECT_EQ(Rows(form.RouteListBox), (QStringList{"Ч - I", "Ч - I"}));
    form.RouteListBox->setCurrentRow(1);
    // Both rows read "Ч - I", so the route has to be found by its row number: row 1 must give
    // route 1, not the first route with that text.
    EXPECT_EQ(form.GetSelectedRoute(), station.Signal(0).GetRoute(1));
    const QString second = form.InfoMemo->toPlainText();
    EXPECT_TRUE(second.contains(QStringLiteral("Набор: Ч Н2"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("IIП")));
    // The lines carry no time.
    EXPECT_FALSE(second.contains(QStringLiteral("Актуальность")));
    form.RouteListBox->setCurrentRow(0);
    EXPECT_TRUE(form.InfoMemo->toPlainText().contains(QStringLiteral("Набор: Ч Н1")));

    // Another signal lists its own routes.
    Choose(form.SignalListBox, QStringLiteral("М1"));
    EXPECT_EQ(Rows(form.RouteListBox), QStringList{"М1 - IП"});
    // A new signal drops the choice made in the old list, so no route of "Ч" stays selected under
    // "М1".
    EXPECT_EQ(form.GetSelectedRoute(), nullptr);
}

// The lists and the information are in Arial Black, a heavy face: where it is missing its
// stand-in is as heavy, as the scenario test's and the about window's texts are.
TEST(RouteTableWindow, ItsTextsAreInAHeavyFace)
{
    refstation::TReferenceGame station;
    TRouteTableForm form(station.Panel());
    for (const QWidget* text : {static_cast<QWidget*>(form.SignalListBox), static_cast<QWidget*>(form.RouteListBox),
                                static_cast<QWidget*>(form.InfoMemo)}) {
        EXPECT_EQ(text->font().pixelSize(), 13);
        EXPECT_GE(QFontInfo(text->font()).weight(), QFont::Bold) << QFontInfo(text->font()).family().toStdString();
    }
}

TEST(RouteTableWindow, ShowsASnapshotNotTheLiveTable)
{
    refstation::TReferenceGame station;
    TRouteTableForm form(station.Panel());
    Choose(form.SignalListBox, QStringLiteral("Ч"));
    form.RouteListBox->setCurrentRow(0);
    const QString lines = form.InfoMemo->toPlainText();
    station.Signal(0).GetRoute(0)->Descriptor = "Ч Н9";
    station.Signal(5).SetRouteCount(0);
    // Gives a refresh that waits in the event queue its chance to run before the texts are
    // compared.
    QApplication::processEvents();
    EXPECT_EQ(form.InfoMemo->toPlainText(), lines);
    EXPECT_EQ(Rows(form.SignalListBox), (QStringList{"М1", "М3", "Ч"}));
    // A new choice reads the table as it is now.
    form.RouteListBox->setCurrentRow(1);
    form.RouteListBox->setCurrentRow(0);
    EXPECT_TRUE(form.InfoMemo->toPlainText().contains(QStringLiteral("Набор: Ч Н9")));
}

TEST(RouteTableWindow, ClosingFreesTheWindowAndClearsItsReference)
{
    refstation::TReferenceGame station;
    // Made with new because the window deletes itself on closing; on the stack it would be
    // destroyed twice.
    auto* window = new TRouteTableForm(station.Panel());
    RouteTableForm = window;
    window->show();
    window->CloseButton->click();
    // No event loop runs here, so the delayed deletion is carried out by hand before the pointer
    // is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(RouteTableForm.isNull());
}

}  // namespace
