#include "CellGameBoard.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include "BoardErrors.h"
#include "Movements.h"

namespace {

// The two private messages of the frame timer: a tick, and a frame asked for by the tick.
const QEvent::Type TickEventType = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type FrameEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

int64_t CheckedAdd(int64_t a, int64_t b)
{
    int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r))
        throw EIntOverflow();
    return r;
}

// The rectangle (x, y, w, h) of one 32-bit image copied to the same place of another.
void CopyPixelRows(QImage& dst, const QImage& src, int32_t x, int32_t y, int32_t w, int32_t h)
{
    const qsizetype dstStride = dst.bytesPerLine();
    const qsizetype srcStride = src.bytesPerLine();
    uchar* d = dst.bits() + y * dstStride + x * 4;
    const uchar* s = src.constBits() + y * srcStride + x * 4;
    for (int32_t row = 0; row < h; ++row, d += dstStride, s += srcStride)
        std::memcpy(d, s, static_cast<size_t>(w) * 4);
}

int32_t PixelExtent(int32_t cells, int32_t cellSize)
{
    const int64_t v = static_cast<int64_t>(cells) * cellSize;
    if (v > std::numeric_limits<int32_t>::max())
        throw EIntOverflow();
    return static_cast<int32_t>(v);
}

TColor PaletteColor(QPalette::ColorRole role)
{
    return hv::ArgbToColor(QApplication::palette().color(role).rgb());
}

bool MapButton(Qt::MouseButton b, TMouseButton& out)
{
    switch (b) {
    case Qt::LeftButton: out = TMouseButton::mbLeft; return true;
    case Qt::RightButton: out = TMouseButton::mbRight; return true;
    case Qt::MiddleButton: out = TMouseButton::mbMiddle; return true;
    default: return false;
    }
}

// Pixel position of a mouse event, rounded down (a pointer left of the control is negative).
QPoint PixelOf(const QMouseEvent* e)
{
    const QPointF p = e->position();
    return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}

}  // namespace

// --- cell -------------------------------------------------------------------------------------

TGameCell::TGameCell(TCellLayer* layer, TCellAnimation mode, int32_t period) : FLayer(layer)
{
    Own.Mode = mode;
    Own.Period = period < 1 ? 1 : period;
}

TGameCell::TGameCell(TCellLayer* layer, int32_t col, int32_t row) : FLayer(layer), FCol(col), FRow(row) {}

const TCellData& TGameCell::Data() const
{
    return FCol >= 0 ? FLayer->CellData(FCol, FRow) : Own;
}

TCellData& TGameCell::Data()
{
    return FCol >= 0 ? FLayer->CellData(FCol, FRow) : Own;
}

void TGameCell::Changed() const
{
    if (FLayer && FLayer->Board())
        FLayer->Board()->Changed(false);
}

void TGameCell::SetState(int32_t value)
{
    TCellData& d = Data();
    if (value == d.State)
        return;
    d.State = value;
    Changed();
}

void TGameCell::SetPhase(int64_t value)
{
    TCellData& d = Data();
    if (value == d.Phase)
        return;
    d.Phase = value;
    Changed();
}

void TGameCell::Assign(const TGameCell& source)
{
    Data() = source.Data();
    Changed();
}

namespace {

bool CellAnimated(const TCellData& d, const TCellLayer* layer)
{
    if (!layer || !layer->Board() || !layer->Board()->Animated())
        return false;
    switch (d.Mode) {
    case TCellAnimation::caNever: return false;
    case TCellAnimation::caAlways: return true;
    case TCellAnimation::caByLayer: return layer->Animated;
    }
    return false;
}

int64_t CellPhase(const TCellData& d, const TCellLayer* layer, int64_t t)
{
    const int64_t layerPhase = layer ? layer->Phase() : 0;
    if (CellAnimated(d, layer))
        return CheckedAdd(CheckedAdd(d.Period == 1 ? t : t / d.Period, layerPhase), d.Phase);
    const int64_t boardPhase = layer && layer->Board() ? layer->Board()->Phase() : 0;
    return CheckedAdd(CheckedAdd(d.Phase, layerPhase), boardPhase);
}

}  // namespace

bool TGameCell::IsAnimated() const
{
    return CellAnimated(Data(), FLayer);
}

int64_t TGameCell::DrawPhase(int64_t t) const
{
    return CellPhase(Data(), FLayer, t);
}

void TGameCell::Draw(QImage& bitmap, const TCellRect& cellRect, int64_t t) const
{
    if (!FLayer || !FLayer->Bank())
        return;
    FLayer->Bank()->Draw(bitmap, cellRect, State(), DrawPhase(t));
}

// --- background -------------------------------------------------------------------------------

void TCellBackground::SetValue(int index, uint32_t value)
{
    uint32_t* field = nullptr;
    switch (index) {
    case 0: field = &FColor; break;
    case 1: field = &FTopLeft; break;
    case 2: field = &FBottomRight; break;
    case 3: field = reinterpret_cast<uint32_t*>(&FBorderWidth); break;
    default: return;
    }
    if (*field == value)
        return;
    *field = value;
    if (Board)
        Board->Changed(true);
}

