#pragma once

#include <cstdint>
#include <vector>

#include <QImage>

#include "BoardBitmap.h"
#include "BoardTypes.h"

class TCellBank;

// Told when a bank it shows goes away, so that no layer keeps drawing from a freed bank.
class IBankListener {
public:
    virtual ~IBankListener() = default;
    virtual void BankDestroyed(TCellBank* bank) = 0;
};

// The images a board layer's cells show: states, each a short cycle of frames.
class TCellBank {
public:
    TCellBank() = default;
    virtual ~TCellBank();
    TCellBank(const TCellBank&) = delete;
    TCellBank& operator=(const TCellBank&) = delete;

    // Draws image `state` in phase `phase` into the cell; a state outside the bank draws nothing.
    virtual void Draw(QImage& bitmap, const TCellRect& cellRect, int32_t state, int64_t phase) const = 0;
    // The same while a layer draws all its cells: `target` holds the bits of `bitmap`.
    virtual void DrawTo(const TBlitTarget& target, QImage& bitmap, const TCellRect& cellRect, int32_t state,
                        int64_t phase) const
    {
        (void)target;
        Draw(bitmap, cellRect, state, phase);
    }
    virtual int32_t StateCount() const = 0;
    // The length of the state's phase cycle; raises EWrongImageIndex outside the bank.
    virtual int64_t PhaseCount(int32_t state) const = 0;

    void AddFreeNotification(IBankListener* listener);
    void RemoveFreeNotification(IBankListener* listener);

private:
    std::vector<IBankListener*> Listeners;
};

enum class TCellHorzAlign : uint8_t { chaLeft, chaCenter, chaRight };
enum class TCellVertAlign : uint8_t { cvaTop, cvaCenter, cvaBottom };

// A bank of bitmap frames, aligned and offset in the cell, cycled by the phase in a loop or back
// and forth. It is filled only by reading its "Pictures" stream or by copying another bank.
class TBitmapCellBank final : public TCellBank {
public:
    using TFrames = std::vector<TBoardBitmap>;

    TBitmapCellBank() = default;
    ~TBitmapCellBank() override = default;

    void Draw(QImage& bitmap, const TCellRect& cellRect, int32_t state, int64_t phase) const override;
    void DrawTo(const TBlitTarget& target, QImage& bitmap, const TCellRect& cellRect, int32_t state,
                int64_t phase) const override;
    int32_t StateCount() const override { return static_cast<int32_t>(Images.size()); }
    int64_t PhaseCount(int32_t state) const override;
    // Stored frames of the state, without the back-and-forth doubling.
    int32_t FrameCount(int32_t state) const;
    // The frame a phase shows, or -1 when the state has no frames (the state must be in the bank).
    int32_t FrameIndex(int32_t state, int64_t phase) const;
    // nullptr outside the bank.
    const TBoardBitmap* Frame(int32_t state, int32_t frame) const;
    // Whether every frame drawn into a cell of this height stays within the cell's rows.
    bool FramesFitRows(int32_t cellHeight) const;
    // Whether every frame drawn into a cell of this size stays within the cell.
    bool FramesFitCell(int32_t cellWidth, int32_t cellHeight) const;
    // Whether any frame is blended by its alpha (32 bits) rather than laid over what lies beneath.
    bool HasBlendingFrames() const { return Blending; }

    // What a cell draws, without drawing it: the frame image `phase` picks (nullptr for a state
    // outside the bank or without frames), and where it lands for the cell.
    const TBoardBitmap* FrameFor(int32_t state, int64_t phase) const
    {
        if (state < 0 || state >= StateCount())
            return nullptr;
        const TFrames& frames = Images[static_cast<size_t>(state)];
        if (frames.empty())
            return nullptr;
        return &frames[static_cast<size_t>(PickFrame(static_cast<int64_t>(frames.size()), phase, Waved))];
    }
    void Place(const TCellRect& cellRect, int32_t& x, int32_t& y) const;
    // Changes with every change of the frames (read, copied, cleared), unique across banks: what
    // a board compares to know that the pictures it keeps of this bank's frames still hold.
    uint64_t Generation() const { return FGeneration; }

    int32_t ImageWidth() const { return FImageWidth; }
    int32_t ImageHeight() const { return FImageHeight; }
    // Only an empty bank (no states at all) takes a new image size.
    void SetImageWidth(int32_t value);
    void SetImageHeight(int32_t value);

    TCellHorzAlign HorzAlign = TCellHorzAlign::chaLeft;
    TCellVertAlign VertAlign = TCellVertAlign::cvaTop;
    int32_t HorzOffset = 0;
    int32_t VertOffset = 0;
    bool Waved = false;

    void Clear();
    void Assign(const TBitmapCellBank& source);

    // The "Pictures" stream: image size, then per state its frames, each a complete BMP file, a
    // 24-bit frame followed by its transparent colour, mode and flag. Reading needs an empty bank;
    // a stream that is short or damaged raises EBankStreamError and leaves the bank empty.
    void ReadPictures(const uint8_t* data, size_t size);
    void ReadPictures(const std::vector<uint8_t>& data) { ReadPictures(data.data(), data.size()); }
    std::vector<uint8_t> WritePictures() const;

    // The stream a bank of these states would write; what tests and tools build banks from.
    static std::vector<uint8_t> EncodePictures(int32_t imageWidth, int32_t imageHeight,
                                               const std::vector<TFrames>& states);

    // The frame a phase shows in a cycle of n >= 1 frames, looping or forth and back.
    static int32_t PickFrame(int64_t n, int64_t phase, bool waved)
    {
        // Most phases already name a frame: no division for them.
        if (phase >= 0 && phase < n)
            return static_cast<int32_t>(phase);
        return PickFrameSlow(n, phase, waved);
    }

private:
    static int32_t PickFrameSlow(int64_t n, int64_t phase, bool waved);
    void NoteFrames();

    std::vector<TFrames> Images;
    int32_t MaxFrameWidth = 0;
    int32_t MaxFrameHeight = 0;
    bool Blending = false;
    uint64_t FGeneration = 0;
    int32_t FImageWidth = 32;
    int32_t FImageHeight = 32;
};
