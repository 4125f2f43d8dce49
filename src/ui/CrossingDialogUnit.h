#pragma once

#include "TelephoneUnit.h"

// An order for the subscriber's level crossing (kinds 13..16).
class TCrossingDialogForm : public TOrderDialog {
    Q_OBJECT
public:
    TCrossingDialogForm(TTelephoneForm& selector, QWidget* owner, int kind, int abonent);

    void OkButtonClick();
};
