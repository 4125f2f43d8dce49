#pragma once

#include <QPointer>

#include "FormSupport.h"

class QCheckBox;
class QPushButton;
class TVisInform;

// The duty officer's notebook of the open simulation. Its text reaches the game only when the
// window closes, however it is closed; closing only hides it until the simulation closes.
class TNotebookForm : public hv::ui::TCenteredDialog {
public:
    explicit TNotebookForm(QWidget* parent = nullptr);

    void FormClose();
    void OkButtonClick();
    void ClearButtonClick();
    void AutoOpenCheckBoxClick();
    void NotebookVisInformKeyPress(char32_t& ch);

    TVisInform* NotebookVisInform;
    QCheckBox* AutoOpenCheckBox;
    QPushButton* ClearButton;
    QPushButton* OkButton;

protected:
    // Every way of closing a dialog (its buttons, Esc, the close button, a close request) ends here.
    void done(int result) override;
};

// One per open simulation; nullptr while none is open.
extern QPointer<TNotebookForm> NotebookForm;

// The notebook of the game just opened: owned by the owner window, filled with the game's text
// and its auto-open option, kept in NotebookForm and shown when the option asks for it.
TNotebookForm* CreateNotebookForm(QWidget* owner);
