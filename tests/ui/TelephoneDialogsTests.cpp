/*
 * Takes the order dialogs from the selector's list to the game's task list. Choose picks a
 * subscriber, Open brings up the dialog for a row of that subscriber's orders, and OK speaks the
 * order in the chat and adds a task with the kind, the subscriber and the data. Choose has to come
 * before Open, as the row counts in the chosen subscriber's list. A dialog carries its kind and
 * subscriber in Tag, so its order does not follow a later choice. A paused game or an empty list
 * gives a beep instead of a task.
 */
#include <gtest/gtest.h>

#include <string>

#include <QCheckBox>
#include <QLabel>

#include "TelephoneTestSupport.h"
#include "model/EC.h"
#include "model/PultUnit.h"
#include "ui/BarrierUnit.h"
#include "ui/CrossingDialogUnit.h"
#include "ui/ReverseAutoblockUnit.h"
#include "ui/SimpleDialogUnit.h"

namespace {

using OrderDialogWindows = test::DemoSelector;

// The leading space belongs to the text: it is appended directly to a stage name or to a track in
// brackets.
const std::string Aux = " с помощью вспомогательного режима";
const std::string StageKB = "Перегон Каменный Брод — Ловчий Бор";
const std::string StageSK = "Перегон Студёная — Каменный Брод";

// The text of the last chat line.
std::string LastLine(const std::string& chat)
{
    // The chat ends with a line break, which must not count as one more, empty line, or back()
    // would miss the words just spoken. An empty chat gives an empty string.
    const TStringList lines = hv::SplitStringListText(chat);
    return lines.empty() ? std::string() : lines.back();
}

TEST_F(OrderDialogWindows, EachClassSpeaksItsWordsAndGivesItsData)
{
    // Kind 2 on a one-track automatic block: subscriber 1's stage made one, and its first order kind 2.
    G().Pult().GetEC(4)->ECType = etAutoblock;
    // Both changes have to be made before the loop chooses subscriber 1, whose list and dialog are
    // built from them.
    G().Telephone().GetAbonent(1)->SetTask(0, 2);
    // Text is the prompt shown in the dialog, Words the line spoken in the chat after OK, and Data
    // the strings stored with the task.
    struct TCase {
        int Abonent, Row;
        TDialogClass Class;
        std::string Text;
        int Choice;       // -1: the first entry stays selected
        bool Auxiliary;
        TStringList Data;
        std::string Words;
    };
    // Each case uses another subscriber, because an order makes its subscriber busy. Barrier data
    // names the section, not the row: entry 1 of subscriber 6 gives "11", the first entry of
    // subscriber 7 gives "23". In the autoblock data the third string is the chosen entry and the
    // fourth the auxiliary mode, so {"1", "3", "1", "1"} is entry 1 with the mode on. A stage with
    // one track is spoken without a track in brackets.
    const TCase cases[] = {
        {6, 0, TDialogClass::Barrier, "Оператор ПТОВ, установите централизованное ограждение указанного пути.", 1,
         false, {"11"}, "Оператор ПТОВ, оградите путь 4П."},
        {7, 1, TDialogClass::Barrier, "Оператор ПТОВ, снимите централизованное ограждение с указанного пути.", -1,
         false, {"23"}, "Оператор ПТОВ, снимите ограждение с пути 7П."},
        {2, 0, TDialogClass::ReverseAutoblock,
         "ДСП станции Ловчий Бор, смените направление автоблокировки на выбранном пути перегона " + StageKB + ".", 1,
         true, {"1", "3", "1", "1"},
         "ДСП станции Ловчий Бор, разверните автоблокировку на перегоне " + StageKB + " (II путь)" + Aux + "."},
        {1, 0, TDialogClass::ReverseAutoblock,
         "ДСП станции Студёная, смените направление автоблокировки на выбранном пути перегона " + StageSK + ".", -1,
         true, {"2", "4", "0", "1"}, "ДСП станции Студёная, разверните автоблокировку на перегоне " + StageSK + Aux + "."},
        {3, 2, TDialogClass::SimpleDialog,
         "Электромеханик СЦБ, пополните запас топлива в баке ДГА (резервной электростанции).", -1, false, {},
         "Электромеханик СЦБ, пополните запас топлива в баке ДГА (резервной электростанции)."},
        {5, 2, TDialogClass::CrossingDialog,
         "Дежурный по переезду Заречный, закройте переезд для движения автотранспорта.", -1, false, {"0"},
         "Дежурный по переезду Заречный, прекратите пропуск автотранспорта через переезд и закройте автоматические "
         "шлагбаумы."},
    };
    for (const TCase& c : cases) {
        Choose(c.Abonent);
        // The kind is read from the subscriber's own list and used as the index into TaskCatalog,
        // which supplies the expected caption.
        const int kind = G().Telephone().GetAbonent(c.Abonent)->GetTask(c.Row);
        const TDialogIdentifier& entry = TaskCatalog[static_cast<size_t>(kind)];
        TOrderDialog* dialog = nullptr;
        // Open takes the dialog class as a template argument, so the class stored in the case has
        // to be turned into a type here.
        switch (c.Class) {
        case TDialogClass::SimpleDialog: dialog = Open<TSimpleDialogForm>(c.Row); break;
        case TDialogClass::Barrier: dialog = Open<TBarrierForm>(c.Row); break;
        case TDialogClass::ReverseAutoblock: dialog = Open<TReverseAutoblockForm>(c.Row); break;
        case TDialogClass::CrossingDialog: dialog = Open<TCrossingDialogForm>(c.Row); break;
        }
        ASSERT_NE(dialog, nullptr) << c.Abonent;
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(entry.DialogCaption)) << c.Abonent;
        EXPECT_EQ(dialog->StaticText1->text().toStdString(), c.Text) << c.Abonent;
        // Tag packs the kind and the subscriber into one value; TaskKindOf takes the kind out
        // again.
        EXPECT_EQ(dialog->Tag, MakeTaskIdent(static_cast<uint16_t>(kind), static_cast<uint16_t>(c.Abonent)));
        EXPECT_EQ(dialog->testAttribute(Qt::WA_DeleteOnClose), true);
        // The crossing dialog is the one class here that does not stay on top of other windows.
        EXPECT_EQ(bool(dialog->windowFlags() & Qt::WindowStaysOnTopHint), c.Class != TDialogClass::CrossingDialog);
        // qobject_cast gives null for another class, so the list steps run just for the dialogs
        // that have such a list.
        if (auto* barrier = qobject_cast<TBarrierForm*>(dialog)) {
            EXPECT_EQ(barrier->SectionListBox->currentRow(), 0);
            if (c.Choice >= 0)
                barrier->SectionListBox->setCurrentRow(c.Choice);
        }
        if (auto* stage = qobject_cast<TReverseAutoblockForm*>(dialog)) {
            EXPECT_EQ(stage->TrackListBox->currentRow(), 0);
            // isHidden() tells whether the box itself was hidden, whatever the state of the window
            // around it.
            EXPECT_FALSE(stage->AuxiliaryModeCheckBox->isHidden());
            if (c.Choice >= 0)
                stage->TrackListBox->setCurrentRow(c.Choice);
            stage->AuxiliaryModeCheckBox->setChecked(c.Auxiliary);
        }
        QPointer<TOrderDialog> watch(dialog);
        // Counted before OK, this number is also the index of the task that OK appends. Tasks of
        // earlier cases stay in the list, since the game is not played on.
        const int tasks = G().Tasks().GetTaskCount();
        dialog->OkButton->click();
        Flush();
        EXPECT_TRUE(watch.isNull()) << "the dialog frees itself, " << c.Abonent;
        EXPECT_EQ(LastLine(Chat()), c.Words) << c.Abonent;
        ASSERT_EQ(G().Tasks().GetTaskCount(), tasks + 1) << c.Abonent;
        const TTask& task = *G().Tasks().GetTask(tasks);
        EXPECT_EQ(task.ID, kind);
        EXPECT_EQ(task.AbonentIndex, c.Abonent);
        EXPECT_EQ(task.Data, c.Data) << c.Abonent;
    }
    EXPECT_EQ(Boxes.Beeps(), 0);
}

