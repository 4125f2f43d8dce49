/*
 * Lays out a text and an Ok button; the constructor leaves both the text and OkHandler unset for
 * the selector to fill.
 */
#include "SimpleDialogUnit.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TSimpleDialogForm::TSimpleDialogForm(TTelephoneForm& selector, QWidget* owner, int, int) : TOrderDialog(selector, owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeStaticText(233, 49));
    layout->addWidget(MakeOkButton(), 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    OkButton->setFocus();
}
