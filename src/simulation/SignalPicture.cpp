/*
 * Turns a signal's Matrix text, its name and its momentary lamp state into an ordered list of
 * sprites, boxes and letters, and a switch position into a similar list. Body and lamps come from
 * separate calls that both parse the Matrix through ReadSignalMatrix, so they agree on where a
 * faulty one stops. SignalLampState copies flags, blink phase, barrier and route letter out of the
 * model, and LensSprite works from that copy alone. Nothing is kept between calls, and later items
 * in a list cover earlier ones.
 */
#include "SignalPicture.h"

#include "core/Cp1251.h"
#include "model/Crossing.h"
#include "model/PultUnit.h"
#include "model/Signal.h"

namespace hv {

namespace {

constexpr char32_t MastMark = U'\u041C';       // "М"
constexpr char32_t DwarfMark = U'\u041A';      // "К"
constexpr char32_t IndicatorMark = U'\u0423';  // "У"
constexpr char32_t NoLens = U'\u0445';         // "х"

// An item drawn centred stands at this x less half its width.
constexpr int CentreX = 71;

// Decodes to whole characters so that indexes and sizes count letters, not bytes: a Cyrillic mark
// takes two bytes in UTF-8. The loop has no increment of its own; DecodeUtf8 advances i.
std::u32string CodePoints(std::string_view text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size();)
        out += DecodeUtf8(text, i);
    return out;
}

std::string Utf8(char32_t ch)
{
    std::string out;
    AppendUtf8(out, ch);
    return out;
}

bool IsDigit(char32_t ch) { return ch >= U'0' && ch <= U'9'; }
// Needs a character already known to be a digit; the callers test the range first.
int Digit(char32_t ch) { return static_cast<int>(ch - U'0'); }

TPictureItem Letter(char32_t ch, int centreX, int top, uint32_t background, TLetterFont font)
{
    TPictureItem item;
    item.Kind = TPictureItemKind::Letter;
    item.X = centreX;
    item.Y = top;
    item.Fill = background;
    item.Text = Utf8(ch);
    item.Font = font;
    return item;
}

int SpriteWidth(int sprite) { return SignalSpriteSizes[static_cast<size_t>(sprite)].Width; }
int SpriteHeight(int sprite) { return SignalSpriteSizes[static_cast<size_t>(sprite)].Height; }

// Lamp positions of a dwarf: three rows for each head.
constexpr int DwarfRows = 3;
constexpr int DwarfFirstRow = 152;
constexpr int DwarfRowStep = 15;
constexpr int MastFirstRow = 15;
constexpr int MastRowStep = 17;
// An 11 pixel lens starting at 66 has its middle column at 71, the same axis as CentreX.
constexpr int LensX = 66;

// Walks down the mast with y as the top of the next free space, starting at 5. For heads "2" the
// sprite covers 5 to 53 and y becomes 5 + 48 + 3 = 56.
void MastBody(const TSignalMatrix& m, std::u32string_view name, TPictureItems& items)
{
    items.push_back(BoxItem(70, 10, 73, 260, PictureGrey, false));
    int y = 5;
    char32_t before = 0;
    for (const char32_t ch : m.Heads) {
        // Heads only go down (a second horizontal head steps back 9, less than any head takes):
        // once below the picture's foot with that margin, nothing more can be seen.
        if (y >= SignalPictureHeight + 9)
            return;
        if (ch >= U'1' && ch <= U'5') {
            const int digit = Digit(ch);
            const int sprite = ssMastHeadBase + digit;
            if (digit == 1)
                y += 6;
            else if (digit == 4)
                y += before == U'4' ? -9 : 8;
            // The step back for a second "4" brings neighbouring bars to the lamp row spacing: the
            // first is drawn at 13 and leaves y at 39, the second is drawn at 39 - 9 = 30, 17
            // lower.
            if (y < SignalPictureHeight)
                items.push_back(SpriteItem(sprite, CentreX - SpriteWidth(sprite) / 2, y));
            y += SpriteHeight(sprite) + 3 + (digit == 4 ? 8 : 0);
        } else if (ch == IndicatorMark) {
            if (y + 2 < SignalPictureHeight)
                items.push_back(BoxItem(60, y + 2, 83, y + 33, PictureGrey, true));
            y += 34;
        }
        // Set for undrawn characters too, so a "4" counts as second only directly after another
        // "4".
        before = ch;
    }
    if (!m.HeadsSound)
        return;
    y += 8;
    // The plate only grows downwards: what starts below the picture cannot be seen.
    for (size_t i = 0; i < name.size() && y < SignalPictureHeight; ++i, y += 16) {
        items.push_back(BoxItem(64, y, 79, y + 15, PictureWhite, true));
        items.push_back(Letter(name[i], CentreX, y + 1, PictureWhite, TLetterFont::Window));
    }
}

void DwarfBody(const TSignalMatrix& m, std::u32string_view name, TPictureItems& items)
{
    for (size_t i = 0; i < m.Heads.size(); ++i) {
        const int sprite = ssDwarfHeadBase + Digit(m.Heads[i]);
        // HeadPlaces decides the layout, not the number of heads read: with two places and a
        // faulty right head, the left one still stands at 52 instead of moving to the centre.
        const int x = m.HeadPlaces == 1 ? CentreX - SpriteWidth(sprite) / 2 : (i == 0 ? 52 : 72);
        // Heads of any height end at y 200, directly above the base drawn at 201.
        items.push_back(SpriteItem(sprite, x, 200 - SpriteHeight(sprite)));
    }
    if (!m.HeadsSound)
        return;
    if (m.HeadPlaces == 1)
        items.push_back(SpriteItem(ssSingleDwarfBase, 58, 201));
    else
        items.push_back(SpriteItem(ssDoubleDwarfBase, 48, 201));
    // A long name starts left of the picture; only the letters that reach into it are drawn.
    int64_t x = 72 - 7 * static_cast<int64_t>(name.size());
    // Each letter takes 14 pixels, so starting 7 per letter left of 72 centres the plate: three
    // letters start at 51, 65 and 79. The 64-bit signed arithmetic keeps the start negative for
    // long names instead of wrapping.
    for (size_t i = 0; i < name.size() && x < SignalPictureWidth; ++i, x += 14) {
        if (x + 13 < 0)
            continue;
        const int left = static_cast<int>(x);
        items.push_back(BoxItem(left, 205, left + 13, 220, PictureWhite, true));
        items.push_back(Letter(name[i], left + 6, 206, PictureWhite, TLetterFont::Window));
    }
}

}  // namespace

