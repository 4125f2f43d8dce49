#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "FormSupport.h"

class QCheckBox;
class QColorDialog;
class QPushButton;
class QTabWidget;
class TCellGameBoard;
class TGame;

// What the options window acts on besides the game: the panel board and the windows that show
// options of their own. Any of them may be absent.
struct TOptionsTargets {
    TCellGameBoard* Board = nullptr;
    std::function<void()> ApplyPultColors;
    std::function<void()> RefreshPultCells;
    // The selector's auto-scroll and auto-close boxes.
    std::function<void(bool autoScroll, bool autoClose)> SyncTelephone;
};

// The game's display and behaviour options and the panel's interlocking options. Values reach
// the game only through the Apply gate: "Применить" or "Ок" after a change; every other way of
// closing applies nothing. Shown modally and freed when closed.
class TOptionsForm : public hv::ui::TCenteredDialog {
public:
    TOptionsForm(QWidget* parent, TGame& game, TOptionsTargets targets = {});

    void ApplyChanges();
    void ApplyButtonClick();
    void OkButtonClick();
    void CancelButtonClick();
    void DataChangedClick();
    void ColoredBoardCheckBoxClick();
    void AutoPauseCheckBoxClick();
    void PultColorButtonClick();

    // The chooser's colour: what "Ок" stores (held within range) once a change is applied.
    uint32_t ChosenColor() const { return FChosenColor; }

    QTabWidget* PageControl;
    QWidget* CommonTabSheet;
    QWidget* ECTabSheet;
    std::array<QCheckBox*, 16> CommonBoxes{};   // in the order of the tab, see CommonTabBoxes
    std::array<QCheckBox*, 14> ECBoxes{};
    QCheckBox* ColoredBoardCheckBox = nullptr;
    QCheckBox* AutoPauseCheckBox = nullptr;
    QPushButton* PultColorButton;
    QPushButton* OkButton;
    QPushButton* CancelButton;
    QPushButton* ApplyButton;
    QColorDialog* PultColorDialog;

    // Runs the colour chooser modally; true when a colour was chosen. The chooser itself unless a
    // test answers in its place.
    std::function<bool(QColorDialog& dialog)> ExecColorDialog;

private:
    TGame& FGame;
    TOptionsTargets FTargets;
    bool FLoading = false;
    uint32_t FChosenColor = 0;
};
