#include "OrderChoices.h"

#include "AbonentsUnit.h"
#include "GameUnit.h"
#include "TaskListUnit.h"

namespace {

const TEC* Post(int index)
{
    const TGame* game = OpenGame();
    return game ? game->Pult().GetEC(index) : nullptr;
}

std::string PostName(int index)
{
    const TEC* post = Post(index);
    return post ? post->Name : std::string();
}

const TServicePoint* ServicePoint(const TAbonent& abonent)
{
    const TGame* game = OpenGame();
    return game ? game->GetServicePoint(abonent.Object1ID) : nullptr;
}

}  // namespace

std::string OrderDialogText(int64_t kind, const TAbonent& abonent)
{
    const TDialogIdentifier* entry = FindTaskKind(kind);
    if (!entry)
        return {};
    switch (entry->DialogClass) {
    case TDialogClass::SimpleDialog:
    case TDialogClass::Barrier:
        return entry->CommandText;
    case TDialogClass::ReverseAutoblock:
        return hv::FillFormat(entry->CommandText, {PostName(abonent.Object1ID), PostName(abonent.Object2ID)});
    case TDialogClass::CrossingDialog: {
        const TGame* game = OpenGame();
        const TCrossing* crossing = game ? game->Pult().GetCrossing(abonent.Object1ID) : nullptr;
        return hv::FillFormat(entry->CommandText, {crossing ? crossing->Name : std::string()});
    }
    }
    return {};
}

TStringList OrderChoices(int64_t kind, const TAbonent& abonent)
{
    const TDialogIdentifier* entry = FindTaskKind(kind);
    TStringList names;
    if (!entry)
        return names;
    if (entry->DialogClass == TDialogClass::Barrier) {
        if (const TServicePoint* point = ServicePoint(abonent))
            point->FillSectionNames(names);
    } else if (entry->DialogClass == TDialogClass::ReverseAutoblock) {
        if (const TEC* line = Post(abonent.Object2ID))
            line->GetRegionNames(names);
    }
    return names;
}

bool OrderOffersAuxiliaryMode(int64_t kind, const TAbonent& abonent)
{
    const TDialogIdentifier* entry = FindTaskKind(kind);
    const TEC* line = Post(abonent.Object2ID);
    return entry && entry->DialogClass == TDialogClass::ReverseAutoblock && line && line->ECType == etAutoblock;
}

std::optional<TStringList> OrderData(int64_t kind, const TAbonent& abonent, int choice, bool auxiliary)
{
    const TDialogIdentifier* entry = FindTaskKind(kind);
    if (!entry)
        return std::nullopt;
    const auto chosen = [&]() {
        const TStringList choices = OrderChoices(kind, abonent);
        return choice >= 0 && static_cast<size_t>(choice) < choices.size();
    };
    switch (entry->DialogClass) {
    case TDialogClass::SimpleDialog:
        return TStringList{};
    case TDialogClass::Barrier:
        if (!chosen())
            return std::nullopt;
        return TStringList{std::to_string(ServicePoint(abonent)->GetSection(choice))};
    case TDialogClass::ReverseAutoblock:
        if (!chosen())
            return std::nullopt;
        return TStringList{std::to_string(abonent.Object1ID), std::to_string(abonent.Object2ID),
                           std::to_string(choice),
                           auxiliary && OrderOffersAuxiliaryMode(kind, abonent) ? "1" : "0"};
    case TDialogClass::CrossingDialog:
        return TStringList{std::to_string(abonent.Object1ID)};
    }
    return std::nullopt;
}
