/*
 * Runs the notebook dialog over the open game's stored text. CreateNotebookForm copies the text
 * and the auto-open flag from the game into the widgets; typing then changes only the widget, and
 * done() copies the text back as the dialog closes. Each step asks OpenGame() afresh, so with no
 * game open nothing is read or stored.
 */
#include "NotebookUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

#include "MessageBoxes.h"
#include "board/VisInform.h"
#include "simulation/GameUnit.h"
#include "simulation/ToolCalculations.h"

QPointer<TNotebookForm> NotebookForm;

TNotebookForm::TNotebookForm(QWidget* parent) : TCenteredDialog(parent)
{
    setWindowTitle(QStringLiteral("Блокнот"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* grid = new QGridLayout(this);
    NotebookVisInform = new TVisInform(this);
    NotebookVisInform->SetDataType(TVisInformDataType::dtText);
    NotebookVisInform->SetColCnt(40);
    NotebookVisInform->SetRowCnt(25);
    NotebookVisInform->SetTabStop(true);
    AutoOpenCheckBox = new QCheckBox(QStringLiteral("Открывать блокнот при следующем открытии файла"), this);
    ClearButton = new QPushButton(QStringLiteral("Очистить"), this);
    OkButton = new QPushButton(QStringLiteral("Закрыть"), this);
    // Enter starts a new row of the notebook rather than closing it.
    OkButton->setAutoDefault(false);
    ClearButton->setAutoDefault(false);
    grid->addWidget(NotebookVisInform, 0, 0, 1, 3);
    grid->addWidget(AutoOpenCheckBox, 1, 0);
    grid->addWidget(ClearButton, 1, 1);
    grid->addWidget(OkButton, 1, 2);
    grid->setColumnStretch(0, 1);
    hv::ui::FitToContents(this);

    NotebookVisInform->OnKeyPress = [this](TVisInform*, char32_t& ch) { NotebookVisInformKeyPress(ch); };
    connect(ClearButton, &QPushButton::clicked, this, &TNotebookForm::ClearButtonClick);
    connect(OkButton, &QPushButton::clicked, this, &TNotebookForm::OkButtonClick);
    connect(AutoOpenCheckBox, &QCheckBox::toggled, this, &TNotebookForm::AutoOpenCheckBoxClick);
    NotebookVisInform->setFocus();
}

void TNotebookForm::NotebookVisInformKeyPress(char32_t& ch)
{
    if (hv::IsNotebookCharRefused(ch)) {
        // ch refers to the caller's own variable, so zeroing it takes the refused character away
        // from the caller.
        ch = 0;
        hv::ui::Beep();
    }
}

void TNotebookForm::ClearButtonClick() { NotebookVisInform->Clear(); }

void TNotebookForm::AutoOpenCheckBoxClick()
{
    // Unlike the text, the option reaches the game at each toggle, without waiting for the close.
    if (TGame* game = OpenGame())
        game->NotebookAutoOpen = AutoOpenCheckBox->isChecked();
}

void TNotebookForm::OkButtonClick() { close(); }

void TNotebookForm::FormClose()
{
    if (TGame* game = OpenGame())
        game->NotebookText = NotebookVisInform->GetText();
}

void TNotebookForm::done(int result)
{
    // The text is stored before the base class finishes the dialog, whatever the result code, so
    // no way of closing discards the edits.
    FormClose();
    TCenteredDialog::done(result);
}

TNotebookForm* CreateNotebookForm(QWidget* owner)
{
    auto* form = new TNotebookForm(owner);
    NotebookForm = form;
    if (const TGame* game = OpenGame()) {
        form->NotebookVisInform->SetText(game->NotebookText);
        // If this changes the box's state, toggled fires and AutoOpenCheckBoxClick writes the same
        // value back, which leaves the game's option as it was.
        form->AutoOpenCheckBox->setChecked(game->NotebookAutoOpen);
        if (game->NotebookAutoOpen)
            form->show();
    }
    return form;
}
