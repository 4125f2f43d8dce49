/*
 * Fills an order dialog with the text and the choices for one subscriber, then passes the picked
 * row to OrderChoice.
 */
#include "BarrierUnit.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "simulation/GameUnit.h"
#include "simulation/OrderChoices.h"

TBarrierForm::TBarrierForm(TTelephoneForm& selector, QWidget* owner, int kind, int abonent)
    : TOrderDialog(selector, owner)
{
    const TAbonent* subscriber = selector.Game().Telephone().GetAbonent(abonent);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeStaticText(217, 41));
    layout->addWidget(new QLabel(QStringLiteral("Путь"), this));
    SectionListBox = new QListWidget(this);
    SectionListBox->setStyleSheet(hv::ui::OrderListStyle(true));
    layout->addWidget(SectionListBox);
    layout->addWidget(MakeOkButton(), 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // MakeOkButton has to run before this line, which already uses OkButton.
    OkButton->setDefault(true);
    OkHandler = [this]() { OkButtonClick(); };

    // When the subscriber is not found, the dialog still opens, with no order text and an empty
    // list.
    if (subscriber) {
        StaticText1->setText(QString::fromStdString(OrderDialogText(selector.Game(), kind, *subscriber)));
        hv::ui::FillOrderList(*SectionListBox, OrderChoices(selector.Game(), kind, *subscriber));
    }
    SectionListBox->setFocus();
}

// The choice is identified by its row number, which is -1 while no row is current.
void TBarrierForm::OkButtonClick() { OrderChoice(SectionListBox->currentRow(), false); }
