#pragma once

#include "TelephoneUnit.h"

// An order without a choice (kinds 4..8): the selector fills its text and gives it its OK.
class TSimpleDialogForm : public TOrderDialog {
    Q_OBJECT
public:
    TSimpleDialogForm(TTelephoneForm& selector, QWidget* owner, int kind, int abonent);
};
