/*
 * Builds the about window in its constructor, after which it reacts to two inputs: the button
 * closes it, and a press on the address field turns the address and version into a mail link for
 * OpenLink.
 */
#include "AboutUnit.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "board/VisInform.h"
#include "model/Spares.h"
#include "simulation/AboutInfo.h"
#include "simulation/GameUnit.h"

TAboutForm::TAboutForm(QWidget* parent) : TCenteredDialog(parent), FAddress(hv::ContactAddress())
{
    // Closing deletes the dialog, so a pointer to it must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("О программе"));
    auto* layout = new QVBoxLayout(this);
    NameLabel = new QLabel(hv::ui::ToQString(hv::AboutNameLine(hv::GetVersionText())), this);

    StationInfoMemo = new QPlainTextEdit(this);
    StationInfoMemo->setReadOnly(true);
    StationInfoMemo->setFixedSize(489, 49);
    StationInfoMemo->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: white; }"));
    QFont font(QStringLiteral("Arial Black"));
    font.setPixelSize(13);
    font.setWeight(QFont::Black);   // where the face is missing, the fallback is as heavy
    StationInfoMemo->setFont(font);
    const auto lines = hv::AboutStationLines(OpenGame());
    StationInfoMemo->clear();
    for (const std::string& line : lines)
        StationInfoMemo->appendPlainText(hv::ui::ToQString(line));
    // Without station lines the memo is hidden, and the layout then reserves no room for it.
    StationInfoMemo->setVisible(!lines.empty());

    MailVisInform = new TVisInform(this);
    MailVisInform->SetColCnt(20);
    MailVisInform->SetRowCnt(1);
    MailVisInform->SetText(FAddress);
    MailVisInform->setCursor(Qt::PointingHandCursor);
    MailVisInform->OnCellMouseDown = [this](TCellGameBoard*, TMouseButton button, TShiftState shift, int32_t,
                                            int32_t, int32_t, int32_t) { MailVisInformCellMouseDown(button, shift); };

    OkButton = new QPushButton(QStringLiteral("Ок"), this);
    OkButton->setDefault(true);
    layout->addWidget(NameLabel);
    layout->addWidget(StationInfoMemo);
    layout->addWidget(MailVisInform, 0, Qt::AlignHCenter);
    layout->addWidget(OkButton, 0, Qt::AlignRight);
    hv::ui::FitToContents(this);
    connect(OkButton, &QPushButton::clicked, this, &TAboutForm::OkButtonClick);
    OpenLink = [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

void TAboutForm::OkButtonClick() { close(); }

void TAboutForm::MailVisInformCellMouseDown(TMouseButton button, TShiftState shift)
{
    // The whole shift state is compared, so a left press with a further key or button held does
    // nothing.
    if (button != TMouseButton::mbLeft || shift != ssLeft)
        return;
    const std::string link = hv::ContactMailLink(FAddress, hv::GetVersionText());
    // The link is taken as already percent-encoded, so its escapes are not encoded a second time.
    // StrictMode turns a malformed link into an invalid QUrl instead of repairing it.
    OpenLink(QUrl::fromEncoded(QByteArray::fromStdString(link), QUrl::StrictMode));
}
