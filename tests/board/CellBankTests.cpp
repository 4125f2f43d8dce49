/*
 * Tests how a cell bank picks, places and draws its frames, and how its picture stream is written,
 * read back and refused when damaged. The CellBank tests make their own frames and pass them
 * through the stream encoder and reader, or draw single bitmaps directly. The PultBank tests load
 * the shipped bank and check its counts, shapes and tones against tables. Drawing is mostly judged
 * from the pixels of a small grey canvas, where a pixel that is still grey counts as untouched.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "BoardTestSupport.h"
#include "board/BoardErrors.h"
#include "board/BoardResources.h"
#include "board/CellBanks.h"

namespace {

constexpr TColor White = 0xFFFFFF;
// The canvas colour. A frame drawn over it must not contain it, or a drawn pixel could not be told
// from an untouched one.
constexpr TColor Grey = 0x808080;

// Frame i of every state is filled with colour 10 * (i + 1), so a drawn pixel names its frame.
TColor FrameColor(int i) { return static_cast<TColor>(10 * (i + 1)); }

// Makes one state per entry: {2, 0, 3} gives three states, the middle one without frames. The bank
// is filled by encoding and reading a stream, so these tests exercise the stream format as well.
// Waved is not an input of the encoder and is set afterwards.
std::unique_ptr<TBitmapCellBank> BankOfFrameCounts(const std::vector<int>& counts, bool waved = false)
{
    std::vector<TBitmapCellBank::TFrames> states;
    for (int n : counts) {
        TBitmapCellBank::TFrames frames;
        for (int i = 0; i < n; ++i)
            frames.push_back(test::SolidFrame(16, 16, FrameColor(i)));
        states.push_back(std::move(frames));
    }
    auto bank = std::make_unique<TBitmapCellBank>();
    bank->ReadPictures(TBitmapCellBank::EncodePictures(16, 16, states));
    bank->Waved = waved;
    return bank;
}

// The frame the bank draws for a phase, read back from the pixels; -1 when nothing is drawn.
int DrawnFrame(const TBitmapCellBank& bank, int32_t state, int64_t phase)
{
    QImage img = test::Canvas(16, 16, Grey);
    bank.Draw(img, {0, 0, 16, 16}, state, phase);
    const TColor c = test::At(img, 5, 5);
    if (c == Grey)
        return -1;
    // The inverse of FrameColor: frame 2 is filled with 30, and 30 / 10 - 1 gives 2 again.
    return static_cast<int>(c / 10) - 1;
}

// A plain bank repeats after n phases. A waved one runs forth and back without showing either end
// twice, so four frames go 0 1 2 3 2 1 and the cycle is 2n - 2 = 6 phases. For a single frame that
// formula would give 0, yet the count must be 1. Negative phases count back from the end of the
// cycle: -1 is phase 3 of 4 in a plain bank, and phase 5 of 6, frame 1, in a waved one.
TEST(CellBank, PhasePicksFramesInALoopOrForthAndBack)
{
    struct Case {
        bool waved;
        int frames;
        std::vector<std::pair<int64_t, int>> phaseToFrame;
        int64_t phaseCount;
    };
    // For the extreme phases in a cycle of 6: 2^63 leaves the remainder 2, so INT64_MAX falls on
    // phase 1, and INT64_MIN on -2, which is phase 4 and shows frame 2 on the way back.
    const std::vector<Case> cases = {
        {false, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {5, 1}, {-1, 3}, {-4, 0}, {-5, 3}}, 4},
        {true, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 2}, {5, 1}, {6, 0}, {-1, 1}, {-2, 2}, {-3, 3}}, 6},
        {false, 1, {{0, 0}, {7, 0}, {-3, 0}}, 1},
        {true, 1, {{0, 0}, {7, 0}, {-3, 0}}, 1},
        {true, 2, {{0, 0}, {1, 1}, {2, 0}, {-1, 1}}, 2},
        // Phases far out of any cycle still pick by the 64-bit remainder.
        {false, 4, {{INT64_MAX, 3}, {INT64_MIN, 0}}, 4},
        {true, 4, {{INT64_MAX, 1}, {INT64_MIN, 4 - 2}}, 6},
    };
    for (const Case& c : cases) {
        auto bank = BankOfFrameCounts({c.frames}, c.waved);
        EXPECT_EQ(bank->PhaseCount(0), c.phaseCount);
        EXPECT_EQ(bank->FrameCount(0), c.frames);
        for (auto [phase, frame] : c.phaseToFrame) {
            // The computed index and the picture really drawn are checked apart, so the two cannot
            // drift from each other.
            EXPECT_EQ(bank->FrameIndex(0, phase), frame) << "waved " << c.waved << " phase " << phase;
            EXPECT_EQ(DrawnFrame(*bank, 0, phase), frame) << "waved " << c.waved << " phase " << phase;
        }
    }
}

TEST(CellBank, StatesOutsideTheBankDrawNothingButCountsRaise)
{
    auto bank = BankOfFrameCounts({2, 0, 3});
    // The bank has states 0 to 2, so 3 is the first one past its end.
    for (int32_t state : {-1, 3, 1000}) {
        EXPECT_EQ(DrawnFrame(*bank, state, 0), -1) << state;
        try {
            bank->PhaseCount(state);
            // Reached only if the call returns. The try block is used in place of EXPECT_THROW so
            // that the message text can be compared too.
            ADD_FAILURE() << "PhaseCount(" << state << ") did not raise";
        } catch (const EWrongImageIndex& e) {
            EXPECT_STREQ(e.what(), "Заданное состояние выходит за границы диапазона");
        }
        EXPECT_THROW(bank->FrameCount(state), EWrongImageIndex) << state;
    }
    // A state without frames is in the bank: it counts 0 and draws nothing.
    EXPECT_EQ(bank->PhaseCount(1), 0);
    // The frame count here is 0, so no remainder by it may be taken. The same phase in the
    // three-frame state below picks 5 mod 3 = 2.
    EXPECT_EQ(DrawnFrame(*bank, 1, 5), -1);
    EXPECT_EQ(DrawnFrame(*bank, 2, 5), 2);
}

// In a 16 x 16 cell a 10 x 6 image is centred at (16 - 10) / 2 = 3 across and (16 - 6) / 2 = 5
// down; right and bottom give 6 and 10. Offsets are added after that, so right with 1 is 7 and
// bottom with 2 is 12. Measured by the frame's own 4 pixels, centre and right would be 6 and 12,
// so the table shows which size counts.
TEST(CellBank, AlignmentAndOffsetsPlaceTheImageInTheCell)
{
    struct Case {
        TCellHorzAlign h;
        TCellVertAlign v;
        int32_t dx, dy;
        int expectLeft, expectTop;   // where the 4 x 4 frame's top-left pixel lands
    };
    // ImageWidth 10 and ImageHeight 6 steer the alignment; the frame itself is 4 x 4.
    const std::vector<Case> cases = {
        {TCellHorzAlign::chaLeft, TCellVertAlign::cvaTop, 0, 0, 0, 0},
        {TCellHorzAlign::chaCenter, TCellVertAlign::cvaTop, 0, 0, 3, 0},
        {TCellHorzAlign::chaRight, TCellVertAlign::cvaTop, 0, 0, 6, 0},
        {TCellHorzAlign::chaLeft, TCellVertAlign::cvaCenter, 0, 0, 0, 5},
        {TCellHorzAlign::chaLeft, TCellVertAlign::cvaBottom, 0, 0, 0, 10},
        {TCellHorzAlign::chaRight, TCellVertAlign::cvaBottom, 1, 2, 7, 12},
        {TCellHorzAlign::chaLeft, TCellVertAlign::cvaTop, -2, 0, -2, 0},
    };
    std::vector<TBitmapCellBank::TFrames> states{{test::SolidFrame(4, 4, 0x0000FF)}};
    for (const Case& c : cases) {
        TBitmapCellBank bank;
        // The image size passed to the encoder is stored on its own and need not match the size of
        // the frames.
        bank.ReadPictures(TBitmapCellBank::EncodePictures(10, 6, states));
        bank.HorzAlign = c.h;
        bank.VertAlign = c.v;
        bank.HorzOffset = c.dx;
        bank.VertOffset = c.dy;
        QImage img = test::Canvas(16, 16, Grey);
        bank.Draw(img, {0, 0, 16, 16}, 0, 0);
        // Find the drawn square; a frame partly left of the image is clipped there.
        int left = 99, top = 99, right = -1;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (test::At(img, x, y) == 0x0000FF) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                }
        // The right edge lies inside the canvas in every case, so it gives the true position even
        // when the left one is cut off: at offset -2 the frame covers columns -2 to 1, seen as
        // left 0 and right 1.
        EXPECT_EQ(right, c.expectLeft + 3) << static_cast<int>(c.h) << "/" << static_cast<int>(c.v);
        EXPECT_EQ(left, std::max(c.expectLeft, 0));
        EXPECT_EQ(top, c.expectTop);
    }
}

TEST(CellBank, TransparentWhiteAutomaticModeAndAlphaFrames)
{
    // 24-bit frame with white fixed as transparent: only the black and red pixels land.
    TBoardBitmap keyed = test::PatternFrame({"#.", "r."});
    keyed.SetTransparentColor(White);
    keyed.SetTransparent(true);
    // The same picture, not transparent: white lands too.
    TBoardBitmap opaque = test::PatternFrame({"#.", "r."});
    // Automatic mode: the bottom-left pixel's colour (red here) is the transparent one.
    TBoardBitmap automatic = test::PatternFrame({"#.", "r."});
    // Mode 0 takes the key colour from the picture, so no SetTransparentColor call is needed.
    automatic.SetTransparent(true);
    automatic.SetTransparentMode(0);
    // The colour comes back with 0x02 in its top byte, both when it is taken from a pixel and when
    // it was set by hand, so it does not compare equal to a plain TColor.
    EXPECT_EQ(automatic.TransparentColor(), 0x020000FFu);
    EXPECT_EQ(keyed.TransparentColor(), 0x02FFFFFFu);

    struct Case {
        const TBoardBitmap* frame;
        TColor expect[4];   // (0,0) (1,0) (0,1) (1,1)
    };
    // The same four pixels each time: the keyed frame lets grey through at its two white pixels,
    // the automatic one at its red pixel instead, and the opaque one nowhere.
    const Case cases[] = {
        {&keyed, {0x000000, Grey, 0x0000FF, Grey}},
        {&opaque, {0x000000, White, 0x0000FF, White}},
        {&automatic, {0x000000, White, Grey, White}},
    };
    for (const Case& c : cases) {
        QImage img = test::Canvas(2, 2, Grey);
        c.frame->Draw(img, 0, 0);
        EXPECT_EQ(test::At(img, 0, 0), c.expect[0]);
        EXPECT_EQ(test::At(img, 1, 0), c.expect[1]);
        EXPECT_EQ(test::At(img, 0, 1), c.expect[2]);
        EXPECT_EQ(test::At(img, 1, 1), c.expect[3]);
    }

    // 32-bit frame, premultiplied: alpha 0 leaves the target, 255 replaces it, 128 mixes.
    QImage alpha(3, 1, QImage::Format_ARGB32_Premultiplied);
    // The channels given to setPixel are already multiplied by alpha, as the image format expects.
    alpha.setPixel(0, 0, qRgba(0, 0, 0, 0));
    alpha.setPixel(1, 0, qRgba(200, 0, 0, 255));
    alpha.setPixel(2, 0, qRgba(100, 0, 0, 128));   // half-covering red of full strength 200
    const TBoardBitmap blended = TBoardBitmap::FromAlphaImage(alpha);
    QImage img = test::Canvas(3, 1, 0x0000FF);   // pure red target (255, 0, 0)
    blended.Draw(img, 0, 0);
    EXPECT_EQ(qRed(img.pixel(0, 0)), 255);
    EXPECT_EQ(qRed(img.pixel(1, 0)), 200);
    // The source's 100 is added whole and the target's 255 is weighted by 255 - 128 = 127. Adding
    // 127 before the division rounds to the nearest value: 32512 / 255 gives 127, so the red is
    // 227.
    EXPECT_EQ(qRed(img.pixel(2, 0)), 100 + (255 * 127 + 127) / 255);
    EXPECT_EQ(qGreen(img.pixel(2, 0)), 0);
}

// Puts a 2 x 2 black frame over the corners of a 4 x 4 canvas and wholly outside it, and counts
// the black pixels that land. Keyed and opaque frames must clip alike.
TEST(CellBank, DrawingIsClippedAtEveryEdgeOfTheTarget)
{
    TBoardBitmap keyed = test::PatternFrame({"##", "##"});
    keyed.SetTransparentColor(White);
    keyed.SetTransparent(true);
    const TBoardBitmap opaque = test::SolidFrame(2, 2, 0x000000);
    // The cast gives both pointers one type, without which the type of the braced list cannot be
    // deduced.
    for (const TBoardBitmap* f : {static_cast<const TBoardBitmap*>(&keyed), &opaque})
        for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, -1}, {3, 3}, {-1, 3}, {3, -1}, {-5, 0}, {10, 10}}) {
            QImage img = test::Canvas(4, 4, Grey);
            f->Draw(img, x, y);
            int black = 0;
            for (int yy = 0; yy < 4; ++yy)
                for (int xx = 0; xx < 4; ++xx)
                    black += test::At(img, xx, yy) == 0 ? 1 : 0;
            // The overlap of the frame's span with the canvas: x = 3 gives min(5, 4) - 3 = 1 and x
            // = -5 gives -3, raised to 0. Without that lower bound, the frame at (10, 10) would
            // multiply -6 by -6 and expect 36 pixels.
            const int visibleW = std::max(0, std::min(x + 2, 4) - std::max(x, 0));
            const int visibleH = std::max(0, std::min(y + 2, 4) - std::max(y, 0));
            EXPECT_EQ(black, visibleW * visibleH) << x << "," << y;
        }
}

TEST(CellBank, PicturesStreamRoundTripsByteForByte)
{
    TBoardBitmap a = test::PatternFrame({"#.", ".r"});
    TBoardBitmap b = test::SolidFrame(16, 16, 0x123456);
    b.SetTransparentColor(0x00FF00);
    b.SetTransparentMode(1);
    b.SetTransparent(true);
    TBoardBitmap c = test::SolidFrame(16, 16, 0x654321);
    // Mode 0 is set on a frame that is not transparent, to see that the mode is stored regardless
    // of the flag.
    c.SetTransparentMode(0);
    TBoardBitmap d = test::SolidFrame(16, 16, 0xABCDEF);
    std::vector<TBitmapCellBank::TFrames> states{{test::SolidFrame(16, 16, 1), b, c}, {d}};
    // Each 16 x 16 frame at 24 bits is a BMP of 54 header bytes and 16 rows of 16 * 3 = 48 bytes,
    // 822 in all, and a row of 48 needs no padding. The three integers after it add 12 bytes.
    const std::vector<uint8_t> stream = TBitmapCellBank::EncodePictures(16, 16, states);
    // Image size, state count, two frame counts, four 822-byte BMPs each with three integers.
    EXPECT_EQ(stream.size(), 12u + 4 + 3 * (822 + 12) + 4 + (822 + 12));
    EXPECT_EQ(stream.size(), 3356u);

    TBitmapCellBank bank;
    bank.ReadPictures(stream);
    ASSERT_EQ(bank.StateCount(), 2);
    EXPECT_EQ(bank.FrameCount(0), 3);
    EXPECT_EQ(bank.FrameCount(1), 1);
    EXPECT_EQ(bank.ImageWidth(), 16);
    const TBoardBitmap* rb = bank.Frame(0, 1);
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->Pixel(3, 3), 0x123456u);
    EXPECT_TRUE(rb->Transparent());
    EXPECT_EQ(rb->TransparentMode(), 1);
    EXPECT_EQ(rb->TransparentColor(), 0x0200FF00u);
    const TBoardBitmap* rc = bank.Frame(0, 2);
    EXPECT_FALSE(rc->Transparent());
    EXPECT_EQ(rc->TransparentMode(), 0);
    EXPECT_EQ(bank.Frame(1, 0)->Pixel(15, 0), 0xABCDEFu);
    // Writing must give back the very bytes that were read, so the reader may not drop or
    // normalise a field.
    EXPECT_EQ(bank.WritePictures(), stream);

    // A copy holds the same frames and writes the same stream.
    TBitmapCellBank copy;
    // Set first so that Assign is seen to overwrite the flag with the source's false.
    copy.Waved = true;
    copy.Assign(bank);
    EXPECT_FALSE(copy.Waved);
    EXPECT_EQ(copy.WritePictures(), stream);
}

TEST(CellBank, AlphaFramesCarryNoTransparencyFields)
{
    QImage alpha(16, 16, QImage::Format_ARGB32_Premultiplied);
    // No channel exceeds the alpha of 40, as premultiplied pixels require.
    alpha.fill(qRgba(10, 20, 30, 40));
    std::vector<TBitmapCellBank::TFrames> states{{TBoardBitmap::FromAlphaImage(alpha), test::SolidFrame(16, 16, 5)}};
    const auto stream = TBitmapCellBank::EncodePictures(16, 16, states);
    // 32-bit BMP: 54 + 16 * 64 bytes, straight followed by the 24-bit frame and its three fields.
    EXPECT_EQ(stream.size(), 12u + 4 + (54 + 1024) + (822 + 12));
    TBitmapCellBank bank;
    bank.ReadPictures(stream);
    EXPECT_EQ(bank.Frame(0, 0)->BitCount(), 32);
    EXPECT_EQ(bank.Frame(0, 0)->Alpha(4, 4), 40);
    EXPECT_EQ(bank.WritePictures(), stream);
}

// Both size setters and ReadPictures refuse a bank that holds any state; Clear has to come first.
TEST(CellBank, ImageSizeChangesOnlyOnAnEmptyBank)
{
    auto bank = BankOfFrameCounts({1});
    try {
        bank->SetImageWidth(8);
        ADD_FAILURE();
    } catch (const EBankIsNotEmpty& e) {
        EXPECT_STREQ(e.what(), "Изменение ширины рисунка допустимо только для пустого банка");
    }
    try {
        bank->SetImageHeight(8);
        ADD_FAILURE();
    } catch (const EBankIsNotEmpty& e) {
        EXPECT_STREQ(e.what(), "Изменение высоты рисунка допустимо только для пустого банка");
    }
    // Even a bank whose only state has no frames counts as holding states.
    auto frameless = BankOfFrameCounts({0});
    EXPECT_THROW(frameless->SetImageWidth(8), EBankIsNotEmpty);
    // Reading needs an empty bank too.
    EXPECT_THROW(bank->ReadPictures(TBitmapCellBank::EncodePictures(16, 16, {})), EBankIsNotEmpty);
    // Once the bank is empty the setters work, and a size below 1 is raised to 1: both 0 and -5
    // end up as 1.
    bank->Clear();
    bank->SetImageWidth(0);
    EXPECT_EQ(bank->ImageWidth(), 1);
    bank->SetImageHeight(-5);
    EXPECT_EQ(bank->ImageHeight(), 1);
    bank->SetImageWidth(24);
    EXPECT_EQ(bank->ImageWidth(), 24);
}

TEST(CellBank, DamagedStreamsRaiseAndLeaveTheBankEmpty)
{
    std::vector<TBitmapCellBank::TFrames> states{{test::SolidFrame(16, 16, 1), test::SolidFrame(16, 16, 2)}};
    // Offsets into this stream, used below: image width at 0, height at 4, state count at 8, the
    // frame count of the only state at 12, and the first BMP from 16 to 838, followed by its three
    // integers. The second frame follows in the same form.
    const std::vector<uint8_t> good = TBitmapCellBank::EncodePictures(16, 16, states);
    // Returns a copy of the good stream with one 32-bit value overwritten, low byte first, so that
    // each damaged stream has a single fault.
    auto withInt = [&](size_t at, int32_t v) {
        std::vector<uint8_t> s = good;
        for (int i = 0; i < 4; ++i)
            s[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
        return s;
    };
    std::vector<std::pair<const char*, std::vector<uint8_t>>> damaged;
    // The cuts fall, in turn, before the first byte, inside the height, the state count and the
    // frame count, inside the BMP headers, one byte before the end of the pixels, inside the
    // transparency integers, and one byte before the end of the stream.
    for (size_t cut : {size_t(0), size_t(5), size_t(11), size_t(15), size_t(16 + 30), size_t(16 + 821),
                       size_t(16 + 822 + 6), good.size() - 1})
        damaged.emplace_back("cut short", std::vector<uint8_t>(good.begin(), good.begin() + cut));
    damaged.emplace_back("negative state count", withInt(8, -1));
    damaged.emplace_back("state count beyond the stream", withInt(8, 0x7FFFFFFF));
    damaged.emplace_back("negative frame count", withInt(12, -3));
    damaged.emplace_back("frame count beyond the stream", withInt(12, 1000000));
    // Positions from here on are relative to the BMP at 16: its file size is at 2, the offset of
    // its pixels at 10, the width at 18 and the bit depth at 28.
    damaged.emplace_back("BMP larger than the stream", withInt(16 + 2, 0x7FFFFFF0));
    damaged.emplace_back("BMP of enormous size", withInt(16 + 18, 1 << 30));
    // A negative height is legal in a BMP and means rows stored from the top; a negative width has
    // no such meaning.
    damaged.emplace_back("BMP of negative width", withInt(16 + 18, -16));
    // Starting at 820 leaves only 2 of the file's 822 bytes for pixels that need 768.
    damaged.emplace_back("pixel data beyond the file", withInt(16 + 10, 820));
    auto badDepth = good;
    badDepth[16 + 28] = 7;
    damaged.emplace_back("unknown depth", badDepth);
    auto badSignature = good;
    badSignature[16] = 'X';
    damaged.emplace_back("no BM signature", badSignature);
    auto trailing = good;
    trailing.push_back(0);
    damaged.emplace_back("bytes after the last state", trailing);

    for (const auto& [what, stream] : damaged) {
        TBitmapCellBank bank;
        EXPECT_THROW(bank.ReadPictures(stream), EBankStreamError) << what;
        // The last cut leaves the first frame complete, so this also checks that frames decoded
        // before the failure are not kept.
        EXPECT_EQ(bank.StateCount(), 0) << what;
    }
}

// A BMP file of any depth: `palette` entries as B, G, R, 0 words, `pixels` the rows as stored
// (already padded to four bytes), top-down when the height is given negative.
std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, uint16_t bits, const std::vector<uint32_t>& palette,
                             const std::vector<uint8_t>& pixels)
{
    // The 14-byte file header. Its total size and pixel offset stay zero until the rest is in
    // place and both are known.
    std::vector<uint8_t> bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        bmp.push_back(static_cast<uint8_t>(v));
        bmp.push_back(static_cast<uint8_t>(v >> 8));
    };
    put32(40);
    put32(static_cast<uint32_t>(width));
    // The cast keeps the bits of a negative height, so the reader sees the sign again.
    put32(static_cast<uint32_t>(height));
    put16(1);
    put16(bits);
    put32(0);
    put32(0);
    put32(0);
    put32(0);
    // The palette's real length has to be written, because for up to 8 bits a zero here means a
    // full palette of 2^bits entries.
    put32(static_cast<uint32_t>(palette.size()));
    put32(0);
    for (uint32_t bgr : palette)
        put32(bgr);
    // The pixels start after 14 + 40 header bytes and 4 bytes per palette entry: with three
    // colours, at 66.
    const uint32_t offset = static_cast<uint32_t>(bmp.size());
    bmp.insert(bmp.end(), pixels.begin(), pixels.end());
    const uint32_t total = static_cast<uint32_t>(bmp.size());
    for (int i = 0; i < 4; ++i) {
        bmp[2 + i] = static_cast<uint8_t>(total >> (8 * i));
        bmp[10 + i] = static_cast<uint8_t>(offset >> (8 * i));
    }
    return bmp;
}

TEST(CellBank, ReaderTakesPaletteAndTopDownPictures)
{
    // A 3 x 2 picture of 8 bits per pixel with a three-colour palette, stored top-down.
    const std::vector<uint8_t> bmp = MakeBmp(3, -2, 8, {0x000000FFu, 0x0000FF00u, 0x00FF0000u},
                                             {0, 1, 2, 0, 2, 2, 1, 0});   // two rows of three, padded
    size_t used = 0;
    const TBoardBitmap b = TBoardBitmap::FromBmp(bmp.data(), bmp.size(), used);
    // The reader reports how many bytes it took, which is what lets a stream place the next frame
    // right behind a picture.
    EXPECT_EQ(used, bmp.size());
    EXPECT_EQ(b.BitCount(), 24);
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_EQ(b.Pixel(0, 0), 0xFF0000u);   // blue as a platform colour
    EXPECT_EQ(b.Pixel(1, 0), 0x00FF00u);
    EXPECT_EQ(b.Pixel(2, 0), 0x0000FFu);
    // The second stored row is 2, 2, 1. With a height of -2 it is the lower row; read from the
    // bottom up, it would put red at (0, 0) instead of blue.
    EXPECT_EQ(b.Pixel(0, 1), 0x0000FFu);
    EXPECT_EQ(b.Pixel(2, 1), 0x00FF00u);
}

// Only a frame stored with 24 bits per pixel carries the three transparency fields: frames of 1,
// 4, 8 and 16 bits are followed straight by the next frame, though they are read as 24-bit pictures.
TEST(CellBank, TransparencyFieldsFollowOnlyFramesStoredWith24Bits)
{
    const std::vector<uint32_t> twoColours = {0x00FFFFFFu, 0x00FF0000u};   // white, red
    struct Case {
        const char* what;
        std::vector<uint8_t> bmp;
    };
    // Each a 2 x 1 picture: red at x 0, white at x 1.
    const Case cases[] = {
        {"1 bit", MakeBmp(2, 1, 1, twoColours, {0x80, 0, 0, 0})},
        {"4 bits", MakeBmp(2, 1, 4, twoColours, {0x10, 0, 0, 0})},
        {"8 bits", MakeBmp(2, 1, 8, twoColours, {1, 0, 0, 0})},
        {"16 bits", MakeBmp(2, 1, 16, {}, {0x00, 0x7C, 0xFF, 0x7F})},   // 5-5-5: red, white
    };
    const TBoardBitmap keyed = [] {
        TBoardBitmap f = test::SolidFrame(16, 16, 0x123456);
        f.SetTransparentColor(0x123456);
        f.SetTransparent(true);
        return f;
    }();
    const std::vector<uint8_t> keyedBmp = keyed.ToBmp();
    for (const Case& c : cases) {
        // One state: the low-depth frame, then a 24-bit frame with its fields, then the low one again.
        std::vector<uint8_t> stream;
        auto put32 = [&](int32_t v) {
            for (int i = 0; i < 4; ++i)
                stream.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        };
        // Image width and height, one state, three frames in it.
        put32(16);
        put32(16);
        put32(1);
        put32(3);
        // Nothing is put between this frame and the next. A reader that expected three integers
        // here would swallow the first 12 bytes of the following BMP and fail on its signature.
        stream.insert(stream.end(), c.bmp.begin(), c.bmp.end());
        stream.insert(stream.end(), keyedBmp.begin(), keyedBmp.end());
        // ToBmp yields the picture alone, so the three integers that belong to a 24-bit frame are
        // added by hand.
        put32(static_cast<int32_t>(keyed.TransparentColor()));
        put32(1);
        put32(1);
        stream.insert(stream.end(), c.bmp.begin(), c.bmp.end());
        TBitmapCellBank bank;
        ASSERT_NO_THROW(bank.ReadPictures(stream)) << c.what;
        ASSERT_EQ(bank.FrameCount(0), 3) << c.what;
        for (int f : {0, 2}) {
            const TBoardBitmap* frame = bank.Frame(0, f);
            EXPECT_EQ(frame->Pixel(0, 0), 0x0000FFu) << c.what;
            EXPECT_EQ(frame->Pixel(1, 0), 0xFFFFFFu) << c.what;
            EXPECT_FALSE(frame->Transparent()) << c.what;
        }
        EXPECT_TRUE(bank.Frame(0, 1)->Transparent()) << c.what;
        EXPECT_EQ(bank.Frame(0, 1)->TransparentColor(), 0x02123456u) << c.what;
        // Written back, the palette frames are 24-bit pictures and read back the same.
        TBitmapCellBank again;
        again.ReadPictures(bank.WritePictures());
        // The result cannot be compared with the input stream, since the low-depth frames are now
        // stored with 24 bits and carry fields of their own. Two successive writes are compared
        // instead.
        EXPECT_EQ(again.WritePictures(), bank.WritePictures()) << c.what;
        EXPECT_EQ(again.Frame(0, 2)->Pixel(0, 0), 0x0000FFu) << c.what;
    }
}

// --- the shipped bank -------------------------------------------------------------------------

const std::vector<int> ShippedFrameCounts = [] {
    // State 0 has 10 frames, 1 to 40 have 4, 41 to 44 have 5 and 45 to 64 have 4; the remaining
    // groups fill states 65 to 92. That makes 1 + 40 + 4 + 20 + 14 + 11 + 3 = 93 states and 560
    // frames.
    std::vector<int> v{10};
    v.insert(v.end(), 40, 4);
    v.insert(v.end(), 4, 5);
    v.insert(v.end(), 20, 4);
    v.insert(v.end(), {3, 3, 16, 16, 16, 4, 4, 4, 3, 3, 3, 3, 3, 3});
    v.insert(v.end(), 11, 16);
    v.insert(v.end(), {14, 8, 8});
    return v;
}();

// The expected size is 12 bytes of header, a 4-byte frame count for each of 93 states, and 822 +
// 12 bytes for each of 560 frames: 12 + 372 + 467040 = 467424. It holds only if every frame is a
// 16 x 16 picture of 24 bits, which the loop then checks one by one.
TEST(PultBank, ShippedStreamHasTheSizeItsCountsGive)
{
    const QByteArray data = hv::LoadResourceData(QStringLiteral("PICTURES"));
    EXPECT_EQ(data.size(), 12 + 4 * 93 + 560 * (822 + 12));
    EXPECT_EQ(data.size(), 467424);
    auto bank = hv::LoadPultBank();
    ASSERT_EQ(bank->StateCount(), 93);
    EXPECT_EQ(bank->ImageWidth(), 16);
    EXPECT_EQ(bank->ImageHeight(), 16);
    EXPECT_EQ(bank->HorzAlign, TCellHorzAlign::chaLeft);
    EXPECT_FALSE(bank->Waved);
    int total = 0;
    for (int s = 0; s < 93; ++s) {
        EXPECT_EQ(bank->FrameCount(s), ShippedFrameCounts[static_cast<size_t>(s)]) << "state " << s;
        for (int f = 0; f < bank->FrameCount(s); ++f, ++total) {
            const TBoardBitmap* fr = bank->Frame(s, f);
            EXPECT_EQ(fr->Width(), 16);
            EXPECT_EQ(fr->Height(), 16);
            EXPECT_EQ(fr->BitCount(), 24);
            EXPECT_TRUE(fr->Transparent());
            EXPECT_EQ(fr->TransparentMode(), 1);
            EXPECT_EQ(fr->TransparentColor(), 0x02FFFFFFu);
        }
    }
    EXPECT_EQ(total, 560);
    // Reading and writing the shipped stream changes nothing.
    const std::vector<uint8_t> bytes(data.begin(), data.end());
    EXPECT_EQ(bank->WritePictures(), bytes);
}

// The non-white pixels of a frame.
std::set<std::pair<int, int>> Ink(const TBoardBitmap& f)
{
    // Coordinates are kept without colours, so two frames of the same shape in different tones
    // compare equal.
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < f.Height(); ++y)
        for (int x = 0; x < f.Width(); ++x)
            if (f.Pixel(x, y) != White)
                out.insert({x, y});
    return out;
}

TEST(PultBank, TrackAndLampPiecesFillTheirPixelBoxes)
{
    // The first and last column and row of the box, both ends included, and the number of
    // non-white pixels in it. State 1 fills its box of 12 x 2 with 24 pixels; state 5 covers only
    // 13 of the 25 in its own.
    struct Case {
        int state;
        int c0, c1, r0, r1;
        size_t pixels;
    };
    const std::vector<Case> cases = {
        {1, 2, 13, 11, 12, 24}, {2, 3, 4, 2, 13, 24}, {3, 2, 13, 3, 4, 24}, {4, 11, 12, 2, 13, 24},
        {5, 5, 9, 2, 6, 13},    {12, 2, 6, 5, 9, 13}, {13, 9, 11, 2, 6, 11}, {14, 9, 13, 9, 11, 11},
        {26, 2, 6, 5, 7, 11},   {28, 9, 13, 5, 7, 11}, {29, 9, 13, 2, 6, 13}, {32, 2, 6, 2, 6, 13},
        {33, 2, 5, 4, 11, 18},  {40, 4, 11, 2, 5, 18}, {41, 2, 6, 2, 6, 21},  {43, 9, 13, 9, 13, 21},
        {45, 2, 13, 9, 13, 60}, {48, 9, 13, 2, 13, 60}, {49, 3, 4, 10, 13, 8}, {56, 2, 5, 11, 12, 8},
        {57, 2, 6, 8, 13, 18},  {58, 2, 7, 2, 6, 18},  {63, 2, 6, 2, 7, 18},  {64, 8, 13, 2, 6, 18},
    };
    auto bank = hv::LoadPultBank();
    for (const Case& c : cases) {
        // All frames of a state are held to the same box and count, so changing the phase may
        // recolour a piece but not move or resize it.
        for (int f = 0; f < bank->FrameCount(c.state); ++f) {
            const auto ink = Ink(*bank->Frame(c.state, f));
            EXPECT_EQ(ink.size(), c.pixels) << "state " << c.state << " frame " << f;
            for (auto [x, y] : ink)
                EXPECT_TRUE(x >= c.c0 && x <= c.c1 && y >= c.r0 && y <= c.r1)
                    << "state " << c.state << " pixel " << x << "," << y;
            // The box is spanned from edge to edge.
            int minX = 99, maxX = -1, minY = 99, maxY = -1;
            for (auto [x, y] : ink) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
            EXPECT_EQ(std::make_pair(minX, maxX), std::make_pair(c.c0, c.c1)) << "state " << c.state;
            EXPECT_EQ(std::make_pair(minY, maxY), std::make_pair(c.r0, c.r1)) << "state " << c.state;
        }
    }
    // 26 shows the same images as 22.
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(bank->Frame(26, f)->Image(), bank->Frame(22, f)->Image());
}

TEST(PultBank, LampFramesAreBlackThenLitInTheirTones)
{
    struct Tone {
        int frame;
        int r0, r1, g0, g1, b0, b1;   // each channel between the darker and the brighter tone
    };
    // Frame 1 is pure red, frame 2 red with a weaker green and a little blue, frame 3 pure green.
    // A range of 0 to 0 demands that the channel be absent.
    const std::vector<Tone> tones = {
        {1, 0x7F, 0xFF, 0, 0, 0, 0},
        {2, 0x7F, 0xFF, 0x5F, 0xBF, 0x0F, 0x1F},
        {3, 0, 0, 0x7F, 0xFF, 0, 0},
    };
    auto bank = hv::LoadPultBank();
    // Each of these states has at least four frames, so indexes 0 to 3 exist throughout.
    for (int s = 1; s <= 64; ++s) {
        const TBoardBitmap* unlit = bank->Frame(s, 0);
        for (auto [x, y] : Ink(*unlit))
            EXPECT_EQ(unlit->Pixel(x, y), 0u) << "state " << s;
        for (const Tone& t : tones) {
            const TBoardBitmap* lit = bank->Frame(s, t.frame);
            EXPECT_EQ(Ink(*lit), Ink(*unlit)) << "state " << s << " frame " << t.frame;
            std::set<TColor> shades;
            for (auto [x, y] : Ink(*lit)) {
                const TColor c = lit->Pixel(x, y);
                // A TColor keeps red in the low byte, then green, then blue.
                const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
                EXPECT_TRUE(r >= t.r0 && r <= t.r1 && g >= t.g0 && g <= t.g1 && b >= t.b0 && b <= t.b1)
                    << "state " << s << " frame " << t.frame << " colour " << std::hex << c;
                shades.insert(c);
            }
            // One flat colour inside the ranges would pass the check above, so at least two
            // different shades are asked for.
            EXPECT_GE(shades.size(), 2u) << "state " << s << " is not shaded";
        }
    }
    // Only these four of the states above have a fifth frame. Its low 16 bits, red and green, must
    // be empty, leaving a blue of at least 0xBF.
    for (int s = 41; s <= 44; ++s)
        for (auto [x, y] : Ink(*bank->Frame(s, 4))) {
            const TColor c = bank->Frame(s, 4)->Pixel(x, y);
            EXPECT_EQ(c & 0xFFFF, 0u);
            EXPECT_GE(c >> 16, 0xBFu);
        }
}

TEST(PultBank, DrawingAStateLeavesWhatLiesUnderItsWhitePixels)
{
    auto bank = hv::LoadPultBank();
    QImage img = test::Canvas(16, 16, Grey);
    bank->Draw(img, {0, 0, 16, 16}, 1, 1);   // red horizontal stroke, rows 11-12
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The same box as state 1 has in the table of pieces, which its 24 pixels fill
            // completely. So every pixel inside must change and every one outside must stay grey.
            const bool stroke = y >= 11 && y <= 12 && x >= 2 && x <= 13;
            EXPECT_EQ(test::At(img, x, y) != Grey, stroke) << x << "," << y;
        }
}

}  // namespace
