#pragma once

#include <array>

#include "FormSupport.h"

class QCalendarWidget;
class QCheckBox;
class QGroupBox;
class QPushButton;
class TGame;
class TVisInform;

// The administrator's settings of the scenario: the check point, the panel's five intervals, the
// auto-pause time and two debugging switches, behind the same Apply gate as the options window.
// Shown modally and freed when closed.
class TAdminOptionsForm : public hv::ui::TCenteredDialog {
public:
    TAdminOptionsForm(QWidget* parent, TGame& game);

    void ApplyChanges();
    void ApplyButtonClick();
    void OkButtonClick();
    void CancelButtonClick();
    void DataChangedClick();

    QGroupBox* CheckPointGroupBox;
    QCalendarWidget* CheckPointMonthCalendar;
    TVisInform* CheckPointTimeVisInform;
    QGroupBox* IntervalsGroupBox;
    TVisInform* Interval5SecVisInform;
    TVisInform* Interval6SecVisInform;
    TVisInform* Interval15SecVisInform;
    TVisInform* Interval60SecVisInform;
    TVisInform* Interval210SecVisInform;
    TVisInform* AutoPauseIntervalVisInform;
    QCheckBox* ShowDebugInfoCheckBox;
    QCheckBox* ToggleByAdminCheckBox;
    QPushButton* OkButton;
    QPushButton* CancelButton;
    QPushButton* ApplyButton;

private:
    TVisInform* MakeNumberField(QWidget* parent, int digits);

    TGame& FGame;
};
