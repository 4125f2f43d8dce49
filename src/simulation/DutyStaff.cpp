/*
 * Renames the duty officer at a shift change and edits staff entries, working directly on the
 * workers held by the game. Both edits trim the three names first and test them before the first
 * write, so a refusal leaves the worker as it was. Worker 0 is the officer on duty, so the
 * handover label names the outgoing officer only until EnterOnDuty succeeds.
 */
#include "DutyStaff.h"

#include "GameUnit.h"
#include "TaskListUnit.h"

std::string TrimName(std::string_view text)
{
    // Bytes of multibyte UTF-8 characters are all above the space, so bytes are safe to cut.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::string HandoverLabel(const TGame& game)
{
    const TWorker* officer = game.GetWorker(0);
    return hv::FillFormat("В %s дежурство сдал ДСП %s.",
                          {game.GetShortTimeText(), officer ? officer->GetShortName() : std::string()});
}

TEntryResult EnterOnDuty(TGame& game, std::string_view surname, std::string_view firstName,
                         std::string_view lastName)
{
    const std::string names[3] = {TrimName(surname), TrimName(firstName), TrimName(lastName)};
    TWorker* officer = game.GetWorker(0);
    if (!officer || names[0].empty() || names[1].empty() || names[2].empty())
        return {TEntryOutcome::EmptyField, {}};
    // Surname first, single spaces between: the search compares this joined form, so the order
    // matters.
    const std::string fullName = names[0] + " " + names[1] + " " + names[2];
    const int32_t listed = game.FindWorker(fullName);
    if (listed >= 0)
        return {TEntryOutcome::AlreadyListed,
                hv::FillFormat("%s уже находится в списке работников в данной вводной (ID: ",
                               {fullName}) +
                    std::to_string(listed) + ", должность: " + game.GetWorker(listed)->Post + ")!"};
    // Copied before the overwrite, since the message below names both the old and the new officer.
    const std::string oldSurname = officer->Surname;
    officer->Surname = names[0];
    officer->FirstName = names[1];
    officer->LastName = names[2];
    game.TelephoneSink().AddMessage(
        0, hv::FillFormat("В %s дежурство принял ДСП %s. Дежурство сдал ДСП %s.",
                          {game.GetShortTimeText(), names[0], oldSurname}));
    return {TEntryOutcome::Done, {}};
}

std::string StaffRow(const TGame& game, int worker)
{
    const TWorker* staff = game.GetWorker(worker);
    // With no such worker the row keeps its number and tab, so 7 gives "7." and a tab.
    return std::to_string(worker) + ".\t" + (staff ? staff->GetStaffLine() : std::string());
}

bool ApplyStaffEdit(TGame& game, int worker, std::string_view surname, std::string_view firstName,
                    std::string_view lastName, uint32_t textColor)
{
    const std::string names[3] = {TrimName(surname), TrimName(firstName), TrimName(lastName)};
    TWorker* staff = game.GetWorker(worker);
    if (!staff || names[0].empty() || names[1].empty() || names[2].empty())
        return false;
    staff->Surname = names[0];
    staff->FirstName = names[1];
    staff->LastName = names[2];
    staff->TextColor = textColor;
    return true;
}