// Fills the result step by step and returns at the first fault, so the fields set so far tell the
// drawing code how far it may go.
TSignalMatrix ReadSignalMatrix(std::string_view matrix)
{
    TSignalMatrix m;
    const std::u32string text = CodePoints(matrix);
    if (text.empty() || (text[0] != MastMark && text[0] != DwarfMark))
        return m;
    const size_t dash = text.find(U'-');
    const size_t headsEnd = dash == std::u32string::npos ? text.size() : dash;

    if (text[0] == MastMark) {
        m.Kind = TSignalMatrix::mkMast;
        // Any character among a mast's heads is drawable (what is neither a head digit nor "У"
        // draws nothing); only a missing "-" leaves the lamps unknown.
        m.Heads = text.substr(1, headsEnd - 1);
        m.HeadsSound = dash != std::u32string::npos;
    } else {
        m.Kind = TSignalMatrix::mkDwarf;
        // One or two heads, each a digit 0..3; the left one is drawn even when the right one is
        // not a head.
        const size_t count = headsEnd - 1;
        // No head at all, or more than two, also counts as two places; such a Matrix fails the
        // HeadsSound test below, so no base, plate or lamps follow.
        m.HeadPlaces = count == 1 ? 1 : 2;
        for (size_t i = 1; i < headsEnd && i <= 2; ++i) {
            if (text[i] < U'0' || text[i] > U'3')
                break;
            m.Heads += text[i];
        }
        m.HeadsSound = dash != std::u32string::npos && (count == 1 || count == 2) && m.Heads.size() == count;
    }
    if (!m.HeadsSound)
        return m;

    m.Codes = text.substr(dash + 1);
    if (m.Kind == TSignalMatrix::mkDwarf) {
        // Each head takes three lens positions; a code past them belongs to no head.
        const size_t positions = DwarfRows * m.Heads.size();
        if (m.Codes.size() > positions) {
            // Surplus codes are cut off and the reading ends here: "К1-01234" keeps "012".
            m.Codes.resize(positions);
            return m;
        }
    }

    // The search covers the whole text, but a "У" after the "-" gives no indicator, because the
    // loop below meets the "-" and returns. A sound dwarf has just digits before its "-", so it
    // never gets one.
    const size_t mark = text.find(IndicatorMark);
    if (mark == std::u32string::npos || mark == 1)
        return m;
    int y = 9;
    for (size_t i = 1; i < mark; ++i) {
        // Below the picture's foot the window could not be seen anyway.
        if (!IsDigit(text[i]) || y >= SignalPictureHeight)
            return m;
        // Traced for "М2У-0": 9 + 17 * 3 = 60. MastBody puts that indicator's frame at 58 to 89,
        // so the 27 pixel window sits two pixels inside it.
        y += 17 * (Digit(text[i]) + 1);
    }
    if (y >= SignalPictureHeight)
        return m;
    m.HasIndicator = true;
    m.IndicatorY = y;
    return m;
}

