/*
 * Copies the game's settings into the fields when the window is built and writes them back on OK
 * or Apply. The enabled state of the Apply button doubles as the "something changed" flag:
 * DataChangedClick sets it, ApplyChanges tests it and ApplyButtonClick clears it. The form works
 * on the caller's game through a reference, so the game has to outlive it.
 */
#include "AdminOptionsUnit.h"

#include <cmath>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include "board/VisInform.h"
#include "simulation/GameUnit.h"

namespace {
// Day 0 of the game's date-time values.
const QDate DateEpoch(1899, 12, 30);
}  // namespace

// Makes a number field of the given width whose key and mouse callbacks report to
// DataChangedClick. That method uses ApplyButton, so no such callback may run before the
// constructor has made the buttons.
TVisInform* TAdminOptionsForm::MakeNumberField(QWidget* parent, int digits)
{
    auto* field = new TVisInform(parent);
    field->SetDataType(TVisInformDataType::dtNumber);
    field->SetColCnt(digits);
    field->SetTabStop(true);
    // Any key or press in a field counts as a change of it.
    field->OnKeyDown = [this](TVisInform*, int&, Qt::KeyboardModifiers) { DataChangedClick(); };
    field->OnCellMouseDown = [this](TCellGameBoard*, TMouseButton, TShiftState, int32_t, int32_t, int32_t, int32_t) {
        DataChangedClick();
    };
    return field;
}

TAdminOptionsForm::TAdminOptionsForm(QWidget* parent, TGame& game) : TCenteredDialog(parent), FGame(game)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Админские настройки симуляции"));
    auto* layout = new QVBoxLayout(this);

    CheckPointGroupBox = new QGroupBox(QStringLiteral("Контрольная точка"), this);
    CheckPointMonthCalendar = new QCalendarWidget(CheckPointGroupBox);
    CheckPointMonthCalendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    CheckPointMonthCalendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    CheckPointTimeVisInform = MakeNumberField(CheckPointGroupBox, 4);
    // The helper made a number field; its type is switched to time before SetTime fills it, while
    // the change callbacks stay in place.
    CheckPointTimeVisInform->SetDataType(TVisInformDataType::dtTime);
    auto* checkPoint = new QGridLayout(CheckPointGroupBox);
    checkPoint->addWidget(CheckPointMonthCalendar, 0, 0, 1, 2);
    checkPoint->addWidget(new QLabel(QStringLiteral("Время"), CheckPointGroupBox), 1, 0);
    checkPoint->addWidget(CheckPointTimeVisInform, 1, 1, Qt::AlignLeft);

    IntervalsGroupBox = new QGroupBox(QStringLiteral("Интервалы"), this);
    auto* intervals = new QFormLayout(IntervalsGroupBox);
    Interval5SecVisInform = MakeNumberField(IntervalsGroupBox, 2);
    Interval6SecVisInform = MakeNumberField(IntervalsGroupBox, 2);
    Interval15SecVisInform = MakeNumberField(IntervalsGroupBox, 2);
    Interval60SecVisInform = MakeNumberField(IntervalsGroupBox, 2);
    Interval210SecVisInform = MakeNumberField(IntervalsGroupBox, 3);
    AutoPauseIntervalVisInform = MakeNumberField(this, 2);
    intervals->addRow(QStringLiteral("5 секунд"), Interval5SecVisInform);
    intervals->addRow(QStringLiteral("6 секунд"), Interval6SecVisInform);
    intervals->addRow(QStringLiteral("15 секунд"), Interval15SecVisInform);
    intervals->addRow(QStringLiteral("60 секунд"), Interval60SecVisInform);
    intervals->addRow(QStringLiteral("210 секунд"), Interval210SecVisInform);

    auto* autoPause = new QHBoxLayout;
    autoPause->addWidget(new QLabel(QStringLiteral("Автопауза, мин."), this));
    autoPause->addWidget(AutoPauseIntervalVisInform);
    autoPause->addStretch();
    ShowDebugInfoCheckBox = new QCheckBox(QStringLiteral("Показывать отладочную информацию"), this);
    ToggleByAdminCheckBox = new QCheckBox(QStringLiteral("Админская занятость секций"), this);

    // Sets the three button pointers as well as returning their layout; the connections and the
    // Apply gate below depend on them.
    QBoxLayout* buttons = hv::ui::MakeApplyButtons(this, OkButton, CancelButton, ApplyButton);

    auto* groups = new QHBoxLayout;
    groups->addWidget(CheckPointGroupBox);
    groups->addWidget(IntervalsGroupBox, 0, Qt::AlignTop);
    layout->addLayout(groups);
    layout->addLayout(autoPause);
    layout->addWidget(ShowDebugInfoCheckBox);
    layout->addWidget(ToggleByAdminCheckBox);
    layout->addLayout(buttons);
    hv::ui::FitToContents(this);

    const TPult& pult = FGame.Pult();
    Interval5SecVisInform->SetNumber(pult.Interval5Sec);
    Interval6SecVisInform->SetNumber(pult.Interval6Sec);
    Interval15SecVisInform->SetNumber(pult.Interval15Sec);
    Interval60SecVisInform->SetNumber(pult.Interval60Sec);
    Interval210SecVisInform->SetNumber(pult.Interval210Sec);
    // The whole part counts days from DateEpoch and the fraction is the time of day: 2.25 becomes
    // 1 January 1900, 06:00. Using floor rather than truncation keeps the fraction non-negative
    // for earlier dates too: -0.25 splits into day -1 and 0.75.
    const double day = std::floor(FGame.CheckDateTime);
    CheckPointMonthCalendar->setSelectedDate(DateEpoch.addDays(static_cast<qint64>(day)));
    CheckPointTimeVisInform->SetTime(FGame.CheckDateTime - day);
    ShowDebugInfoCheckBox->setChecked(FGame.ShowDebugInfo);
    ToggleByAdminCheckBox->setChecked(FGame.ToggleByAdmin);
    AutoPauseIntervalVisInform->SetNumber(FGame.AutoPauseInterval);
    // Today is shown like any other day: the check point is a day of the scenario, not of ours.
    const QDate today = QDate::currentDate();
    // Taking the format of today's weekday keeps the weekend look when today is a Saturday or
    // Sunday.
    CheckPointMonthCalendar->setDateTextFormat(today, CheckPointMonthCalendar->weekdayTextFormat(static_cast<Qt::DayOfWeek>(today.dayOfWeek())));

    // Filled: from now on a change opens the gate.
    connect(CheckPointMonthCalendar, &QCalendarWidget::selectionChanged, this, &TAdminOptionsForm::DataChangedClick);
    connect(ShowDebugInfoCheckBox, &QCheckBox::toggled, this, &TAdminOptionsForm::DataChangedClick);
    connect(ToggleByAdminCheckBox, &QCheckBox::toggled, this, &TAdminOptionsForm::DataChangedClick);
    connect(OkButton, &QPushButton::clicked, this, &TAdminOptionsForm::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TAdminOptionsForm::CancelButtonClick);
    connect(ApplyButton, &QPushButton::clicked, this, &TAdminOptionsForm::ApplyButtonClick);
    // The window starts with the gate closed, so OK without a change writes nothing to the game.
    ApplyButton->setEnabled(false);
}

