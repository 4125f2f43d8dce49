#pragma once

#include <array>
#include <functional>
#include <string>

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QString>

#include "core/Sinks.h"
#include "simulation/AbonentsUnit.h"
#include "simulation/TaskListUnit.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTextEdit;
class QWidget;
class TGame;
class TTelephoneForm;

namespace hv::ui {

// A worker's chat colour (red in the low byte) as Qt takes it, and back.
QColor ToQColor(uint32_t color);
uint32_t FromQColor(const QColor& color);

// The black lists of the selector and the order dialogs, in light green; rows 18 pixels high.
QString OrderListStyle(bool bold);
// The entries of a dialog's choice, the first one selected.
void FillOrderList(QListWidget& list, const TStringList& entries);

}  // namespace hv::ui

// What every order dialog has: the text of the order, the OK button and the task identity in its
// tag. The dialog classes fill their own controls at creation; the selector does the rest.
class TOrderDialog : public QDialog {
    Q_OBJECT
public:
    // Owned by `owner` (the main window); each class is made for the selector's chosen subscriber
    // and the kind of the chosen order entry, and fills its controls from them.
    TOrderDialog(TTelephoneForm& selector, QWidget* owner);

    QLabel* StaticText1 = nullptr;
    QPushButton* OkButton = nullptr;
    // Kind in the high word, subscriber in the low word: what OK orders, and for whom.
    TTaskIdent Tag = 0;
    // What OK does; a class that leaves it empty gets the selector's plain order.
    std::function<void()> OkHandler;

protected:
    // Made by the classes that have a choice: the text over the dialog's controls and its OK.
    QLabel* MakeStaticText(int width, int height);
    QPushButton* MakeOkButton();
    // The subscriber the order is for, from the tag.
    const TAbonent* TagAbonent() const;
    // OK of a dialog with a choice: the order with that entry while the simulation runs, else the
    // beep; the beep too when there is no entry to order. The dialog closes in every case.
    void OrderChoice(int choice, bool auxiliary);
    void showEvent(QShowEvent* event) override;

    QPointer<TTelephoneForm> Selector;
};

// The telephone selector: fifty subscriber buttons, the chosen subscriber's orders, and the chat.
// The chat is the telephone's chat text, kept by the same recorder that the scenario tool uses; the
// window shows it and colours each new line by its speaker. While it exists it is the game's
// telephone sink, so the tasks speak and free their buttons through it.
class TTelephoneForm : public QDialog, public ITelephoneSink {
    Q_OBJECT
public:
    // Whether the simulation runs now: the order dialogs give orders only then.
    using TRunningQuery = std::function<bool()>;
    // Asks for the file the chat is exported to; an empty name cancels.
    using TFileChooser = std::function<QString(QWidget* parent, const QString& startDir)>;

    TTelephoneForm(TGame& game, QWidget* owner, TRunningQuery running, QString startDir = {});
    ~TTelephoneForm() override;

    void AddMessage(int worker, const std::string& text) override;
    void EnableAbonentButton(int abonent, bool enabled) override;
    bool GetChatText(std::string& text) const override;

    TGame& Game() const { return FGame; }
    bool IsRunning() const { return FRunning && FRunning(); }

    QPushButton* AbonentButton(int index) const;
    void AbonentButtonClick(int index);
    void ActionListBoxDblClick();
    // OK of a dialog without a choice: the command text into the chat, then the task.
    void DialogOkButtonClick(TOrderDialog& dialog);
    void ClearButtonClick();
    void ExportButtonClick();
    // The two check boxes show the game's options again (after the options window changed them).
    void ShowOptions();

    QLabel* SelectedAbonentLabel = nullptr;
    QListWidget* ActionListBox = nullptr;
    QTextEdit* ChatRichEdit = nullptr;
    QPushButton* CloseButton = nullptr;
    QPushButton* ClearButton = nullptr;
    QPushButton* ExportButton = nullptr;
    QCheckBox* AutoScrollCheckBox = nullptr;
    QCheckBox* AutoCloseCheckBox = nullptr;

    // The export's file chooser; tests put their own.
    TFileChooser ChooseExportFile;

private:
    void ShowOrderHint(int row);
    // The open order dialog of that class among the owner's windows; nullptr when none.
    TOrderDialog* FindOrderDialog(TDialogClass dialogClass) const;
    TOrderDialog* MakeOrderDialog(TDialogClass dialogClass, int kind, int abonent);

    TGame& FGame;
    QWidget* FOwner;
    TRunningQuery FRunning;
    QString FStartDir;
    TChatRecorder FChat;
    std::array<QPushButton*, TTelephone::AbonentCount> FButtons{};
};

// The selector of the open simulation; null while there is none.
extern TTelephoneForm* TelephoneForm;
