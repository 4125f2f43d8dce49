#pragma once

#include "TelephoneUnit.h"

class QListWidget;

// An order for a track of the subscriber's service point (kinds 0 and 1).
class TBarrierForm : public TOrderDialog {
    Q_OBJECT
public:
    TBarrierForm(TTelephoneForm& selector, QWidget* owner, int kind, int abonent);

    void OkButtonClick();

    QListWidget* SectionListBox = nullptr;
};
