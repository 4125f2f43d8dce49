#pragma once

#include <QPointer>

#include "FormSupport.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;
class TVisInform;

// Adds (or subtracts) two times of day. Made once at start-up and only hidden when closed, so the
// fields keep what was typed; "Сейчас" takes the game clock while a simulation is open.
class TTimeCalculatorForm : public hv::ui::TCenteredDialog {
public:
    enum TAction { Add = 0, Subtract = 1 };

    explicit TTimeCalculatorForm(QWidget* parent = nullptr);

    void NowButtonClick();
    void ActionRadioGroupClick();
    void Calculate();
    void CloseButtonClick();

    QGroupBox* ActionRadioGroup;
    QButtonGroup* ActionButtons;
    TVisInform* Time1VisInform;
    TVisInform* Time2VisInform;
    QPushButton* NowButton;
    QGroupBox* ResultGroupBox;
    TVisInform* ResultVisInform;
    QPushButton* CloseButton;
};

// Lives for the whole run once made; cleared when the window is destroyed.
extern QPointer<TTimeCalculatorForm> TimeCalculatorForm;
