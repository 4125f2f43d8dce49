#pragma once

#include "TelephoneUnit.h"

class QCheckBox;
class QListWidget;

// An order for a track of a stage, on an automatic block perhaps in the auxiliary mode (kinds 2, 3
// and 9..12).
class TReverseAutoblockForm : public TOrderDialog {
    Q_OBJECT
public:
    TReverseAutoblockForm(TTelephoneForm& selector, QWidget* owner, int kind, int abonent);

    void OkButtonClick();

    QListWidget* TrackListBox = nullptr;
    QCheckBox* AuxiliaryModeCheckBox = nullptr;
};
