#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TGame;

// The entry on duty and the staff office, without their windows.

// A name as typed into a field: spaces and control characters cut off at both ends.
std::string TrimName(std::string_view text);

// "В hh:mm дежурство сдал ДСП <short name of worker 0>.": the shift being handed over.
std::string HandoverLabel(const TGame& game);

enum class TEntryOutcome {
    EmptyField,      // a name is empty after trimming: refused with the beep
    AlreadyListed,   // another worker (or worker 0 itself) has that full name: the warning
    Done,            // worker 0 renamed and the handover spoken
};

struct TEntryResult {
    TEntryOutcome Outcome;
    std::string Warning;   // the warning's text for AlreadyListed
};

// The trainee takes the shift over under the three names: worker 0 gets them and then announces the
// handover in the chat, under the new name. A game without worker 0 refuses it as an empty field.
TEntryResult EnterOnDuty(TGame& game, std::string_view surname, std::string_view firstName,
                         std::string_view lastName);

// The staff office's row of worker i: its index, a tab, its short name, a tab, its post.
std::string StaffRow(const TGame& game, int worker);

// The staff office's Apply: the worker gets the three trimmed names and the colour. False (nothing
// changed) when a name is empty or there is no such worker.
bool ApplyStaffEdit(TGame& game, int worker, std::string_view surname, std::string_view firstName,
                    std::string_view lastName, uint32_t textColor);
