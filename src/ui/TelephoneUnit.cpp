/*
 * Runs the selector: subscriber buttons, the orders of the chosen subscriber, and the chat. A
 * button click stores the subscriber in the game's telephone and lists its orders; a double click
 * on an order opens a dialog tagged with the order's kind and subscriber, and the dialog's Ok
 * gives the order through that tag. Chat lines arrive through the telephone sink, for which the
 * form registers at the end of its constructor and signs off in its destructor. FChat holds the
 * text itself, and the view shows a copy with other line ends.
 */
#include "TelephoneUnit.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolTip>
#include <QVBoxLayout>

#include "BarrierUnit.h"
#include "CrossingDialogUnit.h"
#include "MessageBoxes.h"
#include "ReverseAutoblockUnit.h"
#include "SimpleDialogUnit.h"
#include "board/BoardTypes.h"
#include "simulation/GameUnit.h"
#include "simulation/OrderChoices.h"
#include "simulation/SelectorTexts.h"

TTelephoneForm* TelephoneForm = nullptr;

namespace hv::ui {

// Together with FromQColor this translates between the game's colour values and Qt's.
// QColor::fromRgb ignores the alpha part, so the result is opaque.
QColor ToQColor(uint32_t color) { return QColor::fromRgb(hv::ColorToArgb(color)); }
uint32_t FromQColor(const QColor& color) { return hv::ArgbToColor(color.rgb()); }

QString OrderListStyle(bool bold)
{
    // The %1 takes the optional weight rule and becomes empty for normal type.
    return QStringLiteral("QListWidget { background-color: black; color: rgb(159, 255, 127); %1 }")
        .arg(bold ? QStringLiteral("font-weight: bold;") : QString());
}

void FillOrderList(QListWidget& list, const TStringList& entries)
{
    // The item adds itself to the list, which then owns it. The entries are appended, so a list
    // that is filled again must be cleared first. The hint fixes the row height at 18 pixels and
    // asks for no width.
    for (const std::string& entry : entries)
        (new QListWidgetItem(QString::fromStdString(entry), &list))->setSizeHint(QSize(0, 18));
    // The first entry is preselected so that Ok has a choice at once; an empty list keeps the
    // current row -1.
    if (list.count() > 0)
        list.setCurrentRow(0);
}

}  // namespace hv::ui

namespace {

constexpr int ButtonWidth = 75;    // the platform's standard button
constexpr int ButtonHeight = 25;
constexpr int ChatLineSound = 5;

// Chat text keeps CR LF as it is saved; the view's paragraphs break at LF.
QString ViewText(const std::string& chat)
{
    QString text = QString::fromStdString(chat);
    // The pairs must go first: "a\r\nb" becomes "a\nb", while replacing the single CR first would
    // give "a\n\nb" and an empty paragraph.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString DefaultExportChooser(QWidget* parent, const QString& startDir)
{
    QFileDialog chooser(parent, QStringLiteral("Запись переговоров"), startDir, QStringLiteral("Файлы txt (*.txt)"));
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::AnyFile);
    // A name typed without a suffix gets this one, so "talk" becomes "talk.txt".
    chooser.setDefaultSuffix(QStringLiteral("txt"));
    // A cancelled choice is reported as an empty name, which ExportButtonClick takes as nothing to
    // do.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return {};
    return chooser.selectedFiles().first();
}

// The subscriber buttons keep the standard size; a caption wider than the platform's font allows
// is drawn smaller until it fits (down to a size that still reads), never cut at the edges.
void FitCaption(QPushButton& button)
{
    constexpr int SmallestPixelSize = 7;
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    // The room is what the current style leaves inside the button's frame, so the geometry must be
    // set before this is called.
    const int room = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).width();
    QFont font = button.font();
    // QFontInfo gives a pixel size even for a font set in points, where QFont::pixelSize would
    // return -1. The size drops by one until the caption fits or 7 is reached: starting at 12, a
    // caption that first fits at 10 ends at 10. A font of 7 or smaller is left as it is.
    for (int size = QFontInfo(font).pixelSize();
         QFontMetrics(font).horizontalAdvance(button.text()) > room && size > SmallestPixelSize;) {
        font.setPixelSize(--size);
    }
    button.setFont(font);
}

