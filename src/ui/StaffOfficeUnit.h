#pragma once

#include <QColor>
#include <QDialog>
#include <QPointer>

class QColorDialog;
class QListWidget;
class QPushButton;
class TGame;
class TVisInform;

// The administrator's staff office: any worker's names and chat colour. Frees itself when closed.
class TStaffOfficeForm : public QDialog {
    Q_OBJECT
public:
    TStaffOfficeForm(TGame& game, QWidget* owner);

    void StaffListBoxClick(int row);
    void ColorButtonClick();
    void ApplyButtonClick();
    // The text colour of the three fields.
    void SetEditorsColor(const QColor& color);

    QListWidget* StaffListBox = nullptr;
    TVisInform* SurnameVisInform = nullptr;
    TVisInform* FirstNameVisInform = nullptr;
    TVisInform* LastNameVisInform = nullptr;
    QPushButton* ColorButton = nullptr;
    QPushButton* ApplyButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QColorDialog* StaffColorDialog = nullptr;

    // The colour the dialog holds: the chosen worker's until another is chosen.
    QColor DialogColor() const { return FDialogColor; }

private:
    TGame& FGame;
    QColor FDialogColor;
};

// The open staff office; null while there is none.
extern QPointer<TStaffOfficeForm> StaffOfficeForm;
