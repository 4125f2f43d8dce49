#pragma once

#include <QDialog>
#include <QPointer>

#include "core/Sinks.h"

class QListWidget;
class QPushButton;
class TGameContext;
class TPult;
class TVisInform;

// "Ведомость пломб на устройствах СЦБ": one row for each button under a register cap with the
// state and time of its seal, and the two totals. While it is open it is the game's seal
// register listener, so every seal change on the panel rebuilds it at once. It frees itself when
// closed.
class TSealListForm : public QDialog, public ISealRegisterListener {
    Q_OBJECT
public:
    TSealListForm(TGameContext& game, const TPult& pult, QWidget* parent = nullptr);
    ~TSealListForm() override;

    // Rebuilds the rows and the totals, keeping the row at the top of the view.
    void RefreshList();
    void SealsChanged() override { RefreshList(); }

    QListWidget* SealListBox = nullptr;
    TVisInform* SealTotalVisInform = nullptr;
    TVisInform* SealCountVisInform = nullptr;
    QPushButton* CloseButton = nullptr;

private:
    const TPult& FPult;
};

// The single instance while it exists.
extern QPointer<TSealListForm> SealListForm;
