#pragma once

#include <functional>

#include "FormSupport.h"
#include "board/BoardTypes.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QUrl;
class TVisInform;

// The program's name and version, the open scenario's name and version, and the contact address,
// whose left press opens a new mail about this build. Shown modally once and freed when closed.
class TAboutForm : public hv::ui::TCenteredDialog {
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    void OkButtonClick();
    void MailVisInformCellMouseDown(TMouseButton button, TShiftState shift);

    QLabel* NameLabel;
    QPlainTextEdit* StationInfoMemo;
    TVisInform* MailVisInform;
    QPushButton* OkButton;

    // Hands the link to the desktop; a test puts its own here. A link the desktop cannot open is
    // not reported.
    std::function<void(const QUrl&)> OpenLink;

private:
    std::string FAddress;
};
