/*
 * Keeps a picture in a form that can be drawn quickly, and converts it to and from BMP bytes. The
 * factory functions fill Pix and Bits, then Prepare derives the run list, the packed pixels and
 * the chunk block from them. Both Draw overloads read that derived data and never Pix, so a change
 * to the pixels, the depth or the transparency settings has no effect on drawing until Prepare
 * runs again. FromBmp checks the sizes and offsets in the header before its pixel loop, which then
 * reads without further bounds checks. The free functions at the end work on plain QImages and
 * share no state with the class.
 */
#include "BoardBitmap.h"

#include <algorithm>
#include <cstring>

#include "BoardErrors.h"

namespace {

constexpr size_t FileHeaderSize = 14;
constexpr size_t InfoHeaderSize = 40;
// Far beyond any picture of a bank or sprite; keeps a hostile header from asking for gigabytes.
constexpr int64_t MaxSide = 32768;
// The side limit alone would admit 32768 by 32768, which is 2^30 pixels. This second limit holds
// the 32-bit image to 64 MiB.
constexpr int64_t MaxPixels = 16 * 1024 * 1024;

// Bytes are combined one by one, so the address needs no alignment and the host's byte order does
// not matter. The caller must already know that the bytes are there.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    // Least significant byte first, the order U32 reads back.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// One chunk of 16 pixels: the drawn pixels go in, the rest of the target stays. A drawn pixel
// always has its alpha byte set, so 0 marks the pixels to keep. Fixed length and no aliasing, so
// the compiler turns it into a few vector instructions.
inline void MaskedChunk(uint32_t* __restrict dst, const uint32_t* __restrict src)
{
    for (int i = 0; i < 16; ++i)
        dst[i] = src[i] != 0 ? src[i] : dst[i];
}

[[noreturn]] void Bad(const char* what)
{
    // Since this never returns, each check in FromBmp can be relied on by the lines after it.
    throw EBankStreamError(std::string("Недопустимый рисунок в потоке: ") + what);
}

// The value of a colour channel under a bit mask, scaled to 0..255.
uint8_t MaskChannel(uint32_t pixel, uint32_t mask)
{
    // A zero mask has no lowest set bit, so the loop below would never stop properly and the
    // division would be by zero.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    // The shifted mask is also the channel's largest value, and adding half of it rounds to
    // nearest. With mask 0x7C00 the shift is 10 and m is 31, so a stored 16 gives (4080 + 15) / 31
    // = 132.
    const uint32_t m = mask >> shift;
    const uint32_t v = (pixel & mask) >> shift;
    return static_cast<uint8_t>((v * 255u + m / 2) / m);
}

}  // namespace

TBoardBitmap TBoardBitmap::FromImage(const QImage& image)
{
    TBoardBitmap b;
    b.Pix = image.convertToFormat(QImage::Format_RGB32);
    b.Bits = 24;
    if (!b.Pix.isNull())
        b.FixedColor = b.Pixel(0, b.Height() - 1);
    b.Prepare();
    return b;
}

TBoardBitmap TBoardBitmap::FromAlphaImage(const QImage& image)
{
    TBoardBitmap b;
    // Draw adds the source colour without scaling it by alpha, so the pixels must be premultiplied
    // here.
    b.Pix = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    b.Bits = 32;
    b.Prepare();
    return b;
}

TColor TBoardBitmap::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return 0;
    return hv::ArgbToColor(reinterpret_cast<const uint32_t*>(Pix.constScanLine(y))[x]);
}

uint8_t TBoardBitmap::Alpha(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return 0;
    // A 24-bit picture reports 255 even for a pixel that its transparent colour leaves out of the
    // drawing.
    if (Bits != 32)
        return 255;
    return static_cast<uint8_t>(reinterpret_cast<const uint32_t*>(Pix.constScanLine(y))[x] >> 24);
}

