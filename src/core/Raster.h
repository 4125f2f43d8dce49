#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// A plain 32-bit image for the Qt-free layers: platform colour values (red in the low byte), one
// uint32 per pixel, rows top to bottom. The board converts it to a Qt image once.
class TRaster {
public:
    TRaster() = default;
    TRaster(int width, int height, uint32_t fill = 0)
        : W(width > 0 ? width : 0), H(height > 0 ? height : 0),
          Pixels(static_cast<size_t>(W) * static_cast<size_t>(H), fill)
    {
    }

    int Width() const { return W; }
    int Height() const { return H; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < W && y < H; }

    uint32_t Pixel(int x, int y) const { return Contains(x, y) ? Pixels[Index(x, y)] : 0; }
    void SetPixel(int x, int y, uint32_t colour)
    {
        if (Contains(x, y))
            Pixels[Index(x, y)] = colour;
    }
    void Fill(uint32_t colour) { std::fill(Pixels.begin(), Pixels.end(), colour); }

    const std::vector<uint32_t>& Data() const { return Pixels; }
    std::vector<uint32_t>& Data() { return Pixels; }

private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x); }

    int W = 0;
    int H = 0;
    std::vector<uint32_t> Pixels;
};