void TCellBackground::Draw(QImage& canvas, const TCellRect& r) const
{
    if (FColor != hv::NoColor)
        hv::FillRect(canvas, r.Left, r.Top, r.Right, r.Bottom, FColor);
    const int32_t w = FBorderWidth >= 0 ? FBorderWidth : (Board ? Board->BorderWidth() : 0);
    const TColor tl = FTopLeft != hv::NoColor ? FTopLeft : (Board ? Board->TopLeftColor() : hv::NoColor);
    const TColor br = FBottomRight != hv::NoColor ? FBottomRight : (Board ? Board->BottomRightColor() : hv::NoColor);
    // Ring i: lines that leave out their end pixel, so the top-left colour takes the left column
    // and the top row (both corners where the colours meet), the other colour the rest.
    for (int32_t i = 0; i < w; ++i) {
        const int32_t left = r.Left + i;
        const int32_t top = r.Top + i;
        const int32_t right = r.Right - i;     // one past the ring's last column
        const int32_t bottom = r.Bottom - i;   // one past the ring's last row
        if (right <= left || bottom <= top)
            break;
        if (tl != hv::NoColor) {
            hv::FillRect(canvas, left, top + 1, left + 1, bottom, tl);   // left column, below the top row
            hv::FillRect(canvas, left, top, right, top + 1, tl);         // top row
        }
        if (br != hv::NoColor) {
            hv::FillRect(canvas, right - 1, top + 1, right, bottom - 1, br);   // right column
            hv::FillRect(canvas, left + 1, bottom - 1, right, bottom, br);     // bottom row
        }
    }
}

// --- layer ------------------------------------------------------------------------------------

TCellLayer::TCellLayer(TCellLayers* collection)
    : FBoard(collection ? collection->Board() : nullptr)
{
    if (!collection)
        throw EWrongLayerParent();
    Reshape(FBoard ? FBoard->ColCnt() : 0, FBoard ? FBoard->RowCnt() : 0);
}

TCellLayer::~TCellLayer()
{
    Cells.clear();
    Values.clear();
    // Let go of each movement first, so that freeing it does not touch this list.
    const std::vector<TMovement*> movements = std::move(Movements);
    Movements.clear();
    for (TMovement* m : movements) {
        m->Detach();
        delete m;
    }
}

void TCellLayer::SetBank(TCellBank* bank)
{
    FBank = bank;
    if (bank && FBoard)
        FBoard->WatchBank(bank);
}

void TCellLayer::SetPhase(int64_t value)
{
    if (value == FPhase)
        return;
    FPhase = value;
    if (FBoard)
        FBoard->Changed(false);
}

void TCellLayer::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    FVisible = value;
    if (FBoard)
        FBoard->Changed(false);
}

TGameCell* TCellLayer::GetCell(int32_t col, int32_t row) const
{
    if (col < 0 || col >= FCols || row < 0 || row >= FRows)
        throw EWrongCell();
    return Cells[static_cast<size_t>(col)][static_cast<size_t>(row)].get();
}

void TCellLayer::SetCellPicture(int32_t col, int32_t row, int32_t state, int64_t phase)
{
    if (col < 0 || col >= FCols || row < 0 || row >= FRows)
        throw EWrongCell();
    TCellData& d = CellData(col, row);
    if (d.State == state && d.Phase == phase)
        return;
    d.State = state;
    d.Phase = phase;
    if (FBoard)
        FBoard->Changed(false);
}

void TCellLayer::AddMovement(TMovement* movement)
{
    if (std::find(Movements.begin(), Movements.end(), movement) != Movements.end())
        throw EDuplicateMovements();
    Movements.push_back(movement);
}

void TCellLayer::RemoveMovement(TMovement* movement)
{
    Movements.erase(std::remove(Movements.begin(), Movements.end(), movement), Movements.end());
}

TMovement* TCellLayer::Movement(int index) const
{
    if (index < 0 || index >= MovementCount())
        return nullptr;
    return Movements[static_cast<size_t>(index)];
}

void TCellLayer::Reshape(int32_t cols, int32_t rows)
{
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    // The values that stay keep their places; the rest are new, showing nothing.
    std::vector<TCellData> values(static_cast<size_t>(cols) * static_cast<size_t>(rows));
    for (int32_t r = 0; r < std::min(rows, FRows); ++r)
        for (int32_t c = 0; c < std::min(cols, FCols); ++c)
            values[static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c)] = CellData(c, r);
    Values = std::move(values);
    // The handles that stay are the same objects.
    Cells.resize(static_cast<size_t>(cols));
    for (int32_t c = 0; c < cols; ++c) {
        auto& column = Cells[static_cast<size_t>(c)];
        if (column.size() > static_cast<size_t>(rows))
            column.resize(static_cast<size_t>(rows));
        while (column.size() < static_cast<size_t>(rows))
            column.push_back(std::unique_ptr<TGameCell>(new TGameCell(this, c, static_cast<int32_t>(column.size()))));
    }
    FCols = cols;
    FRows = rows;
}

void TCellLayer::ResizeCols(int32_t count)
{
    Reshape(count, FRows);
}

void TCellLayer::ResizeRows(int32_t count)
{
    // A layer without columns has no rows to resize.
    if (FCols > 0)
        Reshape(FCols, count);
}

void TCellLayer::Assign(const TCellLayer& source)
{
    if (&source == this)
        return;
    // The source's shape first, then every cell copies the source cell at its place.
    Values.clear();
    FCols = 0;
    FRows = 0;
    Reshape(source.FCols, source.FRows);
    Values = source.Values;
    if (FBoard)
        FBoard->Changed(false);
}