void TBoardBitmap::SetTransparent(bool value)
{
    // The setting decides which pixels belong to a run, so the runs have to be rebuilt.
    Transp = value;
    Prepare();
}

void TBoardBitmap::SetTransparentMode(int mode)
{
    Mode = mode != 0 ? 1 : 0;
    Prepare();
}

TColor TBoardBitmap::TransparentColor() const
{
    // A null picture has no bottom-left pixel and falls back to the fixed colour even in automatic
    // mode.
    const TColor rgb = Mode == 0 && !IsNull() ? Pixel(0, Height() - 1) : (FixedColor & 0xFFFFFFu);
    return rgb | 0x02000000u;
}

void TBoardBitmap::SetTransparentColor(TColor color)
{
    FixedColor = color & 0xFFFFFFu;
    Mode = 1;
    Prepare();
}

uint32_t TBoardBitmap::KeyRgb() const
{
    // The added high byte is removed before the conversion and the alpha byte after it, so the
    // result compares directly with the low 24 bits of a pixel.
    return hv::ColorToArgb(TransparentColor() & 0xFFFFFFu) & 0xFFFFFFu;
}

TBlitTarget::TBlitTarget(QImage& image)
{
    // A null image leaves a target of 0 by 0 with no bits. Draw then clips away every run and
    // never touches the pointer.
    if (image.isNull())
        return;
    // Conversion may replace the pixel buffer, so it must come before the pointer is taken.
    if (image.depth() != 32)
        image.convertTo(QImage::Format_RGB32);
    // Calling bits() detaches an implicitly shared QImage, so drawing does not alter its other
    // copies. The pointer is borrowed: the image must outlive this object and keep the same
    // buffer.
    Bits = reinterpret_cast<uint32_t*>(image.bits());
    Stride = image.bytesPerLine() / 4;
    Width = image.width();
    Height = image.height();
}

void TBoardBitmap::Prepare()
{
    // Everything derived is reset first, because the early returns below must not leave data from
    // the previous settings.
    Spans.clear();
    Packed.clear();
    Chunks.clear();
    ChunkRowCount = 0;
    ChunkRight = 0;
    FOpaque = false;
    // The size is set before KeyRgb is called, since Pixel checks its coordinates against W and H
    // when it fetches the automatic colour.
    W = Pix.width();
    H = Pix.height();
    Blend = Bits == 32;
    if (Pix.isNull())
        return;
    const bool keyed = Bits != 32 && Transp;
    const bool opaque = Bits != 32 && !Transp;
    const uint32_t key = KeyRgb();
    // A pixel is drawn in one of three cases: always without transparency, when it differs from
    // the key colour in a keyed picture, or when its alpha is not zero in a 32-bit one.
    auto drawn = [&](uint32_t p) { return opaque || (keyed ? (p & 0xFFFFFFu) != key : (p >> 24) != 0); };
    for (int y = 0; y < Height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(Pix.constScanLine(y));
        int x = 0;
        while (x < Width()) {
            while (x < Width() && !drawn(row[x]))
                ++x;
            const int start = x;
            while (x < Width() && drawn(row[x]))
                ++x;
            if (x > start) {
                // The offset is taken before the pixels are appended, so it points at the run's
                // first pixel. In a row of six where columns 0, 1 and 5 are transparent, the run
                // has X = 2 and Length = 3.
                Spans.push_back({y, start, x - start, static_cast<uint32_t>(Packed.size())});
                Packed.insert(Packed.end(), row + start, row + x);
            }
        }
    }
    // The counts match when no pixel was left out, so a keyed picture that never uses its key
    // colour is opaque too. A 32-bit picture never counts as opaque, even with every alpha at 255.
    FOpaque = !Blend && Packed.size() == static_cast<size_t>(Width()) * static_cast<size_t>(Height());
    // The chunk form packs a row into 16 bits and a chunk index into 8: larger pictures draw
    // through their runs alone.
    if (Blend || Height() > 0xFFFF || Width() > 0xFF * ChunkSize)
        return;
    for (int y = 0; y < Height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(Pix.constScanLine(y));
        int first = -1;
        int last = -1;
        for (int x = 0; x < Width(); ++x)
            if (drawn(row[x])) {
                if (first < 0)
                    first = x;
                last = x;
            }
        // An empty row gets no head word, which is why Draw counts stored rows and takes the row
        // number from the word.
        if (first < 0)
            continue;
        const int c0 = first / ChunkSize;
        const int c1 = last / ChunkSize;
        // If row 3 has its first drawn pixel at column 20 and its last at 40, c0 is 1 and c1 is 2.
        // The word is 0x00030102, followed by 32 pixels for columns 16 to 47.
        Chunks.push_back(static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(c0) << 8 |
                         static_cast<uint32_t>(c1 - c0 + 1));
        ++ChunkRowCount;
        // This can exceed the width: a picture 20 pixels wide with its last column drawn gives 32.
        ChunkRight = std::max(ChunkRight, (c1 + 1) * ChunkSize);
        for (int x = c0 * ChunkSize; x < (c1 + 1) * ChunkSize; ++x) {
            // The alpha byte of an RGB32 pixel is always set: a drawn pixel is never 0.
            const bool on = x < Width() && drawn(row[x]);
            Chunks.push_back(on ? (row[x] | 0xFF000000u) : 0u);
        }
    }
}