TEST_F(OrderDialogWindows, NoAuxiliaryModeOffOfAnAutomaticBlock)
{
    // EC 4 keeps its own type here, so row 2 opens the same dialog class without the auxiliary
    // mode.
    Choose(1);
    TReverseAutoblockForm* dialog = Open<TReverseAutoblockForm>(2);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->AuxiliaryModeCheckBox->isHidden());
    EXPECT_FALSE(dialog->AuxiliaryModeCheckBox->isChecked());
    dialog->OkButton->click();
    ASSERT_EQ(G().Tasks().GetTaskCount(), 1);
    // The stage and track strings match those of subscriber 1's order with the mode on; the last
    // one is "0" instead of "1".
    EXPECT_EQ(G().Tasks().GetTask(0)->Data, (TStringList{"2", "4", "0", "0"}));
}

TEST_F(OrderDialogWindows, ADialogLeftOpenOrdersForItsOwnSubscriber)
{
    Choose(6);
    TBarrierForm* dialog = Open<TBarrierForm>(0);
    ASSERT_NE(dialog, nullptr);
    // Entry 3 is not the default, so a dialog refilled for subscriber 7 would lose it and give
    // other data than "13".
    dialog->SectionListBox->setCurrentRow(3);

    // Another subscriber is chosen and the same class asked for: the open dialog comes forward,
    // unchanged.
    Choose(7);
    EXPECT_EQ(Open<TBarrierForm>(1), dialog);
    EXPECT_EQ(OpenCount<TBarrierForm>(), 1);
    EXPECT_EQ(dialog->SectionListBox->count(), 4);
    EXPECT_EQ(dialog->windowTitle(), "Ограждение пути");

    dialog->OkButton->click();
    ASSERT_EQ(G().Tasks().GetTaskCount(), 1);
    EXPECT_EQ(G().Tasks().GetTask(0)->ID, 0);
    EXPECT_EQ(G().Tasks().GetTask(0)->AbonentIndex, 6);
    EXPECT_EQ(G().Tasks().GetTask(0)->Data, TStringList{"13"});
    EXPECT_EQ(LastLine(Chat()), "Оператор ПТОВ, оградите путь 6П.");
    // The busy subscriber is the one the dialog was opened for, not the one selected when OK was
    // pressed.
    EXPECT_FALSE(Form().AbonentButton(6)->isEnabled());
    EXPECT_TRUE(Form().AbonentButton(7)->isEnabled());
}

