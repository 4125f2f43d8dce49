/*
 * Builds the dialog that adds or subtracts two times of day and keeps its result current. The
 * constructor makes the controls and wires them; after that a timer tick of a focused field, a
 * click on an action and the clock button all lead to Calculate, which reads both fields and the
 * checked action afresh. Nothing is remembered besides the controls themselves, so Calculate may
 * run at any moment once the constructor has made them.
 */
#include "TimeCalculatorUnit.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "FormSupport.h"
#include "board/VisInform.h"
#include "simulation/GameUnit.h"
#include "simulation/ToolCalculations.h"

QPointer<TTimeCalculatorForm> TimeCalculatorForm;

namespace {
// Operands and result are the same kind of field; `editable` decides only whether the field is a
// tab stop.
TVisInform* MakeTimeField(QWidget* parent, bool editable)
{
    auto* field = new TVisInform(parent);
    field->SetDataType(TVisInformDataType::dtTime);
    field->SetTabStop(editable);
    return field;
}
}  // namespace

TTimeCalculatorForm::TTimeCalculatorForm(QWidget* parent) : TCenteredDialog(parent)
{
    setWindowTitle(QStringLiteral("Калькулятор времени"));
    // Owned by the application and shown beside the main window: closing the main window ends the
    // program whether or not this one is showing.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* grid = new QGridLayout(this);
    // Calculate tells the actions apart by button id, so the captions must stay in the order of
    // TAction: Add 0, Subtract 1.
    ActionRadioGroup = hv::ui::MakeRadioGroup(QStringLiteral("Действие:"),
                                              {QStringLiteral("Прибавить"), QStringLiteral("Вычесть")}, ActionButtons,
                                              this);
    Time1VisInform = MakeTimeField(this, true);
    Time2VisInform = MakeTimeField(this, true);
    NowButton = new QPushButton(QStringLiteral("Сейчас"), this);
    NowButton->setEnabled(false);
    ResultGroupBox = new QGroupBox(QStringLiteral("Результат:"), this);
    ResultVisInform = MakeTimeField(ResultGroupBox, false);
    (new QVBoxLayout(ResultGroupBox))->addWidget(ResultVisInform);
    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseButton->setDefault(true);

    auto* times = new QVBoxLayout;
    times->addWidget(Time1VisInform);
    times->addWidget(Time2VisInform);
    times->addStretch();
    grid->addWidget(ActionRadioGroup, 0, 0);
    grid->addLayout(times, 0, 1);
    grid->addWidget(NowButton, 0, 2, Qt::AlignTop);
    grid->addWidget(ResultGroupBox, 1, 0, 1, 2);
    grid->addWidget(CloseButton, 1, 2, Qt::AlignBottom);
    hv::ui::FitToContents(this);
    setTabOrder(Time1VisInform, Time2VisInform);

    connect(NowButton, &QPushButton::clicked, this, &TTimeCalculatorForm::NowButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &TTimeCalculatorForm::CloseButtonClick);
    // idClicked comes from clicks alone; code that checks a button with setChecked has to call
    // Calculate itself.
    connect(ActionButtons, &QButtonGroup::idClicked, this, &TTimeCalculatorForm::ActionRadioGroupClick);
    // The fields' own timer ticks while one of them has the focus: the result follows the typing.
    auto onTimer = [this](TCellGameBoard*, bool) { Calculate(); };
    Time1VisInform->OnBoardTimer = onTimer;
    Time2VisInform->OnBoardTimer = onTimer;

    // A simulation named on the command line is open before this window is made.
    NowButton->setEnabled(OpenGame() != nullptr);
    // The result agrees with the operands from the start, before the first timer tick.
    Calculate();
    Time1VisInform->setFocus();
}

void TTimeCalculatorForm::NowButtonClick()
{
    // Asked for again at each click, because the simulation may have closed since the button was
    // enabled.
    const TGame* game = OpenGame();
    if (!game)
        return;
    Time1VisInform->SetTime(game->CurrentDateTime);
    Time2VisInform->setFocus();
    Calculate();
}

void TTimeCalculatorForm::ActionRadioGroupClick() { Calculate(); }

void TTimeCalculatorForm::Calculate()
{
    const TDateTime a = Time1VisInform->GetTime();
    const TDateTime b = Time2VisInform->GetTime();
    // Any id but Subtract adds, including the -1 that checkedId gives when no button is checked.
    // The first field is always the left operand.
    ResultVisInform->SetTime(ActionButtons->checkedId() == Subtract ? hv::SubtractTimesOfDay(a, b)
                                                                     : hv::AddTimesOfDay(a, b));
}

void TTimeCalculatorForm::CloseButtonClick() { close(); }