void TCellLayer::DrawCells(const TBlitTarget& target, QImage& bitmap, int32_t rowFrom, int32_t rowTo) const
{
    if (!FBank || !FBoard)
        return;
    const bool running = FBoard->Animated();
    const int64_t t = running ? FBoard->Tick() : FBoard->Phase();
    const int64_t boardPhase = FBoard->Phase();
    const int32_t cw = FBoard->CellWidth();
    const int32_t ch = FBoard->CellHeight();
    rowFrom = std::max(rowFrom, 0);
    rowTo = std::min(rowTo, FRows);
    // The program's own banks are drawn without the virtual call.
    const auto* bitmapBank = dynamic_cast<const TBitmapCellBank*>(FBank);
    // Columns outer, as the cells are drawn one by one; within a band of one row this is a
    // straight sweep along the row's values.
    for (int32_t c = 0; c < FCols; ++c)
        for (int32_t r = rowFrom; r < rowTo; ++r) {
            const TCellData& d = Values[static_cast<size_t>(r) * static_cast<size_t>(FCols) + static_cast<size_t>(c)];
            if (d.State < 0)
                continue;   // the common empty cell: nothing to draw
            const bool animated = running && (d.Mode == TCellAnimation::caAlways ||
                                              (d.Mode == TCellAnimation::caByLayer && Animated));
            const int64_t phase = animated
                                      ? CheckedAdd(CheckedAdd(d.Period == 1 ? t : t / d.Period, FPhase), d.Phase)
                                      : CheckedAdd(CheckedAdd(d.Phase, FPhase), boardPhase);
            const int32_t left = c * cw;
            const int32_t top = r * ch;
            const TCellRect rect{left, top, left + cw, top + ch};
            if (bitmapBank)
                bitmapBank->DrawTo(target, bitmap, rect, d.State, phase);
            else
                FBank->DrawTo(target, bitmap, rect, d.State, phase);
        }
}

void TCellLayer::StepMovements(QImage& bitmap, std::vector<TCellRect>* extents, bool* extentsKnown)
{
    // Movements in list order; a finished one leaves and the next takes its place. Only those
    // listed when the pass begins are stepped.
    const size_t count = Movements.size();
    size_t i = 0;
    for (size_t k = 0; k < count && i < Movements.size(); ++k) {
        TMovement* m = Movements[i];
        const bool finished = m->Step(bitmap, FBoard->Tick());
        if (extents) {
            TCellRect extent;
            if (m->DrawnExtent(extent))
                extents->push_back(extent);
            else
                *extentsKnown = false;
        }
        if (finished) {
            m->Detach();
            Movements.erase(Movements.begin() + static_cast<std::ptrdiff_t>(i));
            delete m;
        } else {
            ++i;
        }
    }
}

void TCellLayer::Draw(QImage& bitmap)
{
    if (!FVisible || !FBoard)
        return;
    if (FBank) {
        const TBlitTarget target(bitmap);
        DrawCells(target, bitmap, 0, RowCount());
    }
    StepMovements(bitmap);
}

bool TCellLayer::CellsStayInTheirRows() const
{
    if (!FBank)
        return true;
    const auto* bank = dynamic_cast<const TBitmapCellBank*>(FBank);
    return bank && FBoard && bank->FramesFitRows(FBoard->CellHeight());
}

// --- layers -----------------------------------------------------------------------------------

TCellLayer* TCellLayers::Add()
{
    Items.push_back(std::make_unique<TCellLayer>(this));
    return Items.back().get();
}

TCellLayer* TCellLayers::Item(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return Items[static_cast<size_t>(index)].get();
}

void TCellLayers::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    Items.erase(Items.begin() + index);
    if (FBoard)
        FBoard->Changed(false);
}

void TCellLayers::Clear()
{
    Items.clear();
}

void TCellLayers::Assign(const TCellLayers& source)
{
    if (&source == this)
        return;
    Clear();
    for (const auto& layer : source.Items)
        Add()->Assign(*layer);
}

// --- board ------------------------------------------------------------------------------------

TCellGameBoard::TCellGameBoard(QWidget* parent)
    : QWidget(parent), FLayers(this)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    FFrame = QImage(320, 320, QImage::Format_RGB32);
    FBackground = QImage(320, 320, QImage::Format_RGB32);
    FFrame.fill(0);
    FBackground.fill(0);
    FBackColor = PaletteColor(QPalette::Button);
    FTopLeftColor = PaletteColor(QPalette::Light);
    FBottomRightColor = PaletteColor(QPalette::Dark);
    FrameTimer.setInterval(static_cast<int>(FTimerInterval));
    QObject::connect(&FrameTimer, &QTimer::timeout, this, [this] { TimerTick(); });
    InitCells();
    setFixedSize(FFrame.width(), FFrame.height());
    BackgroundDirty = true;
    FrameDirty = true;
    ComposeFrame();
}

TCellGameBoard::~TCellGameBoard()
{
    SetAnimated(false);
    for (TCellBank* bank : WatchedBanks)
        bank->RemoveFreeNotification(this);
    WatchedBanks.clear();
    Backgrounds.clear();
    FLayers.Clear();
}

void TCellGameBoard::InitCells()
{
    Backgrounds.clear();
    Backgrounds.resize(10);
    for (auto& column : Backgrounds)
        for (int r = 0; r < 10; ++r)
            column.push_back(std::make_unique<TCellBackground>(this));
}

int32_t TCellGameBoard::ColCnt() const
{
    return static_cast<int32_t>(Backgrounds.size());
}