void TBoardBitmap::Draw(QImage& target, int x, int y) const
{
    // Leaving before TBlitTarget is built means that a picture with nothing to draw neither
    // converts nor detaches the target.
    if (Spans.empty() || target.isNull())
        return;
    Draw(TBlitTarget(target), x, y);
}

void TBoardBitmap::Draw(const TBlitTarget& target, int x, int y) const
{
    const int tw = target.Width;
    const int th = target.Height;
    if (Spans.empty() || x >= tw || y >= th || x + Width() <= 0 || y + Height() <= 0)
        return;
    // Rows and chunks fit in 16 and 8 bits for the pictures that have chunks (see Prepare).
    if (ChunkRowCount > 0 && x >= 0 && y >= 0 && y + Height() <= th && x + ChunkRight <= tw) {
        // Whole chunks are written without clipping, so the test above uses ChunkRight and not the
        // width. A picture 20 wide that needs 32 columns goes through its runs when placed 20
        // pixels from the right edge.
        const uint32_t* p = Chunks.data();
        uint32_t* origin = target.Bits + y * target.Stride + x;
        for (int32_t r = 0; r < ChunkRowCount; ++r) {
            const uint32_t head = *p++;
            uint32_t* dst = origin + static_cast<qsizetype>(head >> 16) * target.Stride +
                            static_cast<int32_t>((head >> 8) & 0xFFu) * ChunkSize;
            for (uint32_t c = head & 0xFFu; c > 0; --c, dst += ChunkSize, p += ChunkSize)
                MaskedChunk(dst, p);
        }
        return;
    }
    const uint32_t* packed = Packed.data();
    for (const TSpan& s : Spans) {
        const int ty = y + s.Y;
        if (ty < 0 || ty >= th)
            continue;
        // The clip is in picture columns. With x = -5 and a run at X = 2 of length 10 in a wide
        // target, sx0 is 5 and sx1 is 12: seven pixels go to target column 0 onwards, and the
        // source skips three.
        const int sx0 = std::max(s.X, -x);
        const int sx1 = std::min(s.X + s.Length, tw - x);
        if (sx1 <= sx0)
            continue;
        uint32_t* dst = target.Bits + ty * target.Stride + x + sx0;
        const uint32_t* src = packed + s.Offset + (sx0 - s.X);
        const int n = sx1 - sx0;
        if (!Blend) {
            // Runs are short: a plain loop beats a call for most of them.
            if (n > 16)
                std::memcpy(dst, src, static_cast<size_t>(n) * 4);
            else
                for (int i = 0; i < n; ++i)
                    dst[i] = src[i];
            continue;
        }
        for (int i = 0; i < n; ++i) {
            const uint32_t p = src[i];
            const uint32_t a = p >> 24;
            if (a == 255) {
                dst[i] = p;
                continue;
            }
            // Premultiplied source over the target: d = s + d * (255 - a) / 255, per channel.
            const uint32_t d = dst[i];
            const uint32_t inv = 255 - a;
            // The result is always opaque, whatever alpha the target pixel had.
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                // Adding 127 rounds the division. For a source of 100 with alpha 128 over 200, the
                // target's share is (200 * 127 + 127) / 255 = 100, and the sum is 200.
                const uint32_t c = ((p >> shift) & 0xFFu) + (((d >> shift) & 0xFFu) * inv + 127) / 255;
                // FromBmp can store 32-bit pixels as they stand, so a colour may be larger than
                // its alpha allows. Without the limit the sum would spill into the next channel.
                out |= std::min<uint32_t>(c, 255u) << shift;
            }
            dst[i] = out;
        }
    }
}

