/*
 * Builds the dialog in which a track is chosen for an order. The constructor installs its own
 * OkHandler, so the selector does not add its default one; Ok then hands the current row and the
 * check box to OrderChoice, which gives the order or beeps, and closes the dialog.
 */
#include "ReverseAutoblockUnit.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "simulation/GameUnit.h"
#include "simulation/OrderChoices.h"

TReverseAutoblockForm::TReverseAutoblockForm(TTelephoneForm& selector, QWidget* owner, int kind, int abonent)
    : TOrderDialog(selector, owner)
{
    const TAbonent* subscriber = selector.Game().Telephone().GetAbonent(abonent);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeStaticText(233, 73));
    layout->addWidget(new QLabel(QStringLiteral("Путь перегона:"), this));
    TrackListBox = new QListWidget(this);
    TrackListBox->setStyleSheet(hv::ui::OrderListStyle(false));
    layout->addWidget(TrackListBox);
    AuxiliaryModeCheckBox = new QCheckBox(QStringLiteral("Использовать вспомогательный режим"), this);
    layout->addWidget(AuxiliaryModeCheckBox);
    layout->addWidget(MakeOkButton(), 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    OkHandler = [this]() { OkButtonClick(); };

    // Without a subscriber the box stays hidden and unchecked and the list stays empty, so the row
    // handed on by Ok is -1.
    AuxiliaryModeCheckBox->setVisible(subscriber && OrderOffersAuxiliaryMode(selector.Game(), kind, *subscriber));
    if (subscriber) {
        StaticText1->setText(QString::fromStdString(OrderDialogText(selector.Game(), kind, *subscriber)));
        hv::ui::FillOrderList(*TrackListBox, OrderChoices(selector.Game(), kind, *subscriber));
    }
    TrackListBox->setFocus();
}

void TReverseAutoblockForm::OkButtonClick()
{
    OrderChoice(TrackListBox->currentRow(), AuxiliaryModeCheckBox->isChecked());
}
