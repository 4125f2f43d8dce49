#include "CrossingDialogUnit.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "simulation/GameUnit.h"
#include "simulation/OrderChoices.h"

TCrossingDialogForm::TCrossingDialogForm(TTelephoneForm& selector, QWidget* owner, int kind, int abonent)
    : TOrderDialog(selector, owner)
{
    // The one order dialog that does not stay on top of the other windows.
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeStaticText(217, 41));
    layout->addWidget(MakeOkButton(), 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    OkButton->setDefault(true);
    OkHandler = [this]() { OkButtonClick(); };
    if (const TAbonent* subscriber = selector.Game().Telephone().GetAbonent(abonent))
        StaticText1->setText(QString::fromStdString(OrderDialogText(selector.Game(), kind, *subscriber)));
    OkButton->setFocus();
}

// The crossing is the subscriber's own: there is nothing to choose.
void TCrossingDialogForm::OkButtonClick() { OrderChoice(0, false); }
