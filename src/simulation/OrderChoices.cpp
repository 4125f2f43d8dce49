/*
 * Turns a task kind and a subscriber into the words, the choices and the Data lines of an order.
 * The public functions look the kind up with FindTaskKind and go by the entry's DialogClass, so a
 * new dialog class has to be fitted into the text, the choices, the line count and the data alike.
 * Nothing is kept between calls: the choice OrderData takes is a position in the list OrderChoices
 * builds for the same game, kind and subscriber.
 */
#include "OrderChoices.h"

#include "AbonentsUnit.h"
#include "GameUnit.h"
#include "TaskListUnit.h"

namespace {

// An index for which the panel gives no post yields an empty name, so the text still gets its
// argument.
std::string PostName(const TGame& game, int index)
{
    const TEC* post = game.Pult().GetEC(index);
    return post ? post->Name : std::string();
}

}  // namespace

std::string OrderDialogText(const TGame& game, int64_t kind, const TAbonent& abonent)
{
    const TDialogIdentifier* entry = FindTaskKind(kind);
    if (!entry)
        return {};
    switch (entry->DialogClass) {
    case TDialogClass::SimpleDialog:
    case TDialogClass::Barrier:
        return entry->CommandText;
    case TDialogClass::ReverseAutoblock:
        return hv::FillFormat(entry->CommandText,
                              {PostName(game, abonent.Object1ID), PostName(game, abonent.Object2ID)});
    case TDialogClass::CrossingDialog: {
        const TCrossing* crossing = game.Pult().GetCrossing(abonent.Object1ID);
        return hv::FillFormat(entry->CommandText, {crossing ? crossing->Name : std::string()});
    }
    }
    return {};
}

TStringList OrderChoices(const TGame& game, int64_t kind, const TAbonent& abonent)
{
    const TDialogIdentifier* entry = FindTaskKind(kind);
    TStringList names;
    if (!entry)
        return names;
    if (entry->DialogClass == TDialogClass::Barrier) {
        if (const TServicePoint* point = game.GetServicePoint(abonent.Object1ID))
            point->FillSectionNames(names);
    } else if (entry->DialogClass == TDialogClass::ReverseAutoblock) {
        // The tracks come from the line post, Object2ID; the neighbour post, Object1ID, has no say
        // in the choice.
        if (const TEC* line = game.Pult().GetEC(abonent.Object2ID))
            line->GetRegionNames(names);
    }
    return names;
}

bool OrderOffersAuxiliaryMode(const TGame& game, int64_t kind, const TAbonent& abonent)
{
    const TDialogIdentifier* entry = FindTaskKind(kind);
    const TEC* line = game.Pult().GetEC(abonent.Object2ID);
    return entry && entry->DialogClass == TDialogClass::ReverseAutoblock && line && line->ECType == etAutoblock;
}

// These counts must agree with the lists OrderData returns for the same dialog class.
size_t OrderDataLineCount(int64_t kind)
{
    const TDialogIdentifier* entry = FindTaskKind(kind);
    if (!entry)
        return 0;
    switch (entry->DialogClass) {
    case TDialogClass::SimpleDialog:
        return 0;
    case TDialogClass::Barrier:
    case TDialogClass::CrossingDialog:
        return 1;
    case TDialogClass::ReverseAutoblock:
        return 4;
    }
    return 0;
}

std::optional<TStringList> OrderData(const TGame& game, int64_t kind, const TAbonent& abonent, int choice,
                                     bool auxiliary)
{
    const TDialogIdentifier* entry = FindTaskKind(kind);
    if (!entry)
        return std::nullopt;
    // With three choices, 0 to 2 pass and -1 or 3 do not. A missing service point or line post
    // gives an empty list, so no choice passes, and the Barrier case relies on this when it uses
    // the service point without a null test.
    const auto chosen = [&]() {
        const TStringList choices = OrderChoices(game, kind, abonent);
        return choice >= 0 && static_cast<size_t>(choice) < choices.size();
    };
    switch (entry->DialogClass) {
    case TDialogClass::SimpleDialog:
        // An empty list is an order that carries no Data, unlike nullopt, which means no order.
        return TStringList{};
    case TDialogClass::Barrier:
        if (!chosen())
            return std::nullopt;
        // A track is written as the section number behind the choice, while a stage below writes
        // the choice itself.
        return TStringList{std::to_string(game.GetServicePoint(abonent.Object1ID)->GetSection(choice))};
    case TDialogClass::ReverseAutoblock:
        if (!chosen())
            return std::nullopt;
        return TStringList{std::to_string(abonent.Object1ID), std::to_string(abonent.Object2ID),
                           std::to_string(choice),
                           auxiliary && OrderOffersAuxiliaryMode(game, kind, abonent) ? "1" : "0"};
    case TDialogClass::CrossingDialog:
        return TStringList{std::to_string(abonent.Object1ID)};
    }
    return std::nullopt;
}