TBoardBitmap TBoardBitmap::FromBmp(const uint8_t* data, size_t size, size_t& used, int* storedBitCount)
{
    // Room for the file header and the smallest info header, so the fixed fields read before the
    // next length check are present.
    if (size < FileHeaderSize + 12)
        Bad("файл короче заголовка");
    if (data[0] != 'B' || data[1] != 'M')
        Bad("нет сигнатуры BM");
    const uint32_t fileSize = U32(data + 2);
    const uint32_t pixelOffset = U32(data + 10);
    // From here on the file's own length is the bound, and it may be less than the bytes given
    // because other data can follow.
    if (fileSize > size)
        Bad("файл длиннее потока");
    const uint8_t* info = data + FileHeaderSize;
    const uint32_t infoSize = U32(info);
    if (infoSize < 12 || FileHeaderSize + infoSize > fileSize)
        Bad("неверный заголовок");
    // With 64 bits, negating the lowest 32-bit height and multiplying the two sides cannot
    // overflow.
    int64_t width = 0;
    int64_t height = 0;
    int bitCount = 0;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    size_t paletteEntry = 4;
    if (infoSize == 12) {
        width = U16(info + 4);
        // The sign is kept, since a negative height marks rows stored from the top down.
        height = static_cast<int16_t>(U16(info + 6));
        bitCount = U16(info + 10);
        paletteEntry = 3;
    } else {
        // Lengths from 13 to 39 are refused, because the fields below reach 36 bytes into the
        // header.
        if (infoSize < InfoHeaderSize)
            Bad("неверный заголовок");
        width = I32(info + 4);
        height = I32(info + 8);
        bitCount = U16(info + 14);
        compression = U32(info + 16);
        colorsUsed = U32(info + 32);
    }
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide || width * height > MaxPixels)
        Bad("недопустимый размер");
    uint32_t masks[4] = {0, 0, 0, 0};
    switch (bitCount) {
    case 1: case 4: case 8:
        if (compression != 0)
            Bad("сжатые рисунки не поддерживаются");
        break;
    case 16: case 32:
        if (compression == 3) {
            // The masks follow a 40-byte header; longer headers carry them inside.
            const size_t at = FileHeaderSize + InfoHeaderSize;
            if (at + 12 > fileSize)
                Bad("нет масок цветов");
            for (int i = 0; i < 3; ++i)
                masks[i] = U32(data + at + 4 * i);
            // The fourth mask lies inside the header when that has at least 56 bytes. After a
            // shorter header those bytes may already be palette or pixels.
            if (infoSize >= 56 && FileHeaderSize + 56 <= fileSize)
                masks[3] = U32(data + at + 12);
        } else if (compression == 0) {
            if (bitCount == 16) {
                masks[0] = 0x7C00;
                masks[1] = 0x03E0;
                masks[2] = 0x001F;
            }
        } else {
            Bad("сжатые рисунки не поддерживаются");
        }
        break;
    case 24:
        if (compression != 0)
            Bad("сжатые рисунки не поддерживаются");
        break;
    default:
        Bad("недопустимая глубина цвета");
    }

    std::vector<uint32_t> palette;
    if (bitCount <= 8) {
        const uint32_t maxColors = 1u << bitCount;
        // Zero stands for a full palette, and a larger count than the depth can index is cut to
        // it.
        const uint32_t n = colorsUsed == 0 || colorsUsed > maxColors ? maxColors : colorsUsed;
        const size_t at = FileHeaderSize + infoSize;
        if (at + n * paletteEntry > fileSize)
            Bad("палитра за концом файла");
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* e = data + at + i * paletteEntry;
            palette.push_back(0xFF000000u | (static_cast<uint32_t>(e[2]) << 16) |
                              (static_cast<uint32_t>(e[1]) << 8) | e[0]);
        }
    }

    // Rows are padded to four bytes: five pixels of 24 bits take 15 bytes and a stride of 16.
    const int64_t stride = ((width * bitCount + 31) / 32) * 4;
    // This covers every row at its full stride, so the loop below stays inside the file.
    if (pixelOffset < FileHeaderSize + infoSize || pixelOffset > fileSize ||
        static_cast<int64_t>(fileSize - pixelOffset) < stride * height)
        Bad("точки рисунка за концом файла");

    TBoardBitmap b;
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    b.Bits = bitCount == 32 ? 32 : 24;
    b.Pix = QImage(w, h, b.Bits == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (b.Pix.isNull())
        Bad("недостаточно памяти");
    for (int row = 0; row < h; ++row) {
        const uint8_t* src = data + pixelOffset + static_cast<size_t>(stride) * row;
        // A bottom-up file begins with the lowest row: with h = 10, row 0 goes to y = 9.
        const int y = topDown ? row : h - 1 - row;
        auto* dst = reinterpret_cast<uint32_t*>(b.Pix.scanLine(y));
        for (int x = 0; x < w; ++x) {
            uint32_t argb = 0xFF000000u;
            switch (bitCount) {
            case 1: case 4: case 8: {
                const int bitPos = x * bitCount;
                const uint8_t byte = src[bitPos / 8];
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 gives bitPos 12:
                // byte 1, shift 0, so the low half.
                const unsigned idx = (byte >> (8 - bitCount - bitPos % 8)) & ((1u << bitCount) - 1);
                // A short palette may lack the index, which then becomes opaque black.
                argb = idx < palette.size() ? palette[idx] : 0xFF000000u;
                break;
            }
            case 16: {
                const uint32_t p = U16(src + 2 * x);
                argb = 0xFF000000u | (static_cast<uint32_t>(MaskChannel(p, masks[0])) << 16) |
                       (static_cast<uint32_t>(MaskChannel(p, masks[1])) << 8) | MaskChannel(p, masks[2]);
                break;
            }
            case 24:
                argb = 0xFF000000u | (static_cast<uint32_t>(src[3 * x + 2]) << 16) |
                       (static_cast<uint32_t>(src[3 * x + 1]) << 8) | src[3 * x];
                break;
            case 32: {
                const uint32_t p = U32(src + 4 * x);
                if (compression == 3) {
                    // Without an alpha mask the pixels would come out as zero alpha and never be
                    // drawn, so they are made opaque.
                    const uint32_t a = masks[3] ? MaskChannel(p, masks[3]) : 255u;
                    argb = (a << 24) | (static_cast<uint32_t>(MaskChannel(p, masks[0])) << 16) |
                           (static_cast<uint32_t>(MaskChannel(p, masks[1])) << 8) | MaskChannel(p, masks[2]);
                } else {
                    argb = p;   // B, G, R, A in memory: the premultiplied alpha frame as stored
                }
                break;
            }
            }
            dst[x] = argb;
        }
    }
    b.FixedColor = b.Pixel(0, h - 1);
    b.Prepare();
    // Set on success alone, so after an exception the caller's value is unchanged.
    used = fileSize;
    if (storedBitCount)
        *storedBitCount = bitCount;
    return b;
}

