/*
 * Derives the selector's button states, order entries and chat export from the game and its
 * subscribers, keeping no state of its own.
 */
#include "SelectorTexts.h"

#include "AbonentsUnit.h"
#include "GameUnit.h"
#include "TaskListUnit.h"
#include "core/Cp1251.h"

TAbonentButton AbonentButton(const TGame& game, int index)
{
    TAbonentButton button;
    // Index 23 lands in column 3 of row 2: Left 264, Top 80.
    button.Left = (index % 10) * 88;
    button.Top = (index / 10) * 40;
    const TAbonent* abonent = game.Telephone().GetAbonent(index);
    if (!abonent)
        return button;
    button.Caption = abonent->ButtonCaption;
    // A negative Worker means nobody answers: the button keeps its caption but has no action, and
    // Enabled stays true.
    if (abonent->Worker < 0)
        return button;
    const TWorker* worker = game.GetWorker(abonent->Worker);
    button.Hint = worker ? worker->Post : std::string();
    button.HasAction = true;
    button.Enabled = abonent->GetTaskCount() > 0;
    return button;
}

std::string CallingText(const TGame& game, const TAbonent& abonent)
{
    return hv::FillFormat("Вызываем: %s", {hv::WorkerSignature(game, abonent.Worker)});
}

TStringList AbonentOrders(const TAbonent& abonent)
{
    TStringList orders;
    for (int i = 0; i < abonent.GetTaskCount(); ++i) {
        const TDialogIdentifier* kind = FindTaskKind(abonent.GetTask(i));
        // An unknown kind still adds an empty entry, so positions in the list match the task
        // indexes.
        orders.push_back(kind ? kind->ActionText : "");
    }
    return orders;
}

std::string ChatExportBytes(const std::string& chat)
{
    std::string text;
    const TStringList lines = hv::SplitStringListText(chat);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The break goes before each line but the first, so the text gets none after its last
        // line.
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    return hv::Utf8ToCp1251(text);
}
