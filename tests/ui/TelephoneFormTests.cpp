/*
 * Exercises the selector window: its subscriber buttons, order list, chat, options and its place
 * as the game's telephone. Pressing a button selects a subscriber and lists the orders, a
 * double-click opens a dialog, and the order disables the button until the task ends. Messages go
 * into the chat as a header and a text, and the same text is what is saved and exported. Options
 * and saved chat are set in the game before the first Form() call, so the window starts from them;
 * later changes to the options need ShowOptions to reach the check boxes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>

#include "TelephoneTestSupport.h"
#include "simulation/SelectorTexts.h"
#include "ui/BarrierUnit.h"
#include "ui/CrossingDialogUnit.h"

namespace {

using SelectorWindow = test::DemoSelector;

// The colours of the chat's text from paragraph `first` on, one per paragraph that holds text.
std::vector<QColor> ParagraphColors(const QTextEdit& chat, int first)
{
    // A paragraph in one format is a single fragment and gives one colour. The empty paragraph
    // after the closing line break has no fragment and adds nothing, and a `first` past the end
    // gives an empty result.
    std::vector<QColor> colors;
    for (QTextBlock block = chat.document()->findBlockByNumber(first); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            colors.push_back(fragment.fragment().charFormat().foreground().color());
    return colors;
}

TEST_F(SelectorWindow, ButtonsStandInRowsOfTenAndFollowTheirSubscribers)
{
    // Columns are 88 pixels apart and rows 40. Button 37 is column 7 of row 3: 7 * 88 = 616 and 3
    // * 40 = 120. Button 9 ends the first row at 792, and button 40 starts the fifth at y = 160.
    const QPushButton* button37 = Form().AbonentButton(37);
    EXPECT_EQ(button37->geometry(), QRect(616, 120, 75, 25));
    EXPECT_EQ(Form().AbonentButton(9)->geometry().topLeft(), QPoint(792, 0));
    EXPECT_EQ(Form().AbonentButton(40)->geometry().topLeft(), QPoint(0, 160));

    struct TCase {
        int Index;
        QString Caption, Hint;
        bool Enabled;
    };
    // Having no orders disables a button; having no worker does not, it just leaves the hint
    // empty.
    const TCase cases[] = {
        {0, "ДНЦ", "Поездной диспетчер", false},   // a worker, no orders
        {6, "ПТОВ", "Оператор ПТОВ", true},
        {8, "ДС", "", true},                       // no worker
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Form().AbonentButton(c.Index)->text(), c.Caption) << c.Index;
        EXPECT_EQ(Form().AbonentButton(c.Index)->toolTip(), c.Hint) << c.Index;
        EXPECT_EQ(Form().AbonentButton(c.Index)->isEnabled(), c.Enabled) << c.Index;
    }

    // A button without a worker does nothing when pressed.
    Choose(8);
    EXPECT_EQ(G().Telephone().SelectedAbonent, -1);
    EXPECT_EQ(Form().ActionListBox->count(), 0);
    EXPECT_TRUE(Form().SelectedAbonentLabel->text().isEmpty());
}

// The buttons keep the standard size; a caption is never cut at the button's edges (the demo's
// "Линейный пункт" and "ДСП Студёная" are wider than the platform's usual font allows).
TEST_F(SelectorWindow, EveryCaptionFitsItsButton)
{
    for (int i = 0; i < TTelephone::AbonentCount; ++i) {
        const QPushButton* button = Form().AbonentButton(i);
        QStyleOptionButton option;
        // The style works out the room left for the text from the button's state and caption, so
        // both have to be in the option before it is asked.
        option.initFrom(button);
        option.text = button->text();
        const QRect inside = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // The caption is measured in the button's own font. As the size is fixed at 75 by 25, a
        // long caption can fit through a smaller font but not through a wider button.
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), inside.width())
            << i << " " << button->text().toStdString();
        EXPECT_EQ(button->size(), QSize(75, 25)) << i;
    }
}

// The window keeps its size whoever is called: a long post and name wrap in the label instead of
// widening the window under the trainee's pointer.
TEST_F(SelectorWindow, ChoosingASubscriberKeepsTheWindowsSize)
{
    Form().show();
    // The first layout has to settle before the size is taken, otherwise a later difference could
    // come from showing the window.
    QApplication::processEvents();
    const QSize before = Form().size();
    for (int abonent : {3, 6, 5, 1}) {
        Choose(abonent);
        // A label that wanted more room would resize the window when events are handled, so they
        // run before the sizes are compared.
        QApplication::processEvents();
        EXPECT_EQ(Form().size(), before) << abonent << " " << Form().SelectedAbonentLabel->text().toStdString();
        // With word wrap the measured width exceeds the label's when a single word is too long to
        // fit, which the window's size alone would not show.
        EXPECT_LE(Form().SelectedAbonentLabel->fontMetrics()
                      .boundingRect(Form().SelectedAbonentLabel->contentsRect(), Qt::TextWordWrap,
                                    Form().SelectedAbonentLabel->text())
                      .width(),
                  Form().SelectedAbonentLabel->contentsRect().width())
            << abonent;
    }
}

TEST_F(SelectorWindow, ChoosingASubscriberListsItsOrdersWithTheirHints)
{
    Choose(5);
    EXPECT_EQ(G().Telephone().SelectedAbonent, 5);
    EXPECT_EQ(Form().SelectedAbonentLabel->text(), "Вызываем: Дежурный по переезду Тарасов Г.А.");
    ASSERT_EQ(Form().ActionListBox->count(), 4);
    for (int row = 0; row < 4; ++row) {
        // Subscriber 5's orders are consecutive kinds, so rows 0 to 3 are kinds 13 to 16 of the
        // catalogue.
        const TDialogIdentifier& kind = TaskCatalog[static_cast<size_t>(13 + row)];
        EXPECT_EQ(Form().ActionListBox->item(row)->text(), QString::fromUtf8(kind.ActionText));
        EXPECT_EQ(Form().ActionListBox->item(row)->toolTip(), QString::fromUtf8(kind.HintText));
    }
    // A hint of two lines breaks where the catalogue's does.
    Choose(6);
    ASSERT_EQ(Form().ActionListBox->count(), 2);
    EXPECT_EQ(Form().ActionListBox->item(0)->toolTip(),
              "Установите централизованное ограждение на путь\nдля технического обслуживания подвижного состава.");
}

TEST_F(SelectorWindow, AButtonIsDisabledFromTheOrderUntilItsTaskEnds)
{
    Choose(6);
    TBarrierForm* dialog = Open<TBarrierForm>(1);   // take the barrier off a track that has none
    ASSERT_NE(dialog, nullptr);
    dialog->OkButton->click();
    Flush();
    EXPECT_FALSE(Form().AbonentButton(6)->isEnabled());
    EXPECT_TRUE(Form().AbonentButton(7)->isEnabled());

    // Busy: the beep and no dialog.
    EXPECT_EQ(Open<TBarrierForm>(1), nullptr);
    EXPECT_EQ(Boxes.Beeps(), 1);

    // The game runs on until the task is done, which removes it from the list and enables the
    // button.
    Play(7);
    EXPECT_TRUE(Form().AbonentButton(6)->isEnabled());
    EXPECT_EQ(G().Tasks().GetTaskCount(), 0);
    // The search starts after the time in the header, as the moment of the answer depends on how
    // long the task took.
    EXPECT_NE(Chat().find("Оператор ПТОВ Мельникова С.Ю.\r\nПуть 3П не был ограждён!\r\n"), std::string::npos);
}

TEST_F(SelectorWindow, AChatLineIsAHeaderAndTheTextInTheSpeakersColour)
{
    // 8 * 3600 + 5 * 60 + 9 is 29109 seconds, divided by the 86400 of a day. The fraction is not
    // exact in binary, yet the header has to show 08:05:09 and not a second less.
    G().CurrentDateTime = std::floor(G().CurrentDateTime) + (8 * 3600 + 5 * 60 + 9) / 86400.0;
    Form().AddMessage(2, "Понятно.");
    // One message plays exactly one sound.
    EXPECT_EQ(Sound.Played, std::vector<int>{5});
    EXPECT_EQ(Chat(), "08:05:09 ДСП ст. Студёная Демидова О.С.\r\nПонятно.\r\n");
    // The widget separates paragraphs with \n, while the chat text handed to the game uses \r\n.
    EXPECT_EQ(Form().ChatRichEdit->toPlainText(), "08:05:09 ДСП ст. Студёная Демидова О.С.\nПонятно.\n");
    const QColor colour = hv::ui::ToQColor(G().GetWorker(2)->TextColor);
    // Two paragraphs hold text, the header and the message, hence the colour twice.
    EXPECT_EQ(ParagraphColors(*Form().ChatRichEdit, 0), (std::vector<QColor>{colour, colour}));

    // The next speaker's lines take his own colour; the earlier ones keep theirs.
    Form().AddMessage(0, "Принято.");
    const QColor officer = hv::ui::ToQColor(G().GetWorker(0)->TextColor);
    EXPECT_EQ(ParagraphColors(*Form().ChatRichEdit, 0), (std::vector<QColor>{colour, colour, officer, officer}));
}

TEST_F(SelectorWindow, TheSavedChatGoesOnAndIsWhatTheGameSaves)
{
    // The old text lacks its last line break, so one has to be put in before the next header, or
    // the two would run together in one line.
    G().Telephone().ChatText = "07:00:00 Кто-то\r\nСтарая строка";   // saved without a closing break
    Form().AddMessage(3, "Новая.");
    const std::string expected = "07:00:00 Кто-то\r\nСтарая строка\r\n" +
                                 G().GetTimeText() + " Электромеханик СЦБ Шубин А.О.\r\nНовая.\r\n";
    EXPECT_EQ(Chat(), expected);
    QString shown = QString::fromStdString(expected);
    EXPECT_EQ(Form().ChatRichEdit->toPlainText(), shown.replace("\r\n", "\n"));

    // What the game saves is the chat on screen.
    const std::string saved = gametest::SaveGameText(G());
    EXPECT_EQ(gametest::LoadGameText(saved)->Telephone().ChatText, expected);
}

TEST_F(SelectorWindow, ClearEmptiesTheChatAndExportFollowsIt)
{
    EXPECT_FALSE(Form().ExportButton->isEnabled());
    Form().AddMessage(1, "Да.");
    EXPECT_TRUE(Form().ExportButton->isEnabled());
    Form().ClearButton->click();
    EXPECT_EQ(Chat(), "");
    EXPECT_TRUE(Form().ChatRichEdit->toPlainText().isEmpty());
    EXPECT_FALSE(Form().ExportButton->isEnabled());
    Form().AddMessage(1, "Снова.");
    // After Clear the next header starts the chat directly, with no empty line left in front.
    EXPECT_EQ(Chat(), G().GetTimeText() + " ДСП ст. Ловчий Бор Кравцов П.И.\r\nСнова.\r\n");
}

TEST_F(SelectorWindow, ExportWritesTheChatLinesInCodePage1251)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("chat.txt");
    QString askedDir;
    // Replacing the chooser keeps a file dialog from opening. The path it returns is the file
    // written, and an empty string means that the user cancelled.
    Form().ChooseExportFile = [&](QWidget*, const QString& start) {
        askedDir = start;
        return path;
    };
    G().CurrentDateTime = std::floor(G().CurrentDateTime) + 0.5;
    Form().AddMessage(0, "Ок");
    Form().ExportButton->click();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each Cyrillic letter is one byte here, where UTF-8 would take two. The lines are joined by
    // \r\n, with none after the last, so the file ends with the message although the chat on
    // screen ends with a break.
    EXPECT_EQ(file.readAll().toStdString(), "12:00:00 \xC4\xD1\xCF \xF1\xF2. \xCA\xE0\xEC\xE5\xED\xED\xFB\xE9 "
                                            "\xC1\xF0\xEE\xE4 \xD1\xEE\xEB\xEE\xE2\xFC\xB8\xE2\xE0 \xC8.\xC2.\r\n\xCE\xEA");
    file.close();
    EXPECT_TRUE(Boxes.Boxes().empty());

    // A file that cannot be written: the error box, and the chat stays as it was.
    const std::string before = Chat();
    // The directories in this path do not exist, so opening the file for writing fails.
    Form().ChooseExportFile = [&](QWidget*, const QString&) { return dir.filePath("no/such/dir/chat.txt"); };
    Form().ExportButton->click();
    ASSERT_EQ(Boxes.Boxes().size(), 1u);
    EXPECT_EQ(Boxes.Boxes()[0].Kind, hv::ui::TBoxKind::Error);
    EXPECT_EQ(Boxes.Boxes()[0].Caption, hv::ui::ProductName);
    EXPECT_EQ(Chat(), before);

    // A cancelled chooser writes nothing.
    Form().ChooseExportFile = [](QWidget*, const QString&) { return QString(); };
    Form().ExportButton->click();
    // The count is still 1 from the failed export, so cancelling raised no further box.
    EXPECT_EQ(Boxes.Boxes().size(), 1u);
}

TEST_F(SelectorWindow, TheCheckBoxesAreTheGamesOptions)
{
    G().TelephoneAutoScroll = true;
    G().TelephoneAutoClose = false;
    EXPECT_TRUE(Form().AutoScrollCheckBox->isChecked());
    EXPECT_FALSE(Form().AutoCloseCheckBox->isChecked());
    // A click turns the box over and writes the new state to the game at once.
    Form().AutoScrollCheckBox->click();
    Form().AutoCloseCheckBox->click();
    EXPECT_FALSE(G().TelephoneAutoScroll);
    EXPECT_TRUE(G().TelephoneAutoClose);

    // Changed elsewhere (the options window), the boxes show them again.
    G().TelephoneAutoScroll = true;
    G().TelephoneAutoClose = false;
    Form().ShowOptions();
    EXPECT_TRUE(Form().AutoScrollCheckBox->isChecked());
    EXPECT_FALSE(Form().AutoCloseCheckBox->isChecked());
    // Refreshing the boxes must not work like clicks, which would write to the options that are
    // being shown.
    EXPECT_TRUE(G().TelephoneAutoScroll);
}

TEST_F(SelectorWindow, OnlyAutoScrollBringsTheNewLineIntoView)
{
    for (const bool autoScroll : {false, true}) {
        // The option is changed in the game alone, without ShowOptions, so adding a message has to
        // follow the game's value and not the check box.
        G().TelephoneAutoScroll = autoScroll;
        Form().show();
        QScrollBar* bar = Form().ChatRichEdit->verticalScrollBar();
        for (int i = 0; i < 30; ++i)
            Form().AddMessage(i % 9, "Строка " + std::to_string(i));
        // The text must overflow the view: with nothing to scroll, a bar standing at 0 would prove
        // nothing.
        EXPECT_GT(bar->maximum(), 0);
        // In view: scrolled to the last line (within a line of the bottom); else where it was.
        if (autoScroll)
            EXPECT_GT(bar->value(), bar->maximum() - 20);
        else
            EXPECT_EQ(bar->value(), 0);
        // The text cursor goes to the end in both cases; bringing it into view is the part that
        // the option decides.
        EXPECT_TRUE(Form().ChatRichEdit->textCursor().atEnd()) << autoScroll;
        // The same window serves both passes, so the chat is emptied for the second one.
        Form().ClearButton->click();
    }
}

TEST_F(SelectorWindow, AutoCloseHidesTheSelectorAlsoWhenADialogOnlyComesForward)
{
    G().TelephoneAutoClose = true;
    Form().show();
    Choose(5);
    TCrossingDialogForm* dialog = Open<TCrossingDialogForm>(0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(Form().isVisible());

    // The selector has just hidden itself and is shown again, so the next check sees a fresh
    // hiding. This time the open dialog merely comes forward, and that has to hide the selector
    // too.
    Form().show();
    EXPECT_EQ(Open<TCrossingDialogForm>(2), dialog);
    EXPECT_EQ(OpenCount<TCrossingDialogForm>(), 1);
    EXPECT_FALSE(Form().isVisible());

    // Without the option the selector stays.
    Form().AutoCloseCheckBox->click();
    Form().show();
    Open<TCrossingDialogForm>(1);
    EXPECT_TRUE(Form().isVisible());
    Form().CloseButton->click();
    EXPECT_FALSE(Form().isVisible());
}

TEST_F(SelectorWindow, TheSelectorIsTheGamesTelephoneWhileItExists)
{
    EXPECT_EQ(&G().TelephoneSink(), &Form());
    EXPECT_EQ(TelephoneForm, &Form());
    // The call goes through the game's interface, as the simulation would make it, and has to
    // reach the window's button.
    G().TelephoneSink().EnableAbonentButton(3, false);
    EXPECT_FALSE(Form().AbonentButton(3)->isEnabled());
    // Deleting the window has to withdraw it from the game and clear TelephoneForm, or both would
    // keep pointing at freed memory. The game still has a sink to call afterwards, one that
    // reports by false that it has no chat text.
    delete Selector;
    EXPECT_EQ(TelephoneForm, nullptr);
    std::string chat;
    EXPECT_FALSE(G().TelephoneSink().GetChatText(chat));
}

}  // namespace