int32_t TCellGameBoard::RowCnt() const
{
    return Backgrounds.empty() ? 0 : static_cast<int32_t>(Backgrounds[0].size());
}

void TCellGameBoard::SetColCnt(int32_t value)
{
    value = std::max(value, 1);
    if (value == ColCnt())
        return;
    PixelExtent(value, FCellWidth);
    const size_t rows = Backgrounds.empty() ? 0 : Backgrounds[0].size();
    if (static_cast<size_t>(value) < Backgrounds.size()) {
        Backgrounds.resize(static_cast<size_t>(value));
    } else {
        while (Backgrounds.size() < static_cast<size_t>(value)) {
            std::vector<std::unique_ptr<TCellBackground>> column;
            for (size_t r = 0; r < rows; ++r)
                column.push_back(std::make_unique<TCellBackground>(this));
            Backgrounds.push_back(std::move(column));
        }
    }
    for (int i = 0; i < FLayers.Count(); ++i)
        FLayers.Item(i)->ResizeCols(value);
    UpdateSize();
}

void TCellGameBoard::SetRowCnt(int32_t value)
{
    value = std::max(value, 1);
    if (value == RowCnt())
        return;
    PixelExtent(value, FCellHeight);
    for (auto& column : Backgrounds) {
        if (static_cast<size_t>(value) < column.size())
            column.resize(static_cast<size_t>(value));
        while (column.size() < static_cast<size_t>(value))
            column.push_back(std::make_unique<TCellBackground>(this));
    }
    for (int i = 0; i < FLayers.Count(); ++i)
        FLayers.Item(i)->ResizeRows(value);
    UpdateSize();
}

void TCellGameBoard::SetCellWidth(int32_t value)
{
    value = std::max(value, 1);
    if (value == FCellWidth)
        return;
    PixelExtent(ColCnt(), value);
    FCellWidth = value;
    UpdateSize();
}

void TCellGameBoard::SetCellHeight(int32_t value)
{
    value = std::max(value, 1);
    if (value == FCellHeight)
        return;
    PixelExtent(RowCnt(), value);
    FCellHeight = value;
    UpdateSize();
}

void TCellGameBoard::UpdateSize()
{
    const int32_t w = PixelExtent(ColCnt(), FCellWidth);
    const int32_t h = PixelExtent(RowCnt(), FCellHeight);
    if (FFrame.width() == w && FFrame.height() == h)
        return;
    QImage frame(w, h, QImage::Format_RGB32);
    QImage background(w, h, QImage::Format_RGB32);
    if (frame.isNull() || background.isNull())
        throw EBoardError("Недостаточно памяти для рисунка доски");
    frame.fill(0);
    background.fill(0);
    FFrame = std::move(frame);
    FBackground = std::move(background);
    ++BackgroundSerial;
    Changed(true);
    // The control is always exactly the grid's size in pixels.
    setFixedSize(w, h);
}

void TCellGameBoard::SetBorderWidth(int32_t value)
{
    value = std::max(value, 0);
    if (value == FBorderWidth)
        return;
    FBorderWidth = value;
    Changed(true);
}

void TCellGameBoard::SetBackColor(TColor value)
{
    if (value == FBackColor)
        return;
    FBackColor = value;
    Changed(true);
}

void TCellGameBoard::SetTopLeftColor(TColor value)
{
    if (value == FTopLeftColor)
        return;
    FTopLeftColor = value;
    Changed(true);
}

void TCellGameBoard::SetBottomRightColor(TColor value)
{
    if (value == FBottomRightColor)
        return;
    FBottomRightColor = value;
    Changed(true);
}

void TCellGameBoard::SetPhase(int64_t value)
{
    if (value == FPhase)
        return;
    FPhase = value;
    Changed(false);
}

void TCellGameBoard::SetTimerInterval(uint32_t value)
{
    if (FAnimated)
        throw EAnimationIsOn();
    FTimerInterval = value;
    FrameTimer.setInterval(static_cast<int>(std::min<uint32_t>(value, std::numeric_limits<int>::max())));
}

void TCellGameBoard::SetAnimated(bool value)
{
    if (value == FAnimated)
        return;
    FAnimated = value;
    // An interval of 0 means no frames at all.
    if (FAnimated && FTimerInterval > 0)
        FrameTimer.start();
    else
        FrameTimer.stop();
}

TCellBackground* TCellGameBoard::GetBackground(int32_t col, int32_t row) const
{
    if (!InGrid(col, row))
        throw EWrongCell();
    return Backgrounds[static_cast<size_t>(col)][static_cast<size_t>(row)].get();
}

bool TCellGameBoard::InGrid(int32_t col, int32_t row) const
{
    return col >= 0 && col < ColCnt() && row >= 0 && row < RowCnt();
}

void TCellGameBoard::BeginUpdate()
{
    ++UpdateLock;
}

void TCellGameBoard::EndUpdate()
{
    if (UpdateLock <= 0)
        return;
    if (--UpdateLock == 0)
        Changed(BackgroundDirty);
}

void TCellGameBoard::Changed(bool withBackground)
{
    if (withBackground)
        BackgroundDirty = true;
    if (FAnimated || UpdateLock > 0)
        return;
    FrameDirty = true;
    ++FRedrawRequests;
    if (FImmediateUpdate)
        repaint();
    else
        update();
}

void TCellGameBoard::Loaded()
{
    if (FAnimated) {
        SetAnimated(false);
        SetAnimated(true);
    } else {
        Changed(true);
    }
}