TEST_F(OrderDialogWindows, OkWhilePausedBeepsAndGivesNothing)
{
    Choose(3);
    TSimpleDialogForm* simple = Open<TSimpleDialogForm>(0);
    Choose(5);
    TCrossingDialogForm* crossing = Open<TCrossingDialogForm>(0);
    ASSERT_NE(simple, nullptr);
    ASSERT_NE(crossing, nullptr);
    // The pause starts after both dialogs are open, so it is OK that meets it.
    Running = false;
    QPointer<TOrderDialog> first(simple), second(crossing);
    simple->OkButton->click();
    crossing->OkButton->click();
    Flush();
    // One beep comes from each dialog. Both still close and free themselves, and subscriber 3
    // stays free because no order was given.
    EXPECT_EQ(Boxes.Beeps(), 2);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(Chat(), "");
    EXPECT_EQ(G().Tasks().GetTaskCount(), 0);
    EXPECT_TRUE(Form().AbonentButton(3)->isEnabled());
}

TEST_F(OrderDialogWindows, AnEmptyListBeepsAndGivesNothing)
{
    // The sections have to go before the dialog opens, as that is when its list is filled. The
    // dialog still opens, but OK finds no entry to order for.
    G().GetServicePoint(1)->SetSectionCount(0);
    Choose(7);
    TBarrierForm* dialog = Open<TBarrierForm>(0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->SectionListBox->count(), 0);
    QPointer<TBarrierForm> watch(dialog);
    dialog->OkButton->click();
    Flush();
    EXPECT_EQ(Boxes.Beeps(), 1);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(Chat(), "");
    EXPECT_EQ(G().Tasks().GetTaskCount(), 0);
}

TEST_F(OrderDialogWindows, AClosedDialogWaitingToBeFreedIsNotBroughtForward)
{
    Choose(5);
    TCrossingDialogForm* first = Open<TCrossingDialogForm>(0);
    ASSERT_NE(first, nullptr);
    // While paused, OK closes the dialog without an order. Otherwise subscriber 5 would be busy,
    // and the next double-click would beep instead of opening a dialog.
    Running = false;
    first->OkButton->click();   // closed with the beep; freed when the event loop next runs
    // No Flush stands between OK and this double-click: the closed dialog still exists as a child
    // of Owner, and a search by class alone would find it and bring it forward.
    Form().ActionListBox->setCurrentRow(2);
    Form().ActionListBoxDblClick();
    Flush();
    // The search comes after Flush, when the first dialog is gone; findChild could otherwise
    // return that one.
    TCrossingDialogForm* second = Owner->findChild<TCrossingDialogForm*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(second, nullptr);
    // Subscriber 5's orders start at kind 13, so row 2 is kind 15. The first dialog, from row 0,
    // would have had 13.
    EXPECT_EQ(TaskKindOf(second->Tag), 15);
}

TEST_F(OrderDialogWindows, ADoubleClickWithoutSubscriberOrEntryDoesNothing)
{
    Form().ActionListBoxDblClick();
    Choose(5);
    // Row -1 leaves the list without a current entry, though the subscriber is chosen.
    Form().ActionListBox->setCurrentRow(-1);
    Form().ActionListBoxDblClick();
    // Counting by the base class covers the order dialogs of each kind. Unlike a busy subscriber,
    // a missing choice does not even beep.
    EXPECT_EQ(OpenCount<TOrderDialog>(), 0);
    EXPECT_EQ(Boxes.Beeps(), 0);
}

TEST_F(OrderDialogWindows, OkGivesTheOrderEvenWhenTheSubscriberBecameBusy)
{
    Choose(5);
    TCrossingDialogForm* first = Open<TCrossingDialogForm>(0);
    ASSERT_NE(first, nullptr);
    first->OkButton->click();
    Flush();
    // A second crossing dialog, opened while the subscriber was free, meets him busy.
    G().Telephone().GetAbonent(5)->ExcludeFlags(abBusy);
    TCrossingDialogForm* second = Open<TCrossingDialogForm>(2);
    ASSERT_NE(second, nullptr);
    G().Telephone().GetAbonent(5)->IncludeFlags(abBusy);
    second->OkButton->click();
    EXPECT_EQ(G().Tasks().GetTaskCount(), 2);
    EXPECT_EQ(G().Tasks().GetTask(1)->ID, 15);
    EXPECT_EQ(Boxes.Beeps(), 0);
}

}  // namespace
