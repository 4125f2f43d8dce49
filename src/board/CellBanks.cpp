/*
 * Keeps the pictures that board cells show, picks one by state and phase, places it in the cell
 * and draws it. Drawing goes from the phase through PickFrame to a frame, then through Place to
 * pixel coordinates. Frames arrive from a byte stream or from another bank, and each such change
 * ends in NoteFrames, which renews the greatest frame size, the blending flag and the generation.
 * Listeners hear of a bank's end from the base class.
 */
#include "CellBanks.h"

#include <algorithm>

#include "BoardErrors.h"

// The derived bank and its frames are already gone when this runs, so a listener may use the
// pointer to recognise the bank, not to draw or count with it.
TCellBank::~TCellBank()
{
    // A listener may remove itself while it is told, so work on a copy.
    const std::vector<IBankListener*> listeners = Listeners;
    Listeners.clear();
    for (IBankListener* l : listeners)
        l->BankDestroyed(this);
}

void TCellBank::AddFreeNotification(IBankListener* listener)
{
    // Null and repeated listeners are ignored, so each is told once and a single removal is
    // enough.
    if (listener && std::find(Listeners.begin(), Listeners.end(), listener) == Listeners.end())
        Listeners.push_back(listener);
}

void TCellBank::RemoveFreeNotification(IBankListener* listener)
{
    Listeners.erase(std::remove(Listeners.begin(), Listeners.end(), listener), Listeners.end());
}

int64_t TBitmapCellBank::PhaseCount(int32_t state) const
{
    if (state < 0 || state >= StateCount())
        throw EWrongImageIndex();
    const int64_t n = static_cast<int64_t>(Images[static_cast<size_t>(state)].size());
    // The two end frames show once per cycle: four frames give 6 phases, two give 2. A single
    // frame is left out because the formula would give 0.
    return Waved && n >= 2 ? 2 * n - 2 : n;
}

int32_t TBitmapCellBank::FrameCount(int32_t state) const
{
    if (state < 0 || state >= StateCount())
        throw EWrongImageIndex();
    return static_cast<int32_t>(Images[static_cast<size_t>(state)].size());
}

int32_t TBitmapCellBank::PickFrameSlow(int64_t n, int64_t phase, bool waved)
{
    if (!waved) {
        // The remainder keeps the sign of the phase: -1 with four frames gives -1, and adding 4
        // turns it into frame 3.
        int64_t f = phase % n;
        if (f < 0)
            f += n;
        return static_cast<int32_t>(f);
    }
    // One frame would make the cycle below 0 long, and the remainder would divide by zero.
    if (n == 1)
        return 0;
    // Forth and back: with four frames the cycle is 0, 1, 2, 3, 2, 1.
    const int64_t c = 2 * n - 2;
    int64_t f = phase % c;
    if (f < 0)
        f += c;
    // Past the last frame the cycle runs backwards: with four frames, phase 4 gives 6 - 4 = 2 and
    // phase 5 gives 1.
    if (f >= n)
        f = c - f;
    return static_cast<int32_t>(f);
}

int32_t TBitmapCellBank::FrameIndex(int32_t state, int64_t phase) const
{
    const int64_t n = FrameCount(state);
    return n == 0 ? -1 : PickFrame(n, phase, Waved);
}

// The pointer leads into the bank's own storage, so it holds only until the frames are replaced or
// cleared, or the bank is destroyed.
const TBoardBitmap* TBitmapCellBank::Frame(int32_t state, int32_t frame) const
{
    if (state < 0 || state >= StateCount())
        return nullptr;
    const TFrames& frames = Images[static_cast<size_t>(state)];
    if (frame < 0 || frame >= static_cast<int32_t>(frames.size()))
        return nullptr;
    return &frames[static_cast<size_t>(frame)];
}

void TBitmapCellBank::Draw(QImage& bitmap, const TCellRect& r, int32_t state, int64_t phase) const
{
    if (state < 0 || state >= StateCount() || Images[static_cast<size_t>(state)].empty() || bitmap.isNull())
        return;
    DrawTo(TBlitTarget(bitmap), bitmap, r, state, phase);
}