void TCellGameBoard::WatchBank(TCellBank* bank)
{
    if (bank && WatchedBanks.insert(bank).second)
        bank->AddFreeNotification(this);
}

void TCellGameBoard::BankDestroyed(TCellBank* bank)
{
    WatchedBanks.erase(bank);
    bool any = false;
    for (int i = 0; i < FLayers.Count(); ++i) {
        TCellLayer* layer = FLayers.Item(i);
        if (layer->FBank == bank) {
            layer->FBank = nullptr;
            any = true;
        }
    }
    if (any)
        Changed(false);
}

TCellRect TCellGameBoard::CellRect(int32_t col, int32_t row) const
{
    return {col * FCellWidth, row * FCellHeight, (col + 1) * FCellWidth, (row + 1) * FCellHeight};
}

void TCellGameBoard::RenderBackground()
{
    hv::FillRect(FBackground, 0, 0, FBackground.width(), FBackground.height(),
                 FBackColor == hv::NoColor ? 0 : FBackColor);
    if (OnDrawBackground)
        OnDrawBackground(this, FBackground);
    for (int32_t c = 0; c < ColCnt(); ++c)
        for (int32_t r = 0; r < RowCnt(); ++r) {
            const TCellRect rect = CellRect(c, r);
            bool defaultDraw = true;
            if (OnCellBeforeDraw)
                OnCellBeforeDraw(this, FBackground, c, r, rect, defaultDraw);
            if (defaultDraw)
                Backgrounds[static_cast<size_t>(c)][static_cast<size_t>(r)]->Draw(FBackground, rect);
            if (OnCellAfterDraw)
                OnCellAfterDraw(this, FBackground, c, r, rect);
        }
    if (OnAfterDrawBackground)
        OnAfterDrawBackground(this, FBackground);
    BackgroundDirty = false;
    ++BackgroundSerial;   // every cell kept in the cache lies on the old background
}

void TCellGameBoard::ComposeFrame()
{
    if (BackgroundDirty)
        RenderBackground();
    if (FFrame.size() != FBackground.size() || FFrame.format() != FBackground.format())
        FFrame = FBackground.copy();
    // The background is copied onto the frame by DrawLayers, with the first layers' cells.
    BackgroundToLay = &FBackground;
    DrawLayers(FFrame);
    BackgroundToLay = nullptr;
    FrameDirty = false;
}

void TCellGameBoard::DrawLayers(QImage& bitmap)
{
    const QImage* background = std::exchange(BackgroundToLay, nullptr);
    if (background && DrawLayersFromCache(bitmap, *background))
        return;
    CacheShape.clear();   // what the cache holds may be stale by the next frame
    DrawLayersInOrder(bitmap, background);
}

