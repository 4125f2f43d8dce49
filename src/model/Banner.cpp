#include "Banner.h"

#include "core/PixelFont.h"

namespace {

constexpr uint32_t White = 0xFFFFFF;

// Centred on the plate; an empty text has no width to centre and draws nothing.
void DrawCentred(TRaster& image, int y, const std::string& text)
{
    const int32_t w = hv::PixelTextWidth(text);
    if (w < 0)
        return;
    hv::DrawPixelText(image, TBanner::Width / 2 - w / 2, y, text, 0);
}

}  // namespace

void TBanner::LoadFromXml(const TXmlNode& node)
{
    TPointedObject::LoadFromXml(node);
    BaseX = hv::ReadInt16(node, "BaseX", 0);
    BaseY = hv::ReadInt16(node, "BaseY", 0);
    Text1 = node.ReadAttributeString("Text1");
    Text2 = node.ReadAttributeString("Text2");
    Color = hv::ReadUInt32(node, "Color", 0);
    TopLeftColor = hv::ReadUInt32(node, "TopLeftColor", 0);
    BottomRightColor = hv::ReadUInt32(node, "BottomRightColor", 0);
}

void TBanner::SaveToXml(TXmlNode& node) const
{
    TPointedObject::SaveToXml(node);
    node.WriteAttributeInteger("BaseX", BaseX);
    node.WriteAttributeInteger("BaseY", BaseY);
    node.WriteAttributeString("Text1", Text1);
    node.WriteAttributeString("Text2", Text2);
    node.WriteAttributeHex("Color", Color, 6);
    node.WriteAttributeHex("TopLeftColor", TopLeftColor, 6);
    node.WriteAttributeHex("BottomRightColor", BottomRightColor, 6);
}

void TBanner::ResetPosition()
{
    SetPosition(static_cast<uint32_t>(static_cast<uint16_t>(BaseX)) |
                static_cast<uint32_t>(static_cast<uint16_t>(BaseY)) << 16);
}

bool TBanner::Contains(int x, int y) const { return x >= X && x < X + Width && y >= Y && y < Y + Height; }

TRaster TBanner::CreateBitmap() const
{
    // The image holds plain RGB: the byte above blue is not part of a colour.
    TRaster image(Width, Height, Color & White);
    const uint32_t topLeft = TopLeftColor & White;
    const uint32_t bottomRight = BottomRightColor & White;
    for (int y = 1; y < Height; ++y)
        image.SetPixel(0, y, topLeft);
    for (int x = 0; x < Width - 1; ++x)
        image.SetPixel(x, 0, topLeft);
    // The top-right corner keeps the background and the bottom-left the top-left edge colour.
    for (int y = 1; y < Height - 1; ++y)
        image.SetPixel(Width - 1, y, bottomRight);
    for (int x = 1; x < Width; ++x)
        image.SetPixel(x, Height - 1, bottomRight);

    if (!Text2.empty()) {
        DrawCentred(image, 2, Text1);
        DrawCentred(image, 9, Text2);
    } else {
        DrawCentred(image, 5, Text1);
    }

    // The font draws black; black anywhere on the plate comes out white.
    for (uint32_t& pixel : image.Data())
        if (pixel == 0)
            pixel = White;
    return image;
}
