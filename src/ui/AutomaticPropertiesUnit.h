#pragma once

#include <array>

#include <QDialog>
#include <QImage>
#include <QPointer>

#include "board/BoardBitmap.h"
#include "simulation/SignalPicture.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TPult;
class TSignal;
class TSwitch;

// "Устройства СЦБ": the trainee picks a station signal, a switch or a route section and sees its
// information lines and, for a signal or a switch, its picture as it stands now. The main tick
// refreshes it at every change of the blink phase. It frees itself when closed.
class TAutomaticPropertiesForm : public QDialog {
    Q_OBJECT
public:
    explicit TAutomaticPropertiesForm(TPult& pult, QWidget* parent = nullptr);
    ~TAutomaticPropertiesForm() override;

    void FillObjectList();
    void ShowSelectedObject();
    void DrawSignalBody();
    void DrawSignalLamps();
    void DrawSwitchBase();
    void DrawSwitchPosition();
    // The main tick's call while the panel's blink phase changed: the lines, the lamps of the
    // signal and the points of the switch; then the change is taken as seen.
    void RefreshObject();

    // The picture as it is drawn (145 x 281); ObjectImage shows it.
    const QImage& Picture() const { return FPicture; }
    TSignal* SelectedSignal() const { return FSelectedSignal; }
    TSwitch* SelectedSwitch() const { return FSelectedSwitch; }

    QGroupBox* ObjectTypesRadioGroup = nullptr;
    QButtonGroup* ObjectTypes = nullptr;   // ids 0..2: signals, switches, route sections
    QListWidget* ObjectsListBox = nullptr;
    QPlainTextEdit* InfoMemo = nullptr;
    QLabel* ObjectImage = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* CloseButton = nullptr;

private:
    void ObjectTypesRadioGroupClick();
    void ObjectsListBoxClick();
    int ObjectKind() const;
    TPult& Panel() const { return FPult; }
    void Paint(const hv::TPictureItems& items);

    TPult& FPult;
    TSignal* FSelectedSignal = nullptr;
    TSwitch* FSelectedSwitch = nullptr;
    std::array<TBoardBitmap, hv::SignalSpriteCount> FSignalSprites;
    QImage FPicture;
};

// The single instance while it exists.
extern QPointer<TAutomaticPropertiesForm> AutomaticPropertiesForm;