bool TCellGameBoard::DrawLayersFromCache(QImage& bitmap, const QImage& background)
{
    const int count = FLayers.Count();
    const int32_t cols = ColCnt();
    const int32_t rows = RowCnt();
    const int32_t cw = FCellWidth;
    const int32_t ch = FCellHeight;
    if (bitmap.size() != background.size() || bitmap.depth() != 32 || background.depth() != 32 ||
        bitmap.bytesPerLine() != background.bytesPerLine() || bitmap.width() != cols * cw ||
        bitmap.height() != rows * ch)
        return false;
    // A cell's picture may be kept only when every picture stays inside its own cell (so cells
    // are composed one by one) and the banks are our own. Cells drawn over a layer's movements
    // are drawn again over what the movements changed, which gives the same picture only when
    // their pictures lay pixels rather than blend them.
    std::vector<const TBitmapCellBank*> banks(static_cast<size_t>(count), nullptr);
    std::vector<int64_t> shape = {cw, ch, cols, rows, static_cast<int64_t>(BackgroundSerial), count};
    bool movementsBelow = false;
    for (int i = 0; i < count; ++i) {
        const TCellLayer* layer = FLayers.Item(i);
        if (!layer->Visible())
            continue;
        if (const TCellBank* bank = layer->Bank()) {
            const auto* b = dynamic_cast<const TBitmapCellBank*>(bank);
            if (!b || !b->FramesFitCell(cw, ch) || layer->ColCount() != cols || layer->RowCount() != rows ||
                (movementsBelow && b->HasBlendingFrames()))
                return false;
            banks[static_cast<size_t>(i)] = b;
            shape.insert(shape.end(), {i, static_cast<int64_t>(b->Generation()), static_cast<int64_t>(b->HorzAlign),
                                       static_cast<int64_t>(b->VertAlign), b->HorzOffset, b->VertOffset,
                                       b->ImageWidth(), b->ImageHeight(), b->Waved ? 1 : 0});
        }
        if (layer->MovementCount() > 0)
            movementsBelow = true;
    }
    const size_t cells = static_cast<size_t>(cols) * static_cast<size_t>(rows);
    const int32_t width = cols * cw;
    const int32_t height = rows * ch;
    if (shape != CacheShape || CellsPicture.width() != width || CellsPicture.height() != height ||
        CellFrames.size() != static_cast<size_t>(count) * cells) {
        // Start again from the bare background, where no cell shows anything yet.
        CacheShape.clear();
        CellsPicture = QImage(width, height, QImage::Format_RGB32);
        if (CellsPicture.isNull())
            return false;
        CopyPixelRows(CellsPicture, background, 0, 0, width, height);
        CellFrames.assign(static_cast<size_t>(count) * cells, nullptr);
        SeenLayers.assign(static_cast<size_t>(count), TLayerSeen{});
        CacheShape = std::move(shape);
    }

    // Which cells show another picture than the cache holds: the frame each layer's cell draws
    // now (by state and phase, as the layer would draw it) against the one it drew.
    CellMarks.assign(cells, 0);
    bool anyChanged = false;
    const int64_t t = FAnimated ? FTick : FPhase;
    // A phase that overflows raises half way through: the cache then no longer matches what it
    // notes, and the next frame starts it again.
    std::vector<int64_t> shapeKept = std::move(CacheShape);
    CacheShape.clear();
    for (int i = 0; i < count; ++i) {
        const TBoardBitmap** drawn = CellFrames.data() + static_cast<size_t>(i) * cells;
        const TBitmapCellBank* bank = banks[static_cast<size_t>(i)];
        if (!bank) {
            SeenLayers[static_cast<size_t>(i)].Valid = false;
            for (size_t k = 0; k < cells; ++k)
                if (drawn[k]) {
                    drawn[k] = nullptr;
                    CellMarks[k] = 1;
                    anyChanged = true;
                }
            continue;
        }
        const TCellLayer* layer = FLayers.Item(i);
        const int64_t layerPhase = layer->Phase();
        const bool layerAnimated = layer->Animated;
        const TCellData* values = layer->Values.data();
        TLayerSeen& seen = SeenLayers[static_cast<size_t>(i)];
        const bool tickMoved = FAnimated && FTick != SeenTick;
        // When nothing but the cells' own values can have moved, only the cells whose values
        // differ from those seen last pick their frames again.
        const bool every = !seen.Valid || seen.Phase != layerPhase || seen.Animated != layerAnimated ||
                           SeenPhase != FPhase || SeenRunning != FAnimated ||
                           (tickMoved && (layerAnimated || seen.AnyAlways));
        if (!seen.Valid)
            seen.Values.assign(cells, TCellData{});
        seen.Valid = true;
        seen.Phase = layerPhase;
        seen.Animated = layerAnimated;
        if (every)
            seen.AnyAlways = false;
        for (size_t k = 0; k < cells; ++k) {
            const TCellData& d = values[k];
            TCellData& was = seen.Values[k];
            if (!every && d.State == was.State && d.Phase == was.Phase && d.Period == was.Period && d.Mode == was.Mode)
                continue;
            was = d;
            // Once some cell follows the tick in any case, the layer is looked at on every tick.
            seen.AnyAlways = seen.AnyAlways || d.Mode == TCellAnimation::caAlways;
            const TBoardBitmap* frame = nullptr;
            if (d.State >= 0) {
                const bool animated = FAnimated && (d.Mode == TCellAnimation::caAlways ||
                                                    (d.Mode == TCellAnimation::caByLayer && layerAnimated));
                const int64_t phase = animated
                                          ? CheckedAdd(CheckedAdd(d.Period == 1 ? t : t / d.Period, layerPhase), d.Phase)
                                          : CheckedAdd(CheckedAdd(d.Phase, layerPhase), FPhase);
                frame = bank->FrameFor(d.State, phase);
            }
            if (frame != drawn[k]) {
                drawn[k] = frame;
                CellMarks[k] = 1;
                anyChanged = true;
            }
        }
    }
    CacheShape = std::move(shapeKept);

    SeenTick = FTick;
    SeenPhase = FPhase;
    SeenRunning = FAnimated;

    auto drawCell = [&](const TBlitTarget& target, size_t k, const TCellRect& rect, int from) {
        for (int i = from; i < count; ++i)
            if (const TBoardBitmap* frame = CellFrames[static_cast<size_t>(i) * cells + k]) {
                int32_t x = 0;
                int32_t y = 0;
                banks[static_cast<size_t>(i)]->Place(rect, x, y);
                frame->Draw(target, x, y);
            }
    };
    // Band by band of cell rows: the cells that changed are composed again on the background,
    // then the band goes to the frame while it is still in the processor's cache.
    const TBlitTarget target(CellsPicture);
    for (int32_t r = 0; r < rows; ++r) {
        const size_t first = static_cast<size_t>(r) * static_cast<size_t>(cols);
        const int32_t changed =
            anyChanged ? static_cast<int32_t>(std::count(CellMarks.begin() + static_cast<std::ptrdiff_t>(first),
                                                         CellMarks.begin() + static_cast<std::ptrdiff_t>(first) + cols,
                                                         uint8_t{1}))
                       : 0;
        // Most of the band changed: it is laid anew whole, in one sweep of the background.
        const bool wholeBand = changed * 2 > cols;
        if (wholeBand)
            CopyPixelRows(CellsPicture, background, 0, r * ch, width, ch);
        for (int32_t c = 0; c < cols && changed > 0; ++c) {
            const size_t k = first + static_cast<size_t>(c);
            if (!wholeBand && !CellMarks[k])
                continue;
            const TCellRect rect = CellRect(c, r);
            // What lies under a picture that covers the whole cell cannot show.
            int from = 0;
            bool covered = false;
            for (int i = count - 1; i >= 0 && !covered; --i) {
                const TBoardBitmap* frame = CellFrames[static_cast<size_t>(i) * cells + k];
                if (!frame || !frame->Opaque() || frame->Width() != cw || frame->Height() != ch)
                    continue;
                int32_t x = 0;
                int32_t y = 0;
                banks[static_cast<size_t>(i)]->Place(rect, x, y);
                if (x == rect.Left && y == rect.Top) {
                    from = i;
                    covered = true;
                }
            }
            if (!covered && !wholeBand)
                CopyPixelRows(CellsPicture, background, rect.Left, rect.Top, cw, ch);
            drawCell(target, k, rect, from);
        }
        CopyPixelRows(bitmap, CellsPicture, 0, r * ch, width, ch);
    }

    // The movements, layer by layer. The cells of the layers above one with movements are in the
    // picture already; where the movements changed a cell, those cells are drawn over it again.
    for (int i = 0; i < count; ++i) {
        TCellLayer* layer = FLayers.Item(i);
        if (!layer->Visible() || layer->MovementCount() == 0)
            continue;
        bool cellsAbove = false;
        for (int j = i + 1; j < count; ++j)
            cellsAbove = cellsAbove || banks[static_cast<size_t>(j)];
        std::vector<TCellRect> extents;
        bool extentsKnown = true;
        layer->StepMovements(bitmap, cellsAbove ? &extents : nullptr, &extentsKnown);
        if (!cellsAbove)
            continue;
        std::fill(CellMarks.begin(), CellMarks.end(), 0);
        if (extentsKnown) {
            // The cells under what the movements say they drew.
            for (const TCellRect& e : extents) {
                const int32_t c0 = std::max(e.Left, 0) / cw;
                const int32_t c1 = std::min(e.Right, width) <= 0 ? -1 : (std::min(e.Right, width) - 1) / cw;
                const int32_t r0 = std::max(e.Top, 0) / ch;
                const int32_t r1 = std::min(e.Bottom, height) <= 0 ? -1 : (std::min(e.Bottom, height) - 1) / ch;
                if (e.Right <= e.Left || e.Bottom <= e.Top)
                    continue;
                for (int32_t r = r0; r <= r1; ++r)
                    for (int32_t c = c0; c <= c1; ++c)
                        CellMarks[static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c)] = 1;
            }
        } else {
            // Where the picture now differs from the kept one.
            const size_t rowBytes = static_cast<size_t>(width) * 4;
            for (int32_t y = 0; y < height; ++y) {
                const uchar* now = bitmap.constScanLine(y);
                const uchar* kept = CellsPicture.constScanLine(y);
                if (std::memcmp(now, kept, rowBytes) == 0)
                    continue;
                const size_t rowCells = static_cast<size_t>(y / ch) * static_cast<size_t>(cols);
                for (int32_t c = 0; c < cols; ++c) {
                    const size_t at = static_cast<size_t>(c) * static_cast<size_t>(cw) * 4;
                    if (!CellMarks[rowCells + static_cast<size_t>(c)] &&
                        std::memcmp(now + at, kept + at, static_cast<size_t>(cw) * 4) != 0)
                        CellMarks[rowCells + static_cast<size_t>(c)] = 1;
                }
            }
        }
        const TBlitTarget target(bitmap);
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < cols; ++c) {
                const size_t k = static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c);
                if (CellMarks[k])
                    drawCell(target, k, CellRect(c, r), i + 1);
            }
    }
    return true;
}

