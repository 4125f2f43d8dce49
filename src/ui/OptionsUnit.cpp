/*
 * Shows the game's and the panel's options as check boxes on two tabs and writes them back on
 * request. The constructor builds one box per table entry, ties it to an option through a member
 * pointer and copies the current values in. After that, a toggled box or a chosen colour only
 * enables the Apply button, whose enabled state doubles as the flag that something is to be
 * written. ApplyChanges tests that flag, stores the values in the game and its panel, and then has
 * the board and the other windows follow.
 */
#include "OptionsUnit.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "MessageBoxes.h"
#include "NotebookUnit.h"
#include "board/BoardTypes.h"
#include "board/CellGameBoard.h"
#include "simulation/GameUnit.h"
#include "simulation/OptionsValues.h"

namespace {
QColor ToQColor(uint32_t c) { return QColor::fromRgb(hv::ColorToArgb(c)); }
uint32_t FromQColor(const QColor& c) { return hv::ArgbToColor(c.rgb()); }
}  // namespace

TOptionsForm::TOptionsForm(QWidget* parent, TGame& game, TOptionsTargets targets)
    : TCenteredDialog(parent), FGame(game), FTargets(std::move(targets))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Настройки"));
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    CommonTabSheet = new QWidget(PageControl);
    ECTabSheet = new QWidget(PageControl);
    PageControl->addTab(CommonTabSheet, QStringLiteral("Общие"));
    PageControl->addTab(ECTabSheet, QStringLiteral("ЭЦ"));

    PultColorButton = new QPushButton(QStringLiteral("Цвет пульта..."), CommonTabSheet);
    // Push buttons in a dialog are auto-default, so without this Enter could open the colour
    // chooser.
    PultColorButton->setAutoDefault(false);
    auto* common = new QGridLayout(CommonTabSheet);
    for (size_t i = 0; i < hv::CommonTabBoxes.size(); ++i) {
        const auto& box = hv::CommonTabBoxes[i];
        auto* check = new QCheckBox(hv::ui::ToQString(box.Caption), CommonTabSheet);
        check->setObjectName(QString::fromLatin1(box.Name));
        common->addWidget(check, static_cast<int>(i), 0);
        CommonBoxes[i] = check;
        // The box is recognised by its option, not by its place in the table, so the table can be
        // reordered; both this box and the auto-pause one are used below and so need their entries
        // in it.
        if (box.Option == &TGameContext::ColoredBoard) {
            ColoredBoardCheckBox = check;
            common->addWidget(PultColorButton, static_cast<int>(i), 1, Qt::AlignLeft);
        }
        if (box.Option == &TGameContext::AutoPause)
            AutoPauseCheckBox = check;
        connect(check, &QCheckBox::toggled, this, &TOptionsForm::DataChangedClick);
    }
    common->setColumnStretch(2, 1);
    common->setRowStretch(static_cast<int>(hv::CommonTabBoxes.size()), 1);
    auto* ec = new QVBoxLayout(ECTabSheet);
    for (size_t i = 0; i < hv::ECTabBoxes.size(); ++i) {
        const auto& box = hv::ECTabBoxes[i];
        auto* check = new QCheckBox(hv::ui::ToQString(box.Caption), ECTabSheet);
        check->setObjectName(QString::fromLatin1(box.Name));
        ec->addWidget(check);
        ECBoxes[i] = check;
        connect(check, &QCheckBox::toggled, this, &TOptionsForm::DataChangedClick);
    }
    ec->addStretch();
    connect(ColoredBoardCheckBox, &QCheckBox::toggled, this, &TOptionsForm::ColoredBoardCheckBoxClick);
    // Connected after DataChangedClick, and Qt runs slots in connection order, so Apply is already
    // enabled when the auto-pause warning appears.
    connect(AutoPauseCheckBox, &QCheckBox::toggled, this, &TOptionsForm::AutoPauseCheckBoxClick);

    QBoxLayout* buttons = hv::ui::MakeApplyButtons(this, OkButton, CancelButton, ApplyButton);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);
    layout->setContentsMargins(5, 5, 5, 5);
    setFixedSize(sizeHint().expandedTo(QSize(578, 488)));

    PultColorDialog = new QColorDialog(this);
    ExecColorDialog = [](QColorDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    connect(PultColorButton, &QPushButton::clicked, this, &TOptionsForm::PultColorButtonClick);
    connect(OkButton, &QPushButton::clicked, this, &TOptionsForm::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TOptionsForm::CancelButtonClick);
    connect(ApplyButton, &QPushButton::clicked, this, &TOptionsForm::ApplyButtonClick);

    // Filling toggles the boxes and so runs their handlers; FLoading keeps the auto-pause warning
    // quiet, and the gate is closed again afterwards.
    FLoading = true;
    for (size_t i = 0; i < hv::CommonTabBoxes.size(); ++i)
        CommonBoxes[i]->setChecked(FGame.*(hv::CommonTabBoxes[i].Option));
    for (size_t i = 0; i < hv::ECTabBoxes.size(); ++i)
        ECBoxes[i]->setChecked(FGame.Pult().*(hv::ECTabBoxes[i].Option));
    // setChecked emits toggled only on a change, so a box that stays unchecked never ran its
    // handler; the colour button's state is therefore set here outright.
    PultColorButton->setEnabled(ColoredBoardCheckBox->isChecked());
    FChosenColor = FGame.PultColor;
    FLoading = false;
    ApplyButton->setEnabled(false);
}

