#include "PultCell.h"

#include "Constants.h"
#include "GameContext.h"
#include "PultUnit.h"

namespace {

const TSubBlockLayer* LayerAt(const std::array<TSubBlockLayer, TPultCell::LayerCount>& layers, int layer)
{
    return layer >= 0 && layer < TPultCell::LayerCount ? &layers[static_cast<size_t>(layer)] : nullptr;
}

// A line break goes only between parts, never in front of the first one.
void AddHintLine(std::string& hint, const std::string& line)
{
    if (!hint.empty())
        hint += '\r';
    hint += line;
}

void AddObjectLine(std::string& hint, const TECObject* object)
{
    if (object)
        AddHintLine(hint, object->GetHintTitle() + " " + object->Name);
}

}  // namespace

void TPultCell::LoadFromXml(const TXmlNode& node)
{
    TPointedObject::LoadFromXml(node);
    Section1 = hv::ReadInt16(node, "Section1", -1);
    Section2 = hv::ReadInt16(node, "Section2", -1);
    Signal1 = hv::ReadInt16(node, "Signal1", -1);
    Signal2 = hv::ReadInt16(node, "Signal2", -1);
    Switch = hv::ReadInt16(node, "Switch", -1);
    EC = hv::ReadInt16(node, "EC", -1);
    Region = hv::ReadInt16(node, "Region", -1);
    Crossing = hv::ReadInt16(node, "Crossing", -1);
    Algorithm = hv::ReadInt16(node, "Algorithm", 0);
    SealDateTime = node.ReadAttributeFloat("SealDateTime", 0);
    CellHintIndex = hv::ReadInt32(node, "CellHintIndex", -1);

    // A layer the document does not describe stays empty.
    SubBlockLayers.fill(TSubBlockLayer{});
    for (const TXmlNode* child : node.RequiredNode("SubBlockLayers").ChildElements()) {
        const int64_t id = child->ReadAttributeInteger("ID", 0);
        if (id < 0 || id >= LayerCount)
            continue;
        TSubBlockLayer& layer = SubBlockLayers[static_cast<size_t>(id)];
        layer.SubBlock = hv::ReadInt16(*child, "SubBlock", -1);
        layer.Phase = hv::ReadInt16(*child, "Phase", 0);
    }
}

void TPultCell::SaveToXml(TXmlNode& node) const
{
    TPointedObject::SaveToXml(node);
    node.WriteAttributeInteger("Section1", Section1);
    node.WriteAttributeInteger("Section2", Section2);
    node.WriteAttributeInteger("Signal1", Signal1);
    node.WriteAttributeInteger("Signal2", Signal2);
    node.WriteAttributeInteger("Switch", Switch);
    node.WriteAttributeInteger("EC", EC);
    node.WriteAttributeInteger("Region", Region);
    node.WriteAttributeInteger("Crossing", Crossing);
    node.WriteAttributeInteger("Algorithm", Algorithm);
    node.WriteAttributeFloat("SealDateTime", SealDateTime);
    node.WriteAttributeInteger("CellHintIndex", CellHintIndex);

    TXmlNode* layers = node.NodeNew("SubBlockLayers");
    for (int i = 0; i < LayerCount; ++i) {
        const TSubBlockLayer& layer = SubBlockLayers[static_cast<size_t>(i)];
        if (layer.SubBlock < 0)
            continue;
        TXmlNode* child = layers->NodeNew("SubBlockLayer");
        child->WriteAttributeInteger("ID", i);
        child->WriteAttributeInteger("SubBlock", layer.SubBlock);
        child->WriteAttributeInteger("Phase", layer.Phase);
    }
}

const TSubBlockLayer* TPultCell::GetLayer(int layer) const { return LayerAt(SubBlockLayers, layer); }

int16_t TPultCell::GetLayerBlock(int layer) const
{
    const TSubBlockLayer* l = GetLayer(layer);
    if (!l)
        return -1;
    // A switch key with its red cap on shows the capped key, the picture block behind it.
    if (layer == 3 && Algorithm == 4)
        if (const TSwitch* sw = Pult() ? Pult()->GetSwitch(Switch) : nullptr; sw && sw->HasRedCap())
            return static_cast<int16_t>(l->SubBlock + 1);
    return l->SubBlock;
}

void TPultCell::SetLayerPhase(int layer, int16_t value)
{
    if (layer >= 0 && layer < LayerCount)
        SubBlockLayers[static_cast<size_t>(layer)].Phase = value;
}

bool TPultCell::IsCap() const
{
    const int16_t block = GetLayerBlock(3);
    return block >= FirstCapBlock && block <= LastCapBlock;
}

bool TPultCell::IsRegisterCap() const
{
    const int16_t block = GetLayerBlock(3);
    return block >= FirstCapBlock && block <= LastRegisterCapBlock;
}

int16_t TPultCell::CapFrame() const
{
    // The cap's frame as far as its seal is concerned: the phase. A held button would show the
    // frame behind an open cap, which reads as not sealed all the same.
    return SubBlockLayers[3].Phase;
}

std::string TPultCell::GetHint() const
{
    std::string hint(hv::CellHintText(CellHintIndex));
    const TPult* pult = Pult();
    if (!pult)
        return hint;

    if (const TEC* post = pult->GetEC(EC)) {
        std::string line = post->Name;
        if (const TRegion* region = post->GetRegion(Region))
            line += " " + region->Name;
        AddHintLine(hint, line);
    }
    AddObjectLine(hint, pult->GetSection(Section1));
    if (Section2 != Section1)
        AddObjectLine(hint, pult->GetSection(Section2));
    const TSignal* signal1 = pult->GetSignal(Signal1);
    if (signal1 && !signal1->HasAnyFlag(sgNoHint))
        AddObjectLine(hint, signal1);
    if (Signal2 != Signal1)
        if (const TSignal* signal2 = pult->GetSignal(Signal2); signal2 && !signal2->HasAnyFlag(sgNoHint))
            AddObjectLine(hint, signal2);
    if (const TSwitch* sw = pult->GetSwitch(Switch))
        AddHintLine(hint, sw->GetHintTitle() + " " + sw->GetFullName());
    AddObjectLine(hint, pult->GetCrossing(Crossing));
    return hint;
}

std::string TPultCell::GetSealText() const
{
    std::string text = CapFrame() == spSealed ? "Навешена" : "Снята";
    text += ' ';
    if (SealDateTime == 0)
        text += "с начала симуляции";
    else
        text += hv::FormatDDMM(SealDateTime) + " в " + hv::FormatHHMM(SealDateTime);
    return text;
}

void TPultCell::SetSeal()
{
    SubBlockLayers[3].Phase = spSealed;
    SealDateTime = Game().CurrentDateTime;
    Game().SealRegister().SealsChanged();
}
