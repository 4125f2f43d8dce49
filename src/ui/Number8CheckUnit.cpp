#include "Number8CheckUnit.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "board/VisInform.h"

QPointer<TNumber8CheckForm> Number8CheckForm;

TNumber8CheckForm::TNumber8CheckForm(QWidget* parent) : TCenteredDialog(parent)
{
    setWindowTitle(QStringLiteral("8-значный номер"));
    // Owned by the application and shown beside the main window: closing the main window ends the
    // program whether or not this one is showing.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    NumberVisInform = new TVisInform(this);
    NumberVisInform->SetDataType(TVisInformDataType::dtVehicleNumber);
    NumberVisInform->SetTabStop(true);
    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    // Default and cancel button at once: Enter and Esc both close (Esc is the dialog's own).
    CloseButton->setDefault(true);
    layout->addWidget(NumberVisInform);
    layout->addWidget(CloseButton, 0, Qt::AlignRight);
    hv::ui::FitToContents(this);
    connect(CloseButton, &QPushButton::clicked, this, &TNumber8CheckForm::CloseButtonClick);
    NumberVisInform->setFocus();
}

void TNumber8CheckForm::CloseButtonClick() { close(); }
