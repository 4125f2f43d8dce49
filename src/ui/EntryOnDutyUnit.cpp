/*
 * Lets the trainee type three names to take over the shift, and supplies the LCD name fields and
 * their group box in a form other windows can use too. The constructor builds the fields and
 * buttons; OkButtonClick passes the three texts to EnterOnDuty and acts on the outcome it gets
 * back. Closing the window by any route frees it, which also clears EntryOnDutyForm.
 */
#include "EntryOnDutyUnit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "MessageBoxes.h"
#include "board/VisInform.h"
#include "simulation/DutyStaff.h"
#include "simulation/GameUnit.h"

QPointer<TEntryOnDutyForm> EntryOnDutyForm;

namespace hv::ui {

TVisInform* MakeNameField(QWidget* parent, int cells)
{
    auto* field = new TVisInform(parent);
    field->SetColCnt(cells);
    field->SetRowCnt(1);
    field->SetTabStop(true);
    return field;
}

// Exactly three fields are needed, in the order of the labels: the array parameter is a bare
// pointer and carries no length. Adding a field to the grid makes it a child of the box, whatever
// its parent was before.
QGroupBox* MakeNamesBox(QWidget* parent, const QString& title, TVisInform* fields[3])
{
    auto* box = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(box);
    const QString labels[3] = {QStringLiteral("Фамилия"), QStringLiteral("Имя"), QStringLiteral("Отчество")};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(labels[i], box), i, 0);
        grid->addWidget(fields[i], i, 1);
    }
    return box;
}

}  // namespace hv::ui

TEntryOnDutyForm::TEntryOnDutyForm(TGame& game, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      FGame(game)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Приём дежурства"));
    Label1 = new QLabel(QString::fromStdString(HandoverLabel(game)), this);
    SurnameVisInform = hv::ui::MakeNameField(this, 18);
    FirstNameVisInform = hv::ui::MakeNameField(this, 18);
    LastNameVisInform = hv::ui::MakeNameField(this, 18);
    // The order matters: fields[2], LastNameVisInform, lands beside "Отчество".
    TVisInform* fields[3] = {SurnameVisInform, FirstNameVisInform, LastNameVisInform};
    QGroupBox* names = hv::ui::MakeNamesBox(this, QStringLiteral("Дежурство принял ДСП"), fields);
    OkButton = new QPushButton(QStringLiteral("Ок"), this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(names);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(OkButton, &QPushButton::clicked, this, &TEntryOnDutyForm::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QWidget::close);
    // The size must be final before the move, because rect().center() is taken from it.
    adjustSize();
    if (const QScreen* screen = this->screen())
        move(screen->geometry().center() - rect().center());
    SurnameVisInform->setFocus();
}

// A refused entry leaves the window open with the typed names still in place, so they can be
// corrected; only Done closes it.
void TEntryOnDutyForm::OkButtonClick()
{
    const TEntryResult result = EnterOnDuty(FGame, SurnameVisInform->GetText(), FirstNameVisInform->GetText(),
                                            LastNameVisInform->GetText());
    switch (result.Outcome) {
    case TEntryOutcome::EmptyField:
        hv::ui::Beep();
        return;
    case TEntryOutcome::AlreadyListed:
        hv::ui::ShowWarning(this, QString::fromStdString(result.Warning));
        return;
    case TEntryOutcome::Done:
        close();
        return;
    }
}