// The hints of the order list follow the mouse at once, and vanish off the entries.
class THintFilter : public QObject {
public:
    // The list is the filter's parent and frees it.
    THintFilter(QListWidget* list, std::function<void(int)> show) : QObject(list), List(list), Show(std::move(show)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sits on the viewport, so the position is already in the coordinates indexAt
        // expects. Off the entries the index is invalid and its row is -1, which tells Show to
        // hide the hint.
        if (event->type() == QEvent::MouseMove)
            Show(List->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row());
        // The event is passed on, so the list still handles the movement itself.
        return QObject::eventFilter(watched, event);
    }

private:
    QListWidget* List;
    std::function<void(int)> Show;
};

// The first open order dialog of that class among the owner's windows. One that was closed and
// waits to be freed is no longer open.
template <class T>
T* FindOwned(const QWidget* owner)
{
    if (!owner)
        return nullptr;
    // The search goes by class, so a dialog opened for another subscriber or kind is found as well
    // when it shares the class. A dialog closed with WA_DeleteOnClose remains a child until its
    // deferred deletion, hence the test for visibility.
    for (QObject* child : owner->children())
        if (T* found = qobject_cast<T*>(child); found && found->isVisible())
            return found;
    return nullptr;
}

}  // namespace

// --- order dialogs ---

