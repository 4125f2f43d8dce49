/*
 * Gathers the conditions from the widgets and shows the brake shoe count that BrakeShoeCount
 * returns for them. Changes of the inputs all lead to Calculate, which reads every widget afresh,
 * so no copy of the conditions is kept between calls. Two inputs do more on the way: the slider
 * renews its caption, and the strong wind box controls whether the very strong wind box can be
 * used.
 */
#include "BrackingBlockCalculatorUnit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "FormSupport.h"
#include "board/VisInform.h"
#include "simulation/ToolCalculations.h"

QPointer<TBrackingBlockCalculatorForm> BrackingBlockCalculatorForm;

namespace {
// The editable flag affects just the tab order: the result field is passed over when tabbing.
TVisInform* MakeNumberField(QWidget* parent, int digits, bool editable)
{
    auto* field = new TVisInform(parent);
    field->SetDataType(TVisInformDataType::dtNumber);
    field->SetColCnt(digits);
    field->SetTabStop(editable);
    return field;
}
}  // namespace

TBrackingBlockCalculatorForm::TBrackingBlockCalculatorForm(QWidget* parent) : TCenteredDialog(parent)
{
    setWindowTitle(QStringLiteral("Калькулятор закрепления"));
    // Owned by the application and shown beside the main window: closing the main window ends the
    // program whether or not this one is showing.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* grid = new QGridLayout(this);

    AxleCountGroupBox = new QGroupBox(QStringLiteral("Осей:"), this);
    AxleCountVisInform = MakeNumberField(AxleCountGroupBox, 3, true);
    (new QVBoxLayout(AxleCountGroupBox))->addWidget(AxleCountVisInform);
    // The order of the captions matters: Calculate takes button id 1 as empty wagons.
    TypeRadioGroup = hv::ui::MakeRadioGroup(QStringLiteral("Башмаки под:"),
                                            {QStringLiteral("Груженые"), QStringLiteral("Порожние")}, TypeButtons, this);

    // The caption is set for position 0 by hand, since valueChanged is not emitted until the
    // slider moves.
    GradientGroupBox = new QGroupBox(hv::ui::ToQString(hv::GradientCaption(0)), this);
    GradientTrackBar = new QSlider(Qt::Horizontal, GradientGroupBox);
    // These limits are the range BrakeShoeCount expects for the gradient; position 200 appears in
    // the caption as 0.02.
    GradientTrackBar->setRange(0, 200);
    GradientTrackBar->setPageStep(10);
    GradientTrackBar->setTickInterval(10);
    GradientTrackBar->setTickPosition(QSlider::TicksBelow);
    (new QVBoxLayout(GradientGroupBox))->addWidget(GradientTrackBar);

    AdditionalGroupBox = new QGroupBox(QStringLiteral("Дополнительно"), this);
    OilTrackCheckBox = new QCheckBox(QStringLiteral("Замазученные рельсы, изморозь"), AdditionalGroupBox);
    Wind3CheckBox = new QCheckBox(QStringLiteral("Сильный ветер"), AdditionalGroupBox);
    Wind7CheckBox = new QCheckBox(QStringLiteral("Очень сильный ветер"), AdditionalGroupBox);
    // Starts disabled because strong wind is unchecked; Wind3CheckBoxClick enables it.
    Wind7CheckBox->setEnabled(false);
    auto* additional = new QVBoxLayout(AdditionalGroupBox);
    additional->addWidget(OilTrackCheckBox);
    additional->addWidget(Wind3CheckBox);
    additional->addWidget(Wind7CheckBox);

    ResultGroupBox = new QGroupBox(QStringLiteral("Потребуется башмаков:"), this);
    // Four cells are enough: 999 axles of empty wagons at position 200 with oily rails and both
    // winds give 88 * 4.995 * 1.5 = 659.34, so 660 shoes.
    ResultVisInform = MakeNumberField(ResultGroupBox, 4, false);
    (new QVBoxLayout(ResultGroupBox))->addWidget(ResultVisInform);
    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseButton->setDefault(true);

    grid->addWidget(AxleCountGroupBox, 0, 0);
    grid->addWidget(TypeRadioGroup, 0, 1);
    grid->addWidget(GradientGroupBox, 1, 0, 1, 2);
    grid->addWidget(AdditionalGroupBox, 2, 0, 1, 2);
    grid->addWidget(ResultGroupBox, 3, 0);
    grid->addWidget(CloseButton, 3, 1, Qt::AlignRight | Qt::AlignBottom);
    hv::ui::FitToContents(this);

    connect(GradientTrackBar, &QSlider::valueChanged, this, &TBrackingBlockCalculatorForm::GradientTrackBarChange);
    connect(TypeButtons, &QButtonGroup::idClicked, this, &TBrackingBlockCalculatorForm::AxleCountLCDGridClick);
    connect(OilTrackCheckBox, &QCheckBox::toggled, this, &TBrackingBlockCalculatorForm::AxleCountLCDGridClick);
    connect(Wind7CheckBox, &QCheckBox::toggled, this, &TBrackingBlockCalculatorForm::AxleCountLCDGridClick);
    connect(Wind3CheckBox, &QCheckBox::toggled, this, &TBrackingBlockCalculatorForm::Wind3CheckBoxClick);
    connect(CloseButton, &QPushButton::clicked, this, &TBrackingBlockCalculatorForm::CloseButtonClick);
    // The axle field's timer ticks while it has the focus: the result follows the typing.
    AxleCountVisInform->OnBoardTimer = [this](TCellGameBoard*, bool) { Calculate(); };
    // No input signal has fired yet, so the first result has to be worked out here.
    Calculate();
    AxleCountVisInform->setFocus();
}

void TBrackingBlockCalculatorForm::Calculate()
{
    hv::TBrakeShoeConditions conditions;
    conditions.Axles = AxleCountVisInform->GetNumber();
    conditions.Gradient = GradientTrackBar->value();
    // Any id other than 1 counts as loaded, including the -1 that checkedId() returns when no
    // button is checked.
    conditions.Load = TypeButtons->checkedId() == 1 ? hv::TWagonLoad::Empty : hv::TWagonLoad::Loaded;
    conditions.OilyRails = OilTrackCheckBox->isChecked();
    conditions.StrongWind = Wind3CheckBox->isChecked();
    conditions.VeryStrongWind = Wind7CheckBox->isChecked();
    ResultVisInform->SetNumber(hv::BrakeShoeCount(conditions));
}

void TBrackingBlockCalculatorForm::GradientTrackBarChange()
{
    GradientGroupBox->setTitle(hv::ui::ToQString(hv::GradientCaption(GradientTrackBar->value())));
    Calculate();
}

// Very strong wind counts on top of strong wind, adding 4 to its 3, so it can be chosen only while
// strong wind is checked.
void TBrackingBlockCalculatorForm::Wind3CheckBoxClick()
{
    Wind7CheckBox->setEnabled(Wind3CheckBox->isChecked());
    // isChecked() ignores whether a box is enabled, so a disabled box left checked would still add
    // its 4 to the formula. Unchecking it emits toggled and already recalculates; the call below
    // covers the cases where the box does not change.
    if (!Wind7CheckBox->isEnabled())
        Wind7CheckBox->setChecked(false);
    Calculate();
}

// Shared by the wagon type, oily rails and very strong wind inputs, which need nothing beyond a
// new calculation.
void TBrackingBlockCalculatorForm::AxleCountLCDGridClick() { Calculate(); }

void TBrackingBlockCalculatorForm::CloseButtonClick() { close(); }
