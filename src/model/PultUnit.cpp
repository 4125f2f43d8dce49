#include "PultUnit.h"

namespace {
TPult* CurrentPult = nullptr;
}

TPult* Pult() { return CurrentPult; }

TPult::TPult() : Diesel(std::make_unique<TDiesel>()), Clock(std::make_unique<TClock>()) { CurrentPult = this; }

TPult::~TPult()
{
    if (CurrentPult == this)
        CurrentPult = nullptr;
}

void TPult::LoadFromXml(const TXmlNode& node) { TFlaggedObject::LoadFromXml(node); }

void TPult::SaveToXml(TXmlNode& node) const { TFlaggedObject::SaveToXml(node); }

void TPult::Step() {}
