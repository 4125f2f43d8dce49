/*
 * Lays out a small dialog with a number field and two buttons; it only reports accept or reject
 * and leaves the entered number in the public field for the caller to read and judge.
 */
#include "ui/PasswordUnit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "board/VisInform.h"

TPasswordForm::TPasswordForm(QWidget* parent) : TCenteredDialog(parent)
{
    setWindowTitle(QStringLiteral("Введите пароль"));
    PasswordVisInform = new TVisInform(this);
    PasswordVisInform->SetDataType(TVisInformDataType::dtNumber);
    PasswordVisInform->SetColCnt(8);
    PasswordVisInform->SetTabStop(true);
    OkButton = new QPushButton(QStringLiteral("Ок"), this);
    // Enter then accepts; Esc rejects through QDialog itself.
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    layout->addWidget(PasswordVisInform, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    // A fixed single border, sized to its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The field takes the focus so that digits can be typed at once, without a click.
    PasswordVisInform->setFocus();
}
