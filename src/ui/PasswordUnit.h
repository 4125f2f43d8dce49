#pragma once

#include <QDialog>

class QPushButton;
class TVisInform;

// The administrator's number: an eight-digit LCD number field with Ок and Отмена below it.
class TPasswordForm : public QDialog {
    Q_OBJECT

public:
    explicit TPasswordForm(QWidget* parent = nullptr);

    TVisInform* PasswordVisInform = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};
