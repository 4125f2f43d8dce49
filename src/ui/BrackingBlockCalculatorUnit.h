#pragma once

#include <QPointer>

#include "FormSupport.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QSlider;
class TVisInform;

// How many brake shoes hold standing wagons on a gradient. Made once at start-up, only hidden
// when closed.
class TBrackingBlockCalculatorForm : public hv::ui::TCenteredDialog {
public:
    explicit TBrackingBlockCalculatorForm(QWidget* parent = nullptr);

    void Calculate();
    void GradientTrackBarChange();
    void Wind3CheckBoxClick();
    void AxleCountLCDGridClick();
    void CloseButtonClick();

    QGroupBox* AxleCountGroupBox;
    TVisInform* AxleCountVisInform;
    QGroupBox* TypeRadioGroup;
    QButtonGroup* TypeButtons;   // 0 "Груженые", 1 "Порожние"
    QGroupBox* GradientGroupBox;
    QSlider* GradientTrackBar;
    QGroupBox* AdditionalGroupBox;
    QCheckBox* OilTrackCheckBox;
    QCheckBox* Wind3CheckBox;
    QCheckBox* Wind7CheckBox;
    QGroupBox* ResultGroupBox;
    TVisInform* ResultVisInform;
    QPushButton* CloseButton;
};

extern QPointer<TBrackingBlockCalculatorForm> BrackingBlockCalculatorForm;