void TCellGameBoard::DrawLayersInOrder(QImage& bitmap, const QImage* background)
{
    // Each layer draws its cells, then steps its movements, in layer order. A run of layers with
    // no movement between them, whose pictures stay within their cell rows, is drawn band by
    // band of cell rows instead: the same picture, but each band stays in the cache for all the
    // layers (and the background copied under the first run) rather than the whole frame
    // streaming through memory once per layer.
    const bool lay = background && background->size() == bitmap.size() && background->depth() == 32 &&
                     bitmap.depth() == 32;
    auto layRows = [&](int32_t yFrom, int32_t yTo) {
        yFrom = std::max(yFrom, 0);
        yTo = std::min(yTo, bitmap.height());
        if (yTo > yFrom)
            std::memcpy(bitmap.scanLine(yFrom), background->constScanLine(yFrom),
                        static_cast<size_t>(bitmap.bytesPerLine()) * static_cast<size_t>(yTo - yFrom));
    };
    bool laid = !lay;
    const int count = FLayers.Count();
    int i = 0;
    while (i < count) {
        int j = i;
        while (j < count) {
            TCellLayer* layer = FLayers.Item(j);
            if (!layer->Visible()) {
                ++j;
                continue;
            }
            if (!layer->CellsStayInTheirRows())
                break;
            ++j;
            if (layer->MovementCount() > 0)
                break;
        }
        if (j == i) {
            if (!laid) {
                layRows(0, bitmap.height());
                laid = true;
            }
            FLayers.Item(i++)->Draw(bitmap);
            continue;
        }
        const TBlitTarget target(bitmap);
        for (int32_t row = 0; row < RowCnt(); ++row) {
            if (!laid)
                layRows(row * FCellHeight, (row + 1) * FCellHeight);
            for (int k = i; k < j; ++k) {
                TCellLayer* layer = FLayers.Item(k);
                if (layer->Visible())
                    layer->DrawCells(target, bitmap, row, row + 1);
            }
        }
        if (!laid) {
            layRows(RowCnt() * FCellHeight, bitmap.height());
            laid = true;
        }
        for (int k = i; k < j; ++k) {
            TCellLayer* layer = FLayers.Item(k);
            if (layer->Visible())
                layer->StepMovements(bitmap);
        }
        i = j;
    }
    if (!laid)
        layRows(0, bitmap.height());
}