TOrderDialog::TOrderDialog(TTelephoneForm& selector, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      Selector(&selector)
{
}

QLabel* TOrderDialog::MakeStaticText(int width, int height)
{
    StaticText1 = new QLabel(this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    // The designed size; taller when the platform's font needs more lines than it holds.
    StaticText1->setFixedWidth(width);
    // The height is only a minimum because wrapped text at the fixed width may need more lines in
    // some fonts.
    StaticText1->setMinimumHeight(height);
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText1->setWordWrap(true);
    StaticText1->setFrameShape(QFrame::StyledPanel);
    return StaticText1;
}

QPushButton* TOrderDialog::MakeOkButton()
{
    OkButton = new QPushButton(QStringLiteral("Ок"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    // The handler is looked up at the click, not here, so it may be set after the button is made.
    // Until then a click does nothing.
    connect(OkButton, &QPushButton::clicked, this, [this]() {
        if (OkHandler)
            OkHandler();
    });
    return OkButton;
}

const TAbonent* TOrderDialog::TagAbonent() const
{
    // The subscriber is looked up anew from the tag. The selector sets the tag after construction,
    // so constructors must use their own arguments instead.
    return Selector ? Selector->Game().Telephone().GetAbonent(TaskAbonentOf(Tag)) : nullptr;
}

void TOrderDialog::OrderChoice(int choice, bool auxiliary)
{
    const TAbonent* abonent = TagAbonent();
    std::optional<TStringList> data;
    // The data stays absent when the selector is gone, the simulation is not running, the
    // subscriber is unknown, or OrderData finds no order for the choice. Each of these cases ends
    // in the beep below.
    if (Selector && Selector->IsRunning() && abonent)
        data = OrderData(Selector->Game(), TaskKindOf(Tag), *abonent, choice, auxiliary);
    // Data is present only if the selector was found above, so it can be used here without another
    // test.
    if (data)
        GiveOrder(Selector->Game(), Tag, *data);
    else
        hv::ui::Beep();
    // The dialog closes after a refused choice too; the order has to be opened again.
    close();
}

void TOrderDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The position is worked out after the base class has handled the event, and again at each
    // showing, so a moved dialog that is hidden and shown returns to the centre.
    if (const QScreen* screen = this->screen())
        move(screen->geometry().center() - rect().center());
}

// --- selector ---

TTelephoneForm::TTelephoneForm(TGame& game, QWidget* owner, TRunningQuery running, QString startDir)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      ChooseExportFile(DefaultExportChooser),
      FGame(game),
      FOwner(owner),
      FRunning(std::move(running)),
      FStartDir(std::move(startDir)),
      FChat(game, game.Telephone().ChatText)
{
    TelephoneForm = this;
    setWindowTitle(QStringLiteral("Селектор"));

    auto* buttons = new QWidget(this);
    // Ten columns at a step of 88 and five rows at a step of 40: the last button would start at
    // 792, 160 and end at 867, 185.
    buttons->setFixedSize(9 * 88 + ButtonWidth, 4 * 40 + ButtonHeight);
    for (int i = 0; i < TTelephone::AbonentCount; ++i) {
        const TAbonentButton look = ::AbonentButton(game, i);
        auto* button = new QPushButton(QString::fromStdString(look.Caption), buttons);
        button->setGeometry(look.Left, look.Top, ButtonWidth, ButtonHeight);
        FitCaption(*button);
        button->setProperty("tag", i);
        // A subscriber without an action gets neither hint nor click handler, whatever its enabled
        // state.
        if (look.HasAction) {
            button->setToolTip(QString::fromStdString(look.Hint));
            connect(button, &QPushButton::clicked, this, [this, i]() { AbonentButtonClick(i); });
        }
        button->setEnabled(look.Enabled);
        // The position in FButtons is the subscriber's index, which AbonentButton relies on.
        FButtons[static_cast<size_t>(i)] = button;
    }

    constexpr int ActionListWidth = 260;
    SelectedAbonentLabel = new QLabel(this);
    // As wide as the list below it: a long post and name wrap rather than widen the window.
    SelectedAbonentLabel->setFixedSize(ActionListWidth, 2 * SelectedAbonentLabel->fontMetrics().lineSpacing());
    SelectedAbonentLabel->setWordWrap(true);
    SelectedAbonentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ActionListBox = new QListWidget(this);
    ActionListBox->setStyleSheet(hv::ui::OrderListStyle(false));
    ActionListBox->setFixedWidth(ActionListWidth);
    ActionListBox->setMouseTracking(true);
    // Without tracking, movements would be reported only while a mouse button is held, and the
    // hints would not follow the pointer.
    ActionListBox->viewport()->setMouseTracking(true);
    ActionListBox->viewport()->installEventFilter(new THintFilter(ActionListBox, [this](int row) { ShowOrderHint(row); }));
    connect(ActionListBox, &QListWidget::itemDoubleClicked, this, [this]() { ActionListBoxDblClick(); });

    ChatRichEdit = new QTextEdit(this);
    ChatRichEdit->setReadOnly(true);
    ChatRichEdit->setAcceptRichText(false);
    // The chat takes the focus by a click but is skipped by the Tab key.
    ChatRichEdit->setFocusPolicy(Qt::ClickFocus);
    ChatRichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ChatRichEdit->setStyleSheet(QStringLiteral("QTextEdit { background-color: black; color: silver; }"));
    QFont chatFont = ChatRichEdit->font();
    chatFont.setPixelSize(16);
    chatFont.setBold(true);
    ChatRichEdit->setFont(chatFont);
    ChatRichEdit->setFixedHeight(220);

    AutoScrollCheckBox = new QCheckBox(QStringLiteral("Автоматическая прокрутка списка сообщений"), this);
    AutoCloseCheckBox = new QCheckBox(QStringLiteral("Закрывать окно при выборе диалога"), this);
    ClearButton = new QPushButton(QStringLiteral("Очистить"), this);
    ExportButton = new QPushButton(QStringLiteral("Экспорт..."), this);
    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseButton->setDefault(true);

    auto* right = new QVBoxLayout;
    right->addWidget(SelectedAbonentLabel);
    right->addWidget(ActionListBox, 1);
    auto* checks = new QVBoxLayout;
    checks->addWidget(AutoScrollCheckBox);
    checks->addWidget(AutoCloseCheckBox);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(checks);
    bottom->addStretch(1);
    bottom->addWidget(ClearButton);
    bottom->addWidget(ExportButton);
    bottom->addWidget(CloseButton);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->addWidget(buttons, 0, 0, Qt::AlignTop);
    grid->addLayout(right, 0, 1);
    grid->addWidget(ChatRichEdit, 1, 0, 1, 2);
    grid->addLayout(bottom, 2, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(ChatRichEdit, &QTextEdit::textChanged, this,
            [this]() { ExportButton->setEnabled(!ChatRichEdit->document()->isEmpty()); });
    connect(ClearButton, &QPushButton::clicked, this, [this]() { ClearButtonClick(); });
    connect(ExportButton, &QPushButton::clicked, this, [this]() { ExportButtonClick(); });
    // Closing merely hides the selector: it stays registered as the sink, so chat lines keep
    // arriving and the view is up to date when it is shown again.
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::hide);
    // The boxes are set before their toggled signals are connected, so loading the options does
    // not write them back.
    ShowOptions();
    connect(AutoScrollCheckBox, &QCheckBox::toggled, this, [this](bool on) { FGame.TelephoneAutoScroll = on; });
    connect(AutoCloseCheckBox, &QCheckBox::toggled, this, [this](bool on) { FGame.TelephoneAutoClose = on; });

    // Lines from before the form was made appear in the default silver; speakers' colours are
    // given only to lines added through AddMessage.
    ChatRichEdit->setPlainText(ViewText(FChat.ChatText()));
    // The first state is set directly, so an empty chat starts with export disabled even if
    // setting the text signalled no change.
    ExportButton->setEnabled(!ChatRichEdit->document()->isEmpty());

    // On the bottom edge of the screen when it fits.
    adjustSize();
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // QRect::bottom is one less than the edge, hence the + 1: on a screen of 1080 lines a
        // frame 500 high goes to 1079 + 1 - 500 = 580. A window too high for the screen keeps its
        // default place.
        if (height() < area.height())
            move(area.left(), area.bottom() + 1 - frameGeometry().height());
    }
    // Registered last, because the sink's calls use the buttons and the chat view made above.
    game.SetTelephoneSink(this);
}

TTelephoneForm::~TTelephoneForm()
{
    // A form made later may have taken over the global pointer, and it must not be reset then.
    if (TelephoneForm == this)
        TelephoneForm = nullptr;
    // The simulation may have been closed before its windows: only a game still open is told.
    TGame* game = OpenGame();
    // FGame is only compared by address here, since the game behind it may be gone. The second
    // test leaves alone a sink that has since been replaced.
    if (game == &FGame && &game->TelephoneSink() == this)
        game->SetTelephoneSink(nullptr);
}

QPushButton* TTelephoneForm::AbonentButton(int index) const
{
    // An index outside the range gives null, which EnableAbonentButton turns into no action.
    return index >= 0 && index < TTelephone::AbonentCount ? FButtons[static_cast<size_t>(index)] : nullptr;
}

void TTelephoneForm::AddMessage(int worker, const std::string& text)
{
    FGame.Sound().Play(ChatLineSound);
    // The old length marks where the new line begins. FChat composes the line, and everything
    // after this mark is copied to the view, so both show the same text: from a length of 120,
    // substr(120) is the addition.
    const size_t before = FChat.ChatText().size();
    FChat.AddMessage(worker, text);
    // A separate cursor does the writing, so the caret and selection in the view do not decide
    // where the line goes.
    QTextCursor end(ChatRichEdit->document());
    end.movePosition(QTextCursor::End);
    // An unknown speaker leaves the format empty, and the line takes the colour of the style
    // sheet.
    QTextCharFormat format;
    const TWorker* speaker = FGame.GetWorker(worker);
    if (speaker)
        format.setForeground(hv::ui::ToQColor(speaker->TextColor));
    end.insertText(ViewText(FChat.ChatText().substr(before)), format);
    // The caret goes to the end either way; only the option brings it into view.
    QScrollBar* bar = ChatRichEdit->verticalScrollBar();
    // Moving the caret can scroll the view, so the position is saved first and restored when
    // automatic scrolling is off. A reader looking at older lines is then not carried to the end.
    const int kept = bar->value();
    ChatRichEdit->moveCursor(QTextCursor::End);
    if (FGame.TelephoneAutoScroll)
        ChatRichEdit->ensureCursorVisible();
    else
        bar->setValue(kept);
}

void TTelephoneForm::EnableAbonentButton(int abonent, bool enabled)
{
    if (QPushButton* button = AbonentButton(abonent))
        button->setEnabled(enabled);
}

bool TTelephoneForm::GetChatText(std::string& text) const
{
    // This is the stored text with CR LF, not the view's copy with LF alone.
    text = FChat.ChatText();
    return true;
}

void TTelephoneForm::AbonentButtonClick(int index)
{
    QToolTip::hideText();
    ActionListBox->clear();
    // The choice is kept in the game's telephone rather than in the form; ActionListBoxDblClick
    // reads it from there.
    FGame.Telephone().SelectedAbonent = index;
    const TAbonent* abonent = FGame.Telephone().GetAbonent(index);
    if (!abonent)
        return;
    const TStringList orders = AbonentOrders(*abonent);
    for (size_t i = 0; i < orders.size(); ++i) {
        // Orders are added in the order of the subscriber's tasks, because the double click uses
        // the row as the task index.
        auto* item = new QListWidgetItem(QString::fromStdString(orders[i]), ActionListBox);
        item->setSizeHint(QSize(0, 18));
        // The hint is kept as the item's tool tip, where ShowOrderHint finds it. Its CR characters
        // become LF so that Qt breaks the lines.
        if (const TDialogIdentifier* kind = FindTaskKind(abonent->GetTask(static_cast<int>(i))))
            item->setToolTip(QString::fromUtf8(kind->HintText).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    }
    SelectedAbonentLabel->setText(QString::fromStdString(CallingText(FGame, *abonent)));
}

void TTelephoneForm::ShowOrderHint(int row)
{
    // Row -1, sent by the filter off the entries, yields no item and hides the hint.
    const QListWidgetItem* item = ActionListBox->item(row);
    if (!item) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(QCursor::pos(), item->toolTip(), ActionListBox);
}

void TTelephoneForm::ActionListBoxDblClick()
{
    const int index = FGame.Telephone().SelectedAbonent;
    const TAbonent* abonent = FGame.Telephone().GetAbonent(index);
    const int row = ActionListBox->currentRow();
    // The row is checked against the subscriber's present task count, not against the list, which
    // was filled at an earlier click.
    if (!abonent || row < 0 || row >= abonent->GetTaskCount())
        return;
    // A busy subscriber takes no order: the beep comes before any dialog is looked for, and the
    // selector stays open.
    if (abonent->HasAnyFlag(abBusy)) {
        hv::ui::Beep();
        return;
    }
    const int kind = abonent->GetTask(row);
    const TDialogIdentifier* entry = FindTaskKind(kind);
    if (!entry)
        return;
    // One dialog of a class is open at a time. An open one is brought to the front and keeps the
    // tag, text and choices of the order it was opened for.
    if (TOrderDialog* open = FindOrderDialog(entry->DialogClass)) {
        open->raise();
        open->activateWindow();
    } else {
        TOrderDialog* dialog = MakeOrderDialog(entry->DialogClass, kind, index);
        dialog->setWindowTitle(QString::fromUtf8(entry->DialogCaption));
        // A text set by the dialog's constructor has priority; the kind's general command text
        // fills an empty one.
        if (dialog->StaticText1 && dialog->StaticText1->text().isEmpty())
            dialog->StaticText1->setText(QString::fromUtf8(entry->CommandText));
        // Dialogs with a choice bring their own handler. The others get this one, which gives the
        // order without further data.
        if (!dialog->OkHandler)
            dialog->OkHandler = [this, dialog]() { DialogOkButtonClick(*dialog); };
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The tag packs kind and subscriber, 16 bits for each argument, and must be set before the
        // dialog can be used, since both ways of giving the order read it.
        dialog->Tag = MakeTaskIdent(static_cast<uint16_t>(kind), static_cast<uint16_t>(index));
        dialog->show();
    }
    // The option also applies when an open dialog was merely raised.
    if (FGame.TelephoneAutoClose)
        hide();
}

TOrderDialog* TTelephoneForm::FindOrderDialog(TDialogClass dialogClass) const
{
    // The cases must match those in MakeOrderDialog; a class missing here would open a second
    // dialog at each double click.
    switch (dialogClass) {
    case TDialogClass::SimpleDialog:
        return FindOwned<TSimpleDialogForm>(FOwner);
    case TDialogClass::Barrier:
        return FindOwned<TBarrierForm>(FOwner);
    case TDialogClass::ReverseAutoblock:
        return FindOwned<TReverseAutoblockForm>(FOwner);
    case TDialogClass::CrossingDialog:
        return FindOwned<TCrossingDialogForm>(FOwner);
    }
    return nullptr;
}

TOrderDialog* TTelephoneForm::MakeOrderDialog(TDialogClass dialogClass, int kind, int abonent)
{
    // The dialogs belong to the owner, not to the selector, so they stay visible when the selector
    // hides itself. FindOrderDialog searches the same owner.
    switch (dialogClass) {
    case TDialogClass::SimpleDialog:
        return new TSimpleDialogForm(*this, FOwner, kind, abonent);
    case TDialogClass::Barrier:
        return new TBarrierForm(*this, FOwner, kind, abonent);
    case TDialogClass::ReverseAutoblock:
        return new TReverseAutoblockForm(*this, FOwner, kind, abonent);
    case TDialogClass::CrossingDialog:
        return new TCrossingDialogForm(*this, FOwner, kind, abonent);
    }
    return nullptr;
}

void TTelephoneForm::DialogOkButtonClick(TOrderDialog& dialog)
{
    // The running state is asked at the click, because the simulation may have stopped while the
    // dialog was open. The dialog closes in either case.
    if (IsRunning())
        GiveOrder(FGame, dialog.Tag, {});
    else
        hv::ui::Beep();
    dialog.close();
}

void TTelephoneForm::ShowOptions()
{
    // Once the signals are connected, a changed box writes the same value back to the game.
    AutoScrollCheckBox->setChecked(FGame.TelephoneAutoScroll);
    AutoCloseCheckBox->setChecked(FGame.TelephoneAutoClose);
}

void TTelephoneForm::ClearButtonClick()
{
    // The stored chat and the view are cleared together. The view's change signal then disables
    // the export button.
    FChat.Clear();
    ChatRichEdit->clear();
}

void TTelephoneForm::ExportButtonClick()
{
    // An unset chooser counts as a cancelled choice.
    const QString name = ChooseExportFile ? ChooseExportFile(this, FStartDir) : QString();
    if (name.isEmpty())
        return;
    // The bytes come from the stored chat, not the view, and the file is opened without text mode,
    // so their line ends are written unchanged.
    const std::string bytes = ChatExportBytes(FChat.ChatText());
    QFile file(name);
    // A failed opening skips the write, and a write of fewer bytes than asked for counts as a
    // failure too; both lead to the same message.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        hv::ui::ShowError(this, QStringLiteral("Не удалось записать файл «%1»: %2").arg(name, file.errorString()));
}
