#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QImage>

#include "BoardTypes.h"

// The bits of a 32-bit target image, taken once for a run of draws onto it.
struct TBlitTarget {
    explicit TBlitTarget(QImage& image);
    uint32_t* Bits = nullptr;
    qsizetype Stride = 0;   // in pixels
    int32_t Width = 0;
    int32_t Height = 0;
};

// A picture as the banks and sprites keep it: a 24-bit image with its transparency settings
// (none, a fixed colour, or the bottom-left pixel's colour), or a 32-bit image with
// premultiplied per-pixel alpha. Drawing is our own blit over the target's bits (thousands of
// cells are drawn ten times a second), clipped to the target.
class TBoardBitmap {
public:
    TBoardBitmap() = default;

    // A 24-bit picture of the image's colours (any alpha is dropped), not transparent.
    static TBoardBitmap FromImage(const QImage& image);
    // A 32-bit picture; the image's alpha becomes premultiplied per-pixel alpha.
    static TBoardBitmap FromAlphaImage(const QImage& image);

    // One Windows BMP file starting at `data`: its own header gives its length, returned in `used`.
    // 1, 4, 8, 16, 24 and 32 bits per pixel are read; pictures of fewer than 24 bits become 24-bit
    // pictures, and `storedBitCount` (when given) receives the depth the file itself holds.
    // Throws EBankStreamError when the file is short or malformed.
    static TBoardBitmap FromBmp(const uint8_t* data, size_t size, size_t& used, int* storedBitCount = nullptr);
    // The picture as a complete BMP file: file header, 40-byte info header, bottom-up rows padded
    // to four bytes; 24 or 32 bits per pixel as the picture has.
    std::vector<uint8_t> ToBmp() const;

    bool IsNull() const { return Pix.isNull(); }
    // Every pixel is drawn and none is blended: the picture hides whatever lies under it.
    bool Opaque() const { return FOpaque; }
    int Width() const { return W; }
    int Height() const { return H; }
    int BitCount() const { return Bits; }
    const QImage& Image() const { return Pix; }
    // The colour of a pixel (24-bit pictures), or its premultiplied colour (32-bit pictures).
    TColor Pixel(int x, int y) const;
    uint8_t Alpha(int x, int y) const;

    // Transparency of 24-bit pictures: when set, pixels of the transparent colour are left out.
    // Mode 0 is automatic (the bottom-left pixel's colour), 1 fixed.
    bool Transparent() const { return Transp; }
    void SetTransparent(bool value);
    int TransparentMode() const { return Mode; }
    void SetTransparentMode(int mode);
    // As the bank stream stores it: the RGB colour with $02000000 added.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor color);   // also makes the mode fixed

    // Draws the picture with its top-left at (x, y); whatever lies outside `target` is clipped.
    void Draw(QImage& target, int x, int y) const;
    void Draw(const TBlitTarget& target, int x, int y) const;

private:
    struct TSpan {
        int32_t Y;
        int32_t X;
        int32_t Length;
        uint32_t Offset;   // of its first pixel in Packed
    };
    void Prepare();
    uint32_t KeyRgb() const;

    QImage Pix;               // RGB32 for 24-bit pictures, ARGB32 premultiplied for 32-bit ones
    int Bits = 24;
    bool Transp = false;
    int Mode = 0;
    TColor FixedColor = 0xFFFFFF;
    // Runs of pixels that are drawn (not transparent, alpha not zero), row by row, with their
    // pixels packed one after the other: drawing touches nothing else. An opaque picture is one
    // run per row.
    std::vector<TSpan> Spans;
    std::vector<uint32_t> Packed;
    bool Blend = false;       // 32-bit: runs are blended by their alpha
    bool FOpaque = false;
    // The same pixels for a picture drawn wholly inside its target, in one block: for each row
    // that has any, a word with the row, its first 16-pixel chunk and the number of chunks, then
    // those chunks' pixels from the picture's left edge, the drawn ones with their alpha byte
    // set and 0 where the target shows through. A fixed-length masked copy per chunk needs no
    // branch, and the whole picture is one stretch of memory.
    static constexpr int ChunkSize = 16;
    std::vector<uint32_t> Chunks;
    int32_t ChunkRowCount = 0;
    int32_t ChunkRight = 0;   // one past the last chunk's last column
    int32_t W = 0;
    int32_t H = 0;
};

namespace hv {
// Copies the whole of `source` (any 32-bit image) onto `target` at (x, y), clipped.
void CopyImage(QImage& target, const QImage& source, int x, int y);
// Fills a rectangle of the target, clipped; right and bottom are exclusive.
void FillRect(QImage& target, int left, int top, int right, int bottom, TColor color);
}  // namespace hv
