#pragma once

#include <QDialog>
#include <QPointer>

class QGroupBox;
class QLabel;
class QPushButton;
class TGame;
class TVisInform;

// The trainee takes the shift over: his names become those of worker 0, the duty officer, and the
// handover is announced in the selector's chat. Frees itself when closed.
class TEntryOnDutyForm : public QDialog {
    Q_OBJECT
public:
    TEntryOnDutyForm(TGame& game, QWidget* owner);

    void OkButtonClick();

    QLabel* Label1 = nullptr;
    TVisInform* SurnameVisInform = nullptr;
    TVisInform* FirstNameVisInform = nullptr;
    TVisInform* LastNameVisInform = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    TGame& FGame;
};

// The open entry on duty; null while there is none (it clears itself when the window goes).
extern QPointer<TEntryOnDutyForm> EntryOnDutyForm;

namespace hv::ui {

// A one-row LCD text field of `cells` characters that takes the focus, as the staff windows use.
TVisInform* MakeNameField(QWidget* parent, int cells);
// The three names group of the staff windows: "Фамилия", "Имя", "Отчество" over their fields.
QGroupBox* MakeNamesBox(QWidget* parent, const QString& title, TVisInform* fields[3]);

}  // namespace hv::ui