// Nothing compares values: ticking a box and unticking it again still leaves Apply enabled.
void TOptionsForm::DataChangedClick() { ApplyButton->setEnabled(true); }

void TOptionsForm::ColoredBoardCheckBoxClick() { PultColorButton->setEnabled(ColoredBoardCheckBox->isChecked()); }

void TOptionsForm::AutoPauseCheckBoxClick()
{
    if (!AutoPauseCheckBox->isChecked() && !FLoading)
        hv::ui::ShowWarning(this, QStringLiteral(
                                      "Выключение этой опции может привести к потере контроля над поездной обстановкой!"));
}

void TOptionsForm::PultColorButtonClick()
{
    // Starts from the last choice made in this window, which may not have reached the game yet.
    PultColorDialog->setCurrentColor(ToQColor(FChosenColor));
    if (!ExecColorDialog(*PultColorDialog))
        return;
    FChosenColor = FromQColor(PultColorDialog->currentColor());
    DataChangedClick();
}

void TOptionsForm::ApplyChanges()
{
    if (!ApplyButton->isEnabled())
        return;
    // Values are written in the order of GameOptionApplyOrder, not in tab order; the inner loop
    // finds each option's box, and an option missing from that list would not be written.
    for (const auto option : hv::GameOptionApplyOrder)
        for (size_t i = 0; i < hv::CommonTabBoxes.size(); ++i)
            if (hv::CommonTabBoxes[i].Option == option)
                FGame.*option = CommonBoxes[i]->isChecked();
    FGame.PultColor = hv::ClampPultColor(FChosenColor);

    if (NotebookForm)
        NotebookForm->AutoOpenCheckBox->setChecked(FGame.NotebookAutoOpen);
    if (FTargets.SyncTelephone)
        FTargets.SyncTelephone(FGame.TelephoneAutoScroll, FGame.TelephoneAutoClose);

    for (size_t i = 0; i < hv::ECTabBoxes.size(); ++i)
        FGame.Pult().*(hv::ECTabBoxes[i].Option) = ECBoxes[i]->isChecked();

    if (FTargets.Board)
        FTargets.Board->SetBorderWidth(FGame.ShowPultGrid ? 1 : 0);
    // The repaint steps follow the writes because they work from the new values: the colours from
    // PultColor and ColoredBoard, the background from the joint and label options.
    if (FTargets.ApplyPultColors)
        FTargets.ApplyPultColors();
    // Joints, labels and the coloured cells are drawn into the background.
    if (FTargets.Board)
        FTargets.Board->Redraw();
    if (FTargets.RefreshPultCells)
        FTargets.RefreshPultCells();
}

void TOptionsForm::ApplyButtonClick()
{
    // The button is disabled only afterwards: ApplyChanges returns at once when it finds it
    // disabled.
    ApplyChanges();
    ApplyButton->setEnabled(false);
}

void TOptionsForm::OkButtonClick()
{
    ApplyChanges();
    accept();
}

// Changes already stored with Apply stay; only later ones are dropped.
void TOptionsForm::CancelButtonClick() { reject(); }