// Nothing compares old and new values: typing a number and then restoring it still counts as a
// change.
void TAdminOptionsForm::DataChangedClick() { ApplyButton->setEnabled(true); }

// Writes all the fields, not just the edited ones, and does nothing while Apply is disabled. The
// five intervals go to the panel, the rest to the game itself.
void TAdminOptionsForm::ApplyChanges()
{
    if (!ApplyButton->isEnabled())
        return;
    TPult& pult = FGame.Pult();
    // The casts narrow to 16 bits, which holds any three-digit number, the widest these interval
    // fields are made for.
    pult.Interval5Sec = static_cast<uint16_t>(Interval5SecVisInform->GetNumber());
    pult.Interval6Sec = static_cast<uint16_t>(Interval6SecVisInform->GetNumber());
    pult.Interval15Sec = static_cast<uint16_t>(Interval15SecVisInform->GetNumber());
    pult.Interval60Sec = static_cast<uint16_t>(Interval60SecVisInform->GetNumber());
    pult.Interval210Sec = static_cast<uint16_t>(Interval210SecVisInform->GetNumber());
    // Reverses the split made in the constructor: whole days since DateEpoch plus the time as a
    // fraction of a day.
    FGame.CheckDateTime = static_cast<double>(DateEpoch.daysTo(CheckPointMonthCalendar->selectedDate())) +
                          CheckPointTimeVisInform->GetTime();
    FGame.ShowDebugInfo = ShowDebugInfoCheckBox->isChecked();
    FGame.ToggleByAdmin = ToggleByAdminCheckBox->isChecked();
    FGame.AutoPauseInterval = static_cast<uint16_t>(AutoPauseIntervalVisInform->GetNumber());
}

void TAdminOptionsForm::ApplyButtonClick()
{
    // This has to come before the button is disabled, because ApplyChanges returns at once when it
    // finds the gate closed. Closing the gate afterwards means a following OK does not write the
    // same values again.
    ApplyChanges();
    ApplyButton->setEnabled(false);
}

void TAdminOptionsForm::OkButtonClick()
{
    ApplyChanges();
    accept();
}

// Drops the edits still in the fields; values already written by an earlier Apply stay in the
// game.
void TAdminOptionsForm::CancelButtonClick() { reject(); }
