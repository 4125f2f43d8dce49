#pragma once

#include "ui/FormSupport.h"

class QPushButton;
class TVisInform;

// The administrator's number: an eight-digit LCD number field with Ок and Отмена below it,
// centred on the screen.
class TPasswordForm : public hv::ui::TCenteredDialog {
    Q_OBJECT

public:
    explicit TPasswordForm(QWidget* parent = nullptr);

    TVisInform* PasswordVisInform = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};
