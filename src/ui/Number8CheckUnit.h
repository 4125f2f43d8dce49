#pragma once

#include <QPointer>

#include "FormSupport.h"

class QPushButton;
class TVisInform;

// The eight-digit wagon number: the field itself keeps the eighth digit the check digit of the
// first seven. Made once at start-up, only hidden when closed.
class TNumber8CheckForm : public hv::ui::TCenteredDialog {
public:
    explicit TNumber8CheckForm(QWidget* parent = nullptr);

    void CloseButtonClick();

    TVisInform* NumberVisInform;
    QPushButton* CloseButton;
};

extern QPointer<TNumber8CheckForm> Number8CheckForm;
