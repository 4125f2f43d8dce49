#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "model/Logic.h"

class TAbonent;
class TGame;

// What an order dialog shows and what its OK gives, without the dialog: the window and the scenario
// tool's `order` both build an order's Data here and speak it through GiveOrder, so a headless run
// gives the words and the task that the window gives.

// The dialog's text: the kind's command text, for a stage filled with the names of the
// subscriber's neighbour post and line post, for a crossing with the crossing's name. Empty for a
// kind outside the catalogue.
std::string OrderDialogText(const TGame& game, int64_t kind, const TAbonent& abonent);

// The entries the dialog lets the trainee choose from: the tracks of the subscriber's service point
// or the tracks (regions) of its stage; none for the dialogs without a choice.
TStringList OrderChoices(const TGame& game, int64_t kind, const TAbonent& abonent);

// Whether a stage dialog offers the auxiliary mode: only on an automatic block.
bool OrderOffersAuxiliaryMode(const TGame& game, int64_t kind, const TAbonent& abonent);

// How many lines of Data the dialog of that kind writes: one for a track or a crossing, four for a
// stage, none for the orders without a choice or a kind outside the catalogue.
size_t OrderDataLineCount(int64_t kind);

// The Data of the order with entry `choice` of the choices chosen and the auxiliary mode as ticked
// (ignored where it is not offered). Nothing when the dialog has a choice and `choice` is no entry of
// it (an empty list), or for a kind outside the catalogue: there is no order to give.
std::optional<TStringList> OrderData(const TGame& game, int64_t kind, const TAbonent& abonent, int choice,
                                     bool auxiliary);