void TCellGameBoard::TimerTick()
{
    QCoreApplication::postEvent(this, new QEvent(TickEventType));
}

void TCellGameBoard::WMTimerTick()
{
    // At most one frame request waits: ticks that come while it waits add nothing, so frames that
    // cannot keep up are dropped, never piled up.
    if (FramePending)
        return;
    FramePending = true;
    QCoreApplication::postEvent(this, new QEvent(FrameEventType));
}

void TCellGameBoard::WMFrame()
{
    FramePending = false;
    // A request still queued after a stop is spent doing nothing; one that a nested event loop
    // (a message box raised from OnBoardTimer) would start inside a frame is dropped.
    if (!FAnimated || InFrame)
        return;
    struct TFrameGuard {
        bool& Flag;
        explicit TFrameGuard(bool& f) : Flag(f) { Flag = true; }
        ~TFrameGuard() { Flag = false; }
    } guard(InFrame);
    ComposeFrame();
    repaint();
    if (OnBoardTimer)
        OnBoardTimer(this, false);
    ++FTick;
}

bool TCellGameBoard::event(QEvent* e)
{
    if (e->type() == TickEventType) {
        WMTimerTick();
        return true;
    }
    if (e->type() == FrameEventType) {
        WMFrame();
        return true;
    }
    return QWidget::event(e);
}

void TCellGameBoard::paintEvent(QPaintEvent* e)
{
    // While running, a repaint shows the last frame and composes nothing.
    if (!FAnimated && FrameDirty)
        ComposeFrame();
    // Only the part that is exposed: a panel in a scroll box shows a window of its frame.
    QPainter painter(this);
    const QRect r = e->rect();
    painter.drawImage(r.topLeft(), FFrame, r);
}

TShiftState TCellGameBoard::ShiftOf(const QMouseEvent* e)
{
    TShiftState s = 0;
    const Qt::KeyboardModifiers m = e->modifiers();
    if (m & Qt::ShiftModifier)
        s |= ssShift;
    if (m & Qt::AltModifier)
        s |= ssAlt;
    if (m & Qt::ControlModifier)
        s |= ssCtrl;
    const Qt::MouseButtons b = e->buttons();
    if (b & Qt::LeftButton)
        s |= ssLeft;
    if (b & Qt::RightButton)
        s |= ssRight;
    if (b & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

void TCellGameBoard::CellMousePress(QMouseEvent* e, bool doubleClick)
{
    e->accept();
    TMouseButton button;
    if (!OnCellMouseDown || !MapButton(e->button(), button))
        return;
    const QPoint p = PixelOf(e);
    if (p.x() < 0 || p.x() >= width() || p.y() < 0 || p.y() >= height())
        return;
    OnCellMouseDown(this, button, ShiftOf(e) | (doubleClick ? ssDouble : 0), p.x() / FCellWidth,
                    p.y() / FCellHeight, p.x() % FCellWidth, p.y() % FCellHeight);
}

void TCellGameBoard::mousePressEvent(QMouseEvent* e)
{
    CellMousePress(e, false);
}

void TCellGameBoard::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    TMouseButton button;
    if (!OnCellMouseUp || !MapButton(e->button(), button))
        return;
    const QPoint p = PixelOf(e);
    // The mouse is captured while a button is held, so the release may come from outside.
    if (p.x() < 0 || p.x() >= width() || p.y() < 0 || p.y() >= height()) {
        OnCellMouseUp(this, button, ShiftOf(e), -1, -1, -1, -1);
        return;
    }
    OnCellMouseUp(this, button, ShiftOf(e), p.x() / FCellWidth, p.y() / FCellHeight, p.x() % FCellWidth,
                  p.y() % FCellHeight);
}

void TCellGameBoard::mouseMoveEvent(QMouseEvent* e)
{
    e->accept();
    const QPoint p = PixelOf(e);
    // Truncating division: col * CellWidth + inner x gives back x, negative pixels included.
    const int32_t col = p.x() / FCellWidth;
    const int32_t row = p.y() / FCellHeight;
    if (OnCellMouseMove && InGrid(col, row))
        OnCellMouseMove(this, ShiftOf(e), col, row, p.x() % FCellWidth, p.y() % FCellHeight);
    if (col != FHoverCol || row != FHoverRow) {
        if (OnCellMouseLeave && InGrid(FHoverCol, FHoverRow))
            OnCellMouseLeave(this, FHoverCol, FHoverRow);
        FHoverCol = col;
        FHoverRow = row;
        if (OnCellMouseEnter && InGrid(col, row))
            OnCellMouseEnter(this, col, row);
    }
}

void TCellGameBoard::mouseDoubleClickEvent(QMouseEvent* e)
{
    TMouseButton button;
    if (OnCellDblClick && MapButton(e->button(), button)) {
        const QPoint p = PixelOf(e);
        const int32_t col = p.x() / FCellWidth;
        const int32_t row = p.y() / FCellHeight;
        if (InGrid(col, row))
            OnCellDblClick(this, button, ShiftOf(e), col, row, p.x() % FCellWidth, p.y() % FCellHeight);
    }
    // The second press of a double click, marked as such.
    CellMousePress(e, true);
}

void TCellGameBoard::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    if (OnCellMouseLeave && InGrid(FHoverCol, FHoverRow))
        OnCellMouseLeave(this, FHoverCol, FHoverRow);
    FHoverCol = -1;
    FHoverRow = -1;
}