// The transparency settings are not part of the output and must be kept separately. A null picture
// yields just the 54 header bytes, which FromBmp refuses for their zero size.
std::vector<uint8_t> TBoardBitmap::ToBmp() const
{
    const int w = Width();
    const int h = Height();
    const int bytesPerPixel = Bits == 32 ? 4 : 3;
    // Rounds up to a multiple of four: for w = 5 at three bytes, (15 + 3) & ~3 is 16.
    const uint32_t stride = static_cast<uint32_t>((w * bytesPerPixel + 3) & ~3);
    const uint32_t imageSize = stride * static_cast<uint32_t>(h);
    const uint32_t offset = FileHeaderSize + InfoHeaderSize;
    std::vector<uint8_t> out;
    out.reserve(offset + imageSize);
    out.push_back('B');
    out.push_back('M');
    Put32(out, offset + imageSize);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, offset);
    Put32(out, InfoHeaderSize);
    Put32(out, static_cast<uint32_t>(w));
    // A positive height declares bottom-up rows, so it must agree with the descending loop below.
    Put32(out, static_cast<uint32_t>(h));
    Put16(out, 1);
    Put16(out, static_cast<uint16_t>(Bits == 32 ? 32 : 24));
    Put32(out, 0);           // uncompressed
    Put32(out, imageSize);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = h - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const uint32_t*>(Pix.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            out.push_back(static_cast<uint8_t>(p));
            out.push_back(static_cast<uint8_t>(p >> 8));
            out.push_back(static_cast<uint8_t>(p >> 16));
            if (bytesPerPixel == 4)
                out.push_back(static_cast<uint8_t>(p >> 24));
        }
        for (uint32_t pad = static_cast<uint32_t>(w * bytesPerPixel); pad < stride; ++pad)
            out.push_back(0);
    }
    return out;
}