void TBitmapCellBank::DrawTo(const TBlitTarget& target, QImage&, const TCellRect& r, int32_t state,
                             int64_t phase) const
{
    if (state < 0 || state >= StateCount())
        return;
    const TBoardBitmap* frame = FrameFor(state, phase);
    if (!frame)
        return;
    int32_t x = 0;
    int32_t y = 0;
    Place(r, x, y);
    frame->Draw(target, x, y);
}

// Aligns by the bank's image size, not by the size of the frame drawn, so all frames share one
// corner in a cell. With a cell from 0 to 40 and an image 32 wide, x is 0, 4 or 8 for left, centre
// or right, before the offset is added.
void TBitmapCellBank::Place(const TCellRect& r, int32_t& x, int32_t& y) const
{
    x = r.Left;
    if (HorzAlign == TCellHorzAlign::chaCenter)
        x = (r.Left + r.Right - FImageWidth) / 2;
    else if (HorzAlign == TCellHorzAlign::chaRight)
        x = r.Right - FImageWidth;
    y = r.Top;
    if (VertAlign == TCellVertAlign::cvaCenter)
        y = (r.Top + r.Bottom - FImageHeight) / 2;
    else if (VertAlign == TCellVertAlign::cvaBottom)
        y = r.Bottom - FImageHeight;
    x += HorzOffset;
    y += VertOffset;
}

// Has to follow every change of Images, since the fit tests and the board's cache rely on what it
// notes. The counter is shared by all banks, so a bank that takes over another's address still
// shows a different number once it is filled.
void TBitmapCellBank::NoteFrames()
{
    static uint64_t generations = 0;
    FGeneration = ++generations;
    MaxFrameWidth = 0;
    MaxFrameHeight = 0;
    Blending = false;
    for (const TFrames& frames : Images)
        for (const TBoardBitmap& f : frames) {
            MaxFrameWidth = std::max(MaxFrameWidth, f.Width());
            MaxFrameHeight = std::max(MaxFrameHeight, f.Height());
            Blending = Blending || f.BitCount() == 32;
        }
}

bool TBitmapCellBank::FramesFitCell(int32_t cellWidth, int32_t cellHeight) const
{
    int32_t x = 0;
    int32_t y = 0;
    Place({0, 0, cellWidth, cellHeight}, x, y);
    // As the corner is shared, the greatest width and height may come from different frames and
    // still answer for all of them.
    return x >= 0 && y >= 0 && x + MaxFrameWidth <= cellWidth && y + MaxFrameHeight <= cellHeight;
}

// Repeats the vertical arithmetic of Place for a cell with its top at 0, so the two must change
// together.
bool TBitmapCellBank::FramesFitRows(int32_t cellHeight) const
{
    int32_t y = 0;
    if (VertAlign == TCellVertAlign::cvaCenter)
        y = (cellHeight - FImageHeight) / 2;
    else if (VertAlign == TCellVertAlign::cvaBottom)
        y = cellHeight - FImageHeight;
    y += VertOffset;
    return y >= 0 && y + MaxFrameHeight <= cellHeight;
}

void TBitmapCellBank::SetImageWidth(int32_t value)
{
    // States without frames count too, and even setting the same value raises while there are any.
    if (!Images.empty())
        throw EBankIsNotEmpty::Width();
    FImageWidth = std::max(value, 1);
}

void TBitmapCellBank::SetImageHeight(int32_t value)
{
    if (!Images.empty())
        throw EBankIsNotEmpty::Height();
    FImageHeight = std::max(value, 1);
}

void TBitmapCellBank::Clear()
{
    Images.clear();
    NoteFrames();
}

void TBitmapCellBank::Assign(const TBitmapCellBank& source)
{
    // Without this, Clear would empty the source before it is copied.
    if (&source == this)
        return;
    Clear();
    Images = source.Images;
    FImageWidth = source.FImageWidth;
    FImageHeight = source.FImageHeight;
    HorzAlign = source.HorzAlign;
    VertAlign = source.VertAlign;
    HorzOffset = source.HorzOffset;
    VertOffset = source.VertOffset;
    Waved = source.Waved;
    NoteFrames();
}

