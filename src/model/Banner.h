#pragma once

#include <cstdint>
#include <string>

#include "core/Raster.h"
#include "Logic.h"

// TBannerFlags
constexpr uint32_t bfGrabbed = 1;   // being dragged: the sprite draws a white frame around it

// A draggable name plate on the panel; X, Y (and the home place BaseX, BaseY) are pixels.
class TBanner : public TPointedObject {
public:
    static constexpr int Width = 48;
    static constexpr int Height = 16;

    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;

    void ResetPosition();
    bool Contains(int x, int y) const;
    // The plate's picture, Width x Height pixels.
    TRaster CreateBitmap() const;

    int16_t BaseX = 0;
    int16_t BaseY = 0;
    uint32_t Color = 0;
    uint32_t TopLeftColor = 0;
    uint32_t BottomRightColor = 0;
    std::string Text1;
    std::string Text2;
};