namespace hv {

void CopyImage(QImage& target, const QImage& source, int x, int y)
{
    if (target.isNull() || source.isNull() || source.depth() != 32)
        return;
    if (target.depth() != 32)
        target.convertTo(QImage::Format_RGB32);
    // The limits are in source coordinates. With x = -3, a source 10 wide and a target 5 wide,
    // columns 3 to 7 are copied.
    const int x0 = std::max(0, -x);
    const int x1 = std::min(source.width(), target.width() - x);
    const int y0 = std::max(0, -y);
    const int y1 = std::min(source.height(), target.height() - y);
    if (x1 <= x0 || y1 <= y0)
        return;
    uint8_t* bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    // Pixels are copied with their alpha byte and without blending, so transparent ones overwrite
    // the target too.
    for (int sy = y0; sy < y1; ++sy)
        std::memcpy(reinterpret_cast<uint32_t*>(bits + (y + sy) * stride) + x + x0,
                    reinterpret_cast<const uint32_t*>(source.constScanLine(sy)) + x0,
                    static_cast<size_t>(x1 - x0) * 4);
}

void FillRect(QImage& target, int left, int top, int right, int bottom, TColor color)
{
    if (target.isNull())
        return;
    if (target.depth() != 32)
        target.convertTo(QImage::Format_RGB32);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, target.width());
    bottom = std::min(bottom, target.height());
    // This also catches a rectangle whose edges are reversed, so the count given to fill_n is
    // positive.
    if (right <= left || bottom <= top)
        return;
    const uint32_t v = ColorToArgb(color);
    uint8_t* bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    for (int y = top; y < bottom; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(bits + y * stride) + left, right - left, v);
}

}  // namespace hv