TSignalLampState SignalLampState(const TSignal& signal, const TPult& pult)
{
    TSignalLampState state;
    state.Flags = signal.Flags;
    state.BlinkLit = pult.HasAnyFlag(pfBlinkPhase);
    const TCrossing* crossing = pult.GetCrossing(signal.Crossing);
    state.BarrierOn = crossing && crossing->HasAnyFlag(crBarrierOn);
    const TRoute* route = signal.GetLockedRoute();
    // The pointer must be tested for emptiness before its first character is decoded. Without a
    // locked route or with the signal closed, RouteLetter stays empty.
    if (route && signal.IsOpen() && !route->RoutePointer.empty()) {
        size_t i = 0;
        AppendUtf8(state.RouteLetter, DecodeUtf8(route->RoutePointer, i));
    }
    return state;
}

int LensSprite(char32_t code, const TSignalLampState& state)
{
    const auto has = [&state](uint32_t lamp) { return (state.Flags & lamp) != 0; };
    const bool dark = !state.BlinkLit;
    switch (code) {
    case U'0':
        // The blinking bit inverts the steady bit during the dark phase. With both set, the lens
        // is yellow while BlinkLit and dark otherwise; the green lens below works alike.
        return has(slYellow) != (has(slYellowBlinking) && dark) ? ssYellowLens : ssDarkLens;
    case U'1':
        return has(slGreen) != (has(slGreenBlinking) && dark) ? ssGreenLens : ssDarkLens;
    case U'2':
        // A raised BarrierOn lights red even without slRed, unless slPermissive is set; the same
        // state puts the blue lens out.
        return has(slRed) || (!has(slPermissive) && state.BarrierOn) ? ssRedLens : ssDarkLens;
    case U'3':
        return has(slYellow3) ? ssYellowLens : ssDarkLens;
    case U'4':
        return has(slGreen4) ? ssGreenLens : ssDarkLens;
    case U'5':
        return has(slLowerYellow) ? ssYellowLens : ssDarkLens;
    case U'6':
        return has(slWhite) || (has(slInvitation) && state.BlinkLit) ? ssWhiteLens : ssDarkLens;
    case U'7':
        return has(slBlue) && !state.BarrierOn ? ssBlueLens : ssDarkLens;
    case U'8':
        return has(slWhite8) ? ssWhiteLens : ssDarkLens;
    case U'A':
        return has(slStripeA) ? ssGreenLens : ssDarkLens;
    case U'B':
        return has(slStripeB) ? ssGreenLens : ssDarkLens;
    default:
        // An unknown code still yields a lens, a dark one; the callers leave a position empty just
        // for "х".
        return ssDarkLens;
    }
}