namespace {

// A cursor over bytes it does not own. Every advance passes through Need first, so Pos stays
// within Size and Left cannot wrap below zero.
class TReader {
public:
    TReader(const uint8_t* d, size_t n) : Data(d), Size(n) {}
    int32_t Int()
    {
        Need(4);
        const uint8_t* p = Data + Pos;
        Pos += 4;
        return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                    (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
    }
    const uint8_t* Here() const { return Data + Pos; }
    size_t Left() const { return Size - Pos; }
    void Skip(size_t n)
    {
        Need(n);
        Pos += n;
    }
    void Need(size_t n) const
    {
        if (Left() < n)
            throw EBankStreamError("Ошибка чтения потока рисунков: поток кончился раньше времени");
    }

private:
    const uint8_t* Data;
    size_t Size;
    size_t Pos = 0;
};

// Lowest byte first, as TReader::Int reads it: 300 becomes 2C 01 00 00.
void PutInt(std::vector<uint8_t>& out, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// The smallest a frame can take in the stream: a file header and the shortest info header.
constexpr size_t SmallestFrame = 14 + 12;

}  // namespace

void TBitmapCellBank::ReadPictures(const uint8_t* data, size_t size)
{
    TReader in(data, size);
    const int32_t width = in.Int();
    const int32_t height = in.Int();
    // Both setters raise if the bank has states. The size stays set even when a later part of the
    // stream is refused.
    SetImageWidth(width);
    SetImageHeight(height);
    const int32_t stateCount = in.Int();
    // Each state takes at least its 4-byte frame count, so with 40 bytes left more than 10 states
    // are refused before any memory is set aside for them.
    if (stateCount < 0 || static_cast<size_t>(stateCount) > in.Left() / 4)
        throw EBankStreamError("Ошибка чтения потока рисунков: неверное число состояний");
    // Read everything aside first: a damaged stream must not leave a half-filled bank behind.
    std::vector<TFrames> states(static_cast<size_t>(stateCount));
    for (TFrames& frames : states) {
        const int32_t frameCount = in.Int();
        // The same bound for frames, at 26 bytes each: 260 bytes left allow at most 10, which also
        // limits the reserve.
        if (frameCount < 0 || static_cast<size_t>(frameCount) > in.Left() / SmallestFrame)
            throw EBankStreamError("Ошибка чтения потока рисунков: неверное число кадров");
        frames.reserve(static_cast<size_t>(frameCount));
        for (int32_t i = 0; i < frameCount; ++i) {
            size_t used = 0;
            int storedBits = 0;
            TBoardBitmap frame = TBoardBitmap::FromBmp(in.Here(), in.Left(), used, &storedBits);
            in.Skip(used);
            // The depth stored in the stream decides, not the one a palette frame is turned into.
            if (storedBits == 24) {
                // These three integers must be read in the order EncodePictures writes them; the
                // mask then keeps only the colour's low 24 bits.
                const int32_t color = in.Int();
                const int32_t mode = in.Int();
                const int32_t transparent = in.Int();
                frame.SetTransparentColor(static_cast<TColor>(color) & 0xFFFFFFu);
                frame.SetTransparentMode(mode);
                frame.SetTransparent(transparent != 0);
            }
            frames.push_back(std::move(frame));
        }
    }
    // Leftover bytes count as damage, and this is tested before Images is touched.
    if (in.Left() != 0)
        throw EBankStreamError("Ошибка чтения потока рисунков: лишние данные в конце потока");
    Images = std::move(states);
    NoteFrames();
}

std::vector<uint8_t> TBitmapCellBank::EncodePictures(int32_t imageWidth, int32_t imageHeight,
                                                     const std::vector<TFrames>& states)
{
    std::vector<uint8_t> out;
    PutInt(out, imageWidth);
    PutInt(out, imageHeight);
    PutInt(out, static_cast<int32_t>(states.size()));
    for (const TFrames& frames : states) {
        PutInt(out, static_cast<int32_t>(frames.size()));
        for (const TBoardBitmap& f : frames) {
            const std::vector<uint8_t> bmp = f.ToBmp();
            out.insert(out.end(), bmp.begin(), bmp.end());
            if (f.BitCount() == 24) {
                PutInt(out, static_cast<int32_t>(f.TransparentColor()));
                PutInt(out, f.TransparentMode());
                PutInt(out, f.Transparent() ? 1 : 0);
            }
        }
    }
    return out;
}

// Alignment, offsets and Waved are not part of the stream, so whoever reads it back has to set
// them separately.
std::vector<uint8_t> TBitmapCellBank::WritePictures() const
{
    return EncodePictures(FImageWidth, FImageHeight, Images);
}
