/*
 * Edits the names and chat colour of the game's workers. Choosing a row copies the worker into
 * three name fields and FDialogColor; the edits stay there until Apply hands them to
 * ApplyStaffEdit, and choosing another row discards them. The row number is the worker's index
 * throughout: the constructor, the delegate, the choice and Apply all depend on it, so the list
 * must not be sorted or filtered.
 */
#include "StaffOfficeUnit.h"

#include <QColorDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTextOption>
#include <QVBoxLayout>

#include "EntryOnDutyUnit.h"
#include "MessageBoxes.h"
#include "TelephoneUnit.h"
#include "board/VisInform.h"
#include "simulation/DutyStaff.h"
#include "simulation/GameUnit.h"

QPointer<TStaffOfficeForm> StaffOfficeForm;

namespace {

constexpr int StaffRowHeight = 18;

// A staff row in its worker's colour, also when selected, with the index, the short name and the
// post in columns at 40 and 220 pixels.
class TStaffRowDelegate : public QStyledItemDelegate {
public:
    // The delegate keeps a reference to the game and looks the worker up at each painting, so the
    // game must outlive the list.
    TStaffRowDelegate(TGame& game, QObject* parent) : QStyledItemDelegate(parent), Game(game) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, selected ? option.palette.highlight() : QBrush(Qt::black));
        // The item carries only text; the colour is read from the worker with the row's index, and
        // a row without a worker is drawn in white.
        const TWorker* worker = Game.GetWorker(index.row());
        painter->setPen(worker ? hv::ui::ToQColor(worker->TextColor) : QColor(Qt::white));
        painter->setFont(option.font);
        QTextOption text;
        // The stops are measured from the row's left edge and act on the tab characters in the
        // row's text. Without NoWrap a long row would break onto a second line that the 18 pixels
        // cannot hold.
        text.setTabArray({40.0, 220.0});
        text.setWrapMode(QTextOption::NoWrap);
        painter->drawText(QRectF(option.rect), index.data(Qt::DisplayRole).toString(), text);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Only the height is replaced; the width remains the one the base class works out for the
        // text.
        return {QStyledItemDelegate::sizeHint(option, index).width(), StaffRowHeight};
    }

private:
    TGame& Game;
};

}  // namespace

TStaffOfficeForm::TStaffOfficeForm(TGame& game, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      FGame(game)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Отдел кадров"));

    StaffListBox = new QListWidget(this);
    StaffListBox->setStyleSheet(QStringLiteral("QListWidget { background-color: black; }"));
    QFont rowFont(QStringLiteral("Arial Black"));
    rowFont.setPixelSize(13);
    rowFont.setWeight(QFont::Black);   // where the face is missing, the fallback is as heavy
    StaffListBox->setFont(rowFont);
    StaffListBox->setUniformItemSizes(true);
    StaffListBox->setItemDelegate(new TStaffRowDelegate(game, StaffListBox));
    // Room for ten rows, 10 * 18 = 180 pixels including the frame; a longer staff is scrolled.
    StaffListBox->setMinimumSize(520, 10 * StaffRowHeight);
    // An item constructed with the list as its parent appends itself and belongs to the list, so
    // row i is worker i.
    for (int i = 0; i < game.GetWorkerCount(); ++i)
        new QListWidgetItem(QString::fromStdString(StaffRow(game, i)), StaffListBox);

    SurnameVisInform = hv::ui::MakeNameField(this, 14);
    FirstNameVisInform = hv::ui::MakeNameField(this, 14);
    LastNameVisInform = hv::ui::MakeNameField(this, 14);
    TVisInform* fields[3] = {SurnameVisInform, FirstNameVisInform, LastNameVisInform};
    QGroupBox* names = hv::ui::MakeNamesBox(this, QStringLiteral("Работник"), fields);

    ColorButton = new QPushButton(QStringLiteral("Цвет..."), this);
    // This button and Apply stay disabled until StaffListBoxClick has loaded a worker, since
    // before that the fields and FDialogColor belong to nobody.
    ColorButton->setEnabled(false);
    ApplyButton = new QPushButton(QStringLiteral("Применить"), this);
    ApplyButton->setEnabled(false);
    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseButton->setDefault(true);
    StaffColorDialog = new QColorDialog(this);
    StaffColorDialog->setOption(QColorDialog::DontUseNativeDialog);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ColorButton);
    buttons->addStretch(1);
    buttons->addWidget(ApplyButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("ФИО и должность"), this));
    layout->addWidget(StaffListBox);
    layout->addWidget(names);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A worker is chosen when its row is highlighted: the focus alone moves the current row onto
    // the first worker without highlighting it.
    connect(StaffListBox, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = StaffListBox->selectedItems();
        // An emptied selection is ignored, so the fields keep the worker loaded last.
        if (!chosen.isEmpty())
            StaffListBoxClick(StaffListBox->row(chosen.constFirst()));
    });
    connect(ColorButton, &QPushButton::clicked, this, &TStaffOfficeForm::ColorButtonClick);
    connect(ApplyButton, &QPushButton::clicked, this, &TStaffOfficeForm::ApplyButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    adjustSize();
    // Centres the window: on a screen of 1920 by 1080 at the origin, a window of 560 by 400 goes
    // to 959 - 279 = 680 and 539 - 199 = 340. The size must be settled by adjustSize first.
    if (const QScreen* screen = this->screen())
        move(screen->geometry().center() - rect().center());
}

void TStaffOfficeForm::StaffListBoxClick(int row)
{
    const TWorker* worker = FGame.GetWorker(row);
    // A row without a worker leaves the fields and buttons as they were.
    if (!worker)
        return;
    SurnameVisInform->SetText(worker->Surname);
    FirstNameVisInform->SetText(worker->FirstName);
    LastNameVisInform->SetText(worker->LastName);
    FDialogColor = hv::ui::ToQColor(worker->TextColor);
    SetEditorsColor(FDialogColor);
    ColorButton->setEnabled(true);
    ApplyButton->setEnabled(true);
}

void TStaffOfficeForm::ColorButtonClick()
{
    // The chooser starts from the pending colour, which may be an earlier choice not yet applied.
    // Cancelling keeps it.
    StaffColorDialog->setCurrentColor(FDialogColor);
    if (StaffColorDialog->exec() != QDialog::Accepted)
        return;
    // This changes the pending colour and the look of the fields; the worker gets it in
    // ApplyButtonClick.
    FDialogColor = StaffColorDialog->selectedColor();
    SetEditorsColor(FDialogColor);
}

void TStaffOfficeForm::ApplyButtonClick()
{
    const int row = StaffListBox->currentRow();
    // When the edit is refused there is a beep and the fields stay as typed, so they can be
    // corrected and applied again.
    if (!ApplyStaffEdit(FGame, row, SurnameVisInform->GetText(), FirstNameVisInform->GetText(),
                        LastNameVisInform->GetText(), hv::ui::FromQColor(FDialogColor))) {
        hv::ui::Beep();
        return;
    }
    // The row's text is built again from the game, so it shows the names as they were stored
    // rather than as they were typed.
    StaffListBox->item(row)->setText(QString::fromStdString(StaffRow(FGame, row)));
}

void TStaffOfficeForm::SetEditorsColor(const QColor& color)
{
    const uint32_t value = hv::ui::FromQColor(color);
    SurnameVisInform->SetFontColor(value);
    FirstNameVisInform->SetFontColor(value);
    LastNameVisInform->SetFontColor(value);
}