TPictureItems SignalBodyItems(std::string_view matrix, std::string_view name)
{
    TPictureItems items;
    const TSignalMatrix m = ReadSignalMatrix(matrix);
    if (m.Kind == TSignalMatrix::mkMast)
        MastBody(m, CodePoints(name), items);
    else if (m.Kind == TSignalMatrix::mkDwarf)
        DwarfBody(m, CodePoints(name), items);
    return items;
}

TPictureItems SignalLampItems(std::string_view matrix, const TSignalLampState& state)
{
    TPictureItems items;
    const TSignalMatrix m = ReadSignalMatrix(matrix);
    if (m.Kind == TSignalMatrix::mkMast) {
        int y = MastFirstRow;
        // Rows only go down: past the picture's foot nothing more can be seen.
        for (size_t i = 0; i < m.Codes.size() && y < SignalPictureHeight; ++i, y += MastRowStep) {
            const char32_t code = m.Codes[i];
            // The position still counts: "х" skips the drawing, while the loop moves on to the
            // next row.
            if (code == NoLens)
                continue;
            const int sprite = LensSprite(code, state);
            // Dark lenses are emitted as well, since the list is painted over the old picture and
            // must cover a lens that was lit before.
            items.push_back(SpriteItem(sprite, LensX, y));
            if (code == U'A' || code == U'B') {
                // Stripe codes fill the row with three equal lenses at 53, 66 and 79, 13 pixels
                // apart.
                items.push_back(SpriteItem(sprite, 53, y));
                items.push_back(SpriteItem(sprite, 79, y));
            }
        }
    } else if (m.Kind == TSignalMatrix::mkDwarf) {
        const bool twoHeads = m.Heads.size() == 2;
        for (size_t i = 0; i < m.Codes.size(); ++i) {
            const char32_t code = m.Codes[i];
            if (code == NoLens)
                continue;
            // The first three codes belong to the left head, the next three to the right. With two
            // heads, code index 4 lands at x 76, y 152 + 15 = 167.
            const int d = !twoHeads ? 0 : (i < DwarfRows ? -10 : 10);
            const int y = DwarfFirstRow + DwarfRowStep * static_cast<int>(i % DwarfRows);
            items.push_back(SpriteItem(LensSprite(code, state), LensX + d, y));
        }
    }
    if (m.HasIndicator) {
        // The window is drawn before any letter, so a closed signal leaves it black.
        items.push_back(BoxItem(62, m.IndicatorY, 81, m.IndicatorY + 27, PictureBlack, true));
        if (!state.RouteLetter.empty()) {
            size_t i = 0;
            items.push_back(Letter(DecodeUtf8(state.RouteLetter, i), CentreX, m.IndicatorY, PictureBlack,
                                   TLetterFont::Indicator));
        }
    }
    return items;
}

TPictureItems SwitchBaseItems() { return {SpriteItem(ssSwitchArea, 0, 0), SpriteItem(ssSleepers, 0, 138)}; }

TPictureItems SwitchPositionItems(TPointsPosition position)
{
    // Any position other than plus or minus shows the middle picture. At 86 pixels high from y 52,
    // it ends at 138, exactly filling the gap between the two base pictures.
    const int sprite = position == ppPlus ? ssPointsPlus : position == ppMinus ? ssPointsMinus : ssPointsMiddle;
    return {SpriteItem(sprite, 0, 52)};
}

}  // namespace hv
