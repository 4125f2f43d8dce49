/*
 * Tests the window that lists the station's signals, switches and sections and shows the chosen
 * one as text and as a picture. Pictures are checked by comparing their pixels with the sprites at
 * known places. A test sets flags on the model, chooses an object, and then calls Blink, which
 * raises the panel's flags and refreshes the window as a tick would. The form holds on to the
 * station's panel, so the station must outlive it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "../simulation/ReferenceStation.h"
#include "board/BoardResources.h"
#include "board/BoardTypes.h"
#include "model/Crossing.h"
#include "simulation/ReferenceLists.h"
#include "simulation/SignalPicture.h"
#include "ui/AutomaticPropertiesUnit.h"

namespace {

TBoardBitmap SignalSprite(int i) { return hv::LoadTransparentBitmap(QStringLiteral("SIGNALSPRITE%1").arg(i)); }

// Cuts the colour to its 24 colour bits, the form in which sprite pixels and the constants below
// are compared.
TColor At(const QImage& picture, int x, int y) { return hv::ArgbToColor(picture.pixel(x, y)) & 0xFFFFFFu; }

// The share of the picture's own pixels (not its white transparent colour) that stand at (x, y).
double Share(const QImage& picture, int sprite, int x, int y)
{
    // The sprite must lie wholly inside the picture at (x, y), because reading a QImage outside
    // its bounds gives no defined colour.
    const TBoardBitmap b = SignalSprite(sprite);
    int own = 0;
    int shown = 0;
    for (int py = 0; py < b.Height(); ++py)
        for (int px = 0; px < b.Width(); ++px)
            if (b.Pixel(px, py) != 0xFFFFFFu) {
                ++own;
                shown += At(picture, x + px, y + py) == b.Pixel(px, py) ? 1 : 0;
            }
    // A sprite with no pixels of its own counts as not shown, which also avoids a division by
    // zero.
    return own ? double(shown) / own : 0.0;
}

// A lens is shown whole; a head or a base is shown but where lenses or the plate lie over it.
bool ShowsSprite(const QImage& picture, int sprite, int x, int y) { return Share(picture, sprite, x, y) == 1.0; }
// The limit leaves room for what is drawn on top: a head with 100 pixels of its own still counts
// when 61 of them are visible.
bool ShowsMostOf(const QImage& picture, int sprite, int x, int y) { return Share(picture, sprite, x, y) > 0.6; }

class DevicesWindow : public ::testing::Test {
protected:
    void SetUp() override { hv::InstallLcdFont(); }

    // The window on the station, with the kind of objects and the row (by its position) chosen.
    TAutomaticPropertiesForm& Open()
    {
        // Replaces any window opened before. Callers must open one before they choose or blink,
        // since both use the form unchecked.
        form = std::make_unique<TAutomaticPropertiesForm>(station.Panel());
        return *form;
    }
    void Choose(int kind, int row)
    {
        // The kind comes first, because changing it refills the list and drops the selection; the
        // row is then a position in the new list.
        form->ObjectTypes->button(kind)->click();
        form->ObjectsListBox->setCurrentRow(row);
    }
    void ChooseByName(int kind, const QString& name)
    {
        form->ObjectTypes->button(kind)->click();
        const auto rows = form->ObjectsListBox->findItems(name, Qt::MatchExactly);
        // A failed assertion leaves only this helper and not the calling test, which goes on with
        // nothing selected. When several rows share the name, the first is taken.
        ASSERT_FALSE(rows.isEmpty()) << name.toStdString();
        form->ObjectsListBox->setCurrentItem(rows.front());
    }
    // What the main tick does at a change of the blink phase.
    void Blink(bool lit)
    {
        // The phase and the notice of its change must both be set before the refresh, which reads
        // them and clears the notice.
        station.Panel().SetFlag(pfBlinkPhase, lit);
        station.Panel().IncludeFlags(pfBlinkChanged);
        form->RefreshObject();
    }
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < form->ObjectsListBox->count(); ++i)
            rows << form->ObjectsListBox->item(i)->text();
        return rows;
    }

    // Declared before the form so that it is destroyed after it; the form refers to the station's
    // panel.
    refstation::TReferenceGame station;
    std::unique_ptr<TAutomaticPropertiesForm> form;
};

TEST(SignalSprites, AllTwentyOneAtTheirSizes)
{
    // The sizes come from the program's own table, so a sprite exchanged for one of another size
    // fails here and not in some picture test.
    for (int i = 0; i < hv::SignalSpriteCount; ++i) {
        const TBoardBitmap b = SignalSprite(i);
        ASSERT_FALSE(b.IsNull()) << i;
        EXPECT_EQ(b.Width(), hv::SignalSpriteSizes[static_cast<size_t>(i)].Width) << i;
        EXPECT_EQ(b.Height(), hv::SignalSpriteSizes[static_cast<size_t>(i)].Height) << i;
    }
    // The lenses are told apart by their colour: the lit ones by the hue of the lamp.
    const TColor centre[6] = {SignalSprite(0).Pixel(6, 6), SignalSprite(1).Pixel(6, 6), SignalSprite(2).Pixel(6, 6),
                              SignalSprite(3).Pixel(6, 6), SignalSprite(4).Pixel(6, 6), SignalSprite(5).Pixel(6, 6)};
    // Red is in the lowest byte, then green, then blue: 0x0000FF is pure red.
    const auto r = [](TColor c) { return int(c & 0xFF); };
    const auto g = [](TColor c) { return int((c >> 8) & 0xFF); };
    const auto b = [](TColor c) { return int((c >> 16) & 0xFF); };
    EXPECT_GT(g(centre[1]), r(centre[1]) + 40);   // green
    EXPECT_GT(r(centre[2]), b(centre[2]) + 80);   // yellow
    EXPECT_GT(g(centre[2]), b(centre[2]) + 80);
    EXPECT_GT(r(centre[3]), g(centre[3]) + 80);   // red
    EXPECT_GT(b(centre[4]), r(centre[4]) + 80);   // blue
    // White is judged by its weakest channel and dark by its strongest, so one comparison covers
    // all three.
    EXPECT_GT(std::min({r(centre[5]), g(centre[5]), b(centre[5])}), 0xC0);   // white
    EXPECT_LT(std::max({r(centre[0]), g(centre[0]), b(centre[0])}), 0x90);   // dark
}

TEST_F(DevicesWindow, ListsByKindAndHidesThePictureUntilAChoice)
{
    Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Устройства СЦБ"));
    EXPECT_EQ(form->ObjectTypes->checkedId(), 0);
    // The rows are sorted by name and do not follow the station's numbering: "Ч" is signal 0 and
    // "Н" signal 1, yet "М1", signal 2, stands first. Two signals share the name "Ч".
    EXPECT_EQ(Rows(), (QStringList{"М1", "Н", "Ч", "Ч"}));
    EXPECT_TRUE(form->ObjectImage->isHidden());
    EXPECT_FALSE(form->Label2->isHidden());
    Choose(hv::dkSwitches, 0);
    EXPECT_EQ(Rows(), QStringList{"1"});
    EXPECT_FALSE(form->ObjectImage->isHidden());
    EXPECT_NE(form->SelectedSwitch(), nullptr);
    // Another kind forgets the choice and empties the lines.
    form->ObjectTypes->button(hv::dkSections)->click();
    EXPECT_EQ(Rows(), (QStringList{"1СП", "IIП", "IП", "НП"}));
    EXPECT_EQ(form->SelectedSwitch(), nullptr);
    EXPECT_TRUE(form->InfoMemo->toPlainText().isEmpty());
    EXPECT_TRUE(form->ObjectImage->isHidden());
    EXPECT_TRUE(form->Label2->isHidden());
}

TEST_F(DevicesWindow, SectionsShowNoPictureButTheirLinesFollowTheBlink)
{
    Open();
    ChooseByName(hv::dkSections, QStringLiteral("IП"));
    EXPECT_TRUE(form->ObjectImage->isHidden());
    EXPECT_TRUE(form->Label2->isHidden());
    EXPECT_TRUE(form->InfoMemo->toPlainText().startsWith(QStringLiteral("Актуальность на 08:00:00")))
        << form->InfoMemo->toPlainText().toStdString();
    // Moves the game clock directly, without a tick; the new time in the first line then shows
    // that the refresh builds the text again.
    station.Game().CurrentDateTime += hv::SecondsToDays(7);
    Blink(true);
    EXPECT_TRUE(form->InfoMemo->toPlainText().startsWith(QStringLiteral("Актуальность на 08:00:07")));
    EXPECT_TRUE(form->ObjectImage->isHidden());
    // The refresh takes the change of phase as seen.
    EXPECT_FALSE(station.Panel().HasAnyFlag(pfBlinkChanged));
}

TEST_F(DevicesWindow, TwoSignalsOfOneNameBothShowTheFirst)
{
    Open();
    TStringList first;
    // Gives the number of lines expected in the window. Only the count is compared, not the
    // wording.
    station.Signal(0).FillInfo(first, true);
    // Rows 2 and 3 are the two signals named "Ч". Both lead to signal 0, so the row's text and not
    // its position decides which object is found.
    for (int row : {2, 3}) {
        Choose(hv::dkSignals, row);
        EXPECT_EQ(form->SelectedSignal(), &station.Signal(0)) << row;
        EXPECT_EQ(form->InfoMemo->toPlainText().split('\n').size(), static_cast<int>(first.size())) << row;
        // Its picture: a two-lens head, not the other one's single lens.
        EXPECT_TRUE(ShowsMostOf(form->Picture(), 7, 56, 5)) << row;
    }
}

TEST_F(DevicesWindow, BlinkingYellowAlternatesAndSteadyYellowStays)
{
    Open();
    TSignal& n = station.Signal(1);   // "М3-027": lenses at 15, 32 and 49
    // Keeps the lower 16 bits of the flags and clears the rest before setting the lamps, so
    // nothing lit in the reference station disturbs the test. The same pattern is used for the
    // other signals below.
    n.Flags = (n.Flags & 0xFFFF) | slYellow | slYellowBlinking;
    station.Panel().IncludeFlags(pfBlinkPhase);
    ChooseByName(hv::dkSignals, QStringLiteral("Н"));
    // Taken once and read after every refresh, which works because the window redraws the same
    // image and does not replace it with another.
    const QImage& picture = form->Picture();
    // The body: the grey mast below the head and a head of three lenses.
    EXPECT_EQ(At(picture, 71, 150), 0x808080u);
    EXPECT_TRUE(ShowsMostOf(picture, 8, 56, 5));
    EXPECT_TRUE(ShowsSprite(picture, 2, 66, 15));
    // The phase was lit when the signal was chosen, so starting with false makes each round a real
    // change. The lens at 15 goes dark (sprite 0), yellow (sprite 2), dark, while the one at 32
    // stays dark.
    for (bool lit : {false, true, false}) {
        Blink(lit);
        EXPECT_TRUE(ShowsSprite(picture, lit ? 2 : 0, 66, 15)) << lit;
        EXPECT_TRUE(ShowsSprite(picture, 0, 66, 32)) << lit;
    }
    // With the blinking flag gone the yellow lamp flag remains, and the lens must stay lit in both
    // phases.
    n.ExcludeFlags(slYellowBlinking);
    for (bool lit : {false, true}) {
        Blink(lit);
        EXPECT_TRUE(ShowsSprite(picture, 2, 66, 15)) << lit;
    }
}

TEST_F(DevicesWindow, BarrierOnMakesAClosedSignalRedAndPutsOutItsBlue)
{
    Open();
    TSignal& n = station.Signal(1);
    n.Flags = (n.Flags & 0xFFFF) | slBlue;
    ChooseByName(hv::dkSignals, QStringLiteral("Н"));
    EXPECT_TRUE(ShowsSprite(form->Picture(), 0, 66, 32));
    EXPECT_TRUE(ShowsSprite(form->Picture(), 4, 66, 49));
    // The flag is set on the crossing and not on the signal. The picture has to bring the two
    // together: red (sprite 3) appears at 32, and the blue at 49 goes dark although its flag is
    // still set.
    station.Crossing(0).IncludeFlags(crBarrierOn);
    Blink(true);
    EXPECT_TRUE(ShowsSprite(form->Picture(), 3, 66, 32));
    EXPECT_TRUE(ShowsSprite(form->Picture(), 0, 66, 49));
    // Open, it shows its own lamps only.
    n.IncludeFlags(slYellow);
    // The barrier is still on here. Yellow alone makes the signal count as open, and that is
    // enough to put out the red at 32.
    Blink(false);
    EXPECT_TRUE(ShowsSprite(form->Picture(), 2, 66, 15));
    EXPECT_TRUE(ShowsSprite(form->Picture(), 0, 66, 32));
}

TEST_F(DevicesWindow, RouteIndicatorShowsTheLetterWhileOpenAndGoesBlack)
{
    Open();
    TSignal& ch = station.Signal(0);   // "М2У-01": the indicator window from (62, 60) to (81, 87)
    // The pointer letter comes from the locked route, so without a route set here there would be
    // no known letter to look for.
    ch.RouteLocked = 0;                // its route's pointer is "Б"
    ch.Flags = (ch.Flags & 0xFFFF) | slGreen;
    ChooseByName(hv::dkSignals, QStringLiteral("Ч"));
    const QImage& picture = form->Picture();
    // Counts the pixels that pass a test within x 63 to 79 and y 61 to 85, 17 by 25, leaving out
    // the window's border. The picture is captured by reference, so a later call sees the redrawn
    // one.
    const auto inside = [&picture](auto test) {
        int n = 0;
        for (int y = 61; y < 86; ++y)
            for (int x = 63; x < 80; ++x)
                n += test(At(picture, x, y)) ? 1 : 0;
        return n;
    };
    const auto letter = [](TColor c) { return c != 0; };
    EXPECT_GT(inside(letter), 10);
    // The letter is drawn in the indicator's pale colour.
    EXPECT_GT(inside([](TColor c) { return (c & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) > 0xC0; }), 5);
    EXPECT_TRUE(ShowsSprite(picture, 1, 66, 32));
    // Closes the signal while its route stays locked, so the letter must vanish because of the
    // lamps alone. The two corner pixels then show that the window itself is still drawn, in
    // black.
    ch.ExcludeFlags(slGreen);
    Blink(true);
    EXPECT_EQ(inside(letter), 0);
    EXPECT_EQ(At(picture, 62, 60), 0u);
    EXPECT_EQ(At(picture, 80, 86), 0u);
}

TEST_F(DevicesWindow, DwarfOfTwoHeadsPutsItsLensesInTheirColumnsAndRows)
{
    Open();
    TSignal& m1 = station.Signal(2);   // "К23-х01х10"
    // The two flags light four lenses, one of each colour in each head: yellow over green on the
    // left, green over yellow on the right.
    m1.Flags = (m1.Flags & 0xFFFF) | slYellow | slGreen;
    ChooseByName(hv::dkSignals, QStringLiteral("М1"));
    const QImage& picture = form->Picture();
    // The lens columns stand 4 pixels inside the heads, 52 + 4 = 56 and 72 + 4 = 76, and the rows
    // are 15 apart. The left head begins at 163, so its first lens is at 167; the right one begins
    // at 148, a row higher, and leaves that row at 152 without a lens.
    EXPECT_TRUE(ShowsMostOf(picture, 12, 52, 163));
    EXPECT_TRUE(ShowsMostOf(picture, 13, 72, 148));
    EXPECT_TRUE(ShowsMostOf(picture, 15, 48, 201));
    EXPECT_TRUE(ShowsSprite(picture, 2, 56, 167));
    EXPECT_TRUE(ShowsSprite(picture, 1, 56, 182));
    EXPECT_TRUE(ShowsSprite(picture, 1, 76, 167));
    EXPECT_TRUE(ShowsSprite(picture, 2, 76, 182));
    // No lens in either top row: the left one is above its head, the right one is the head.
    for (int sprite = 0; sprite <= 5; ++sprite) {
        EXPECT_FALSE(ShowsSprite(picture, sprite, 56, 152)) << sprite;
        EXPECT_FALSE(ShowsSprite(picture, sprite, 76, 152)) << sprite;
    }
    // The plate: two letters under the base, each in a white box.
    EXPECT_EQ(At(picture, 58, 205), 0u);
    EXPECT_EQ(At(picture, 59, 218), 0xFFFFFFu);
    EXPECT_EQ(At(picture, 59, 219), 0u);
}

TEST_F(DevicesWindow, SwitchPointsFollowTheirPosition)
{
    Open();
    TtrackNode& node = station.Node(0);
    node.IncludeFlags(nfPointsPlus);
    Choose(hv::dkSwitches, 0);
    const QImage& picture = form->Picture();
    EXPECT_TRUE(ShowsSprite(picture, 16, 0, 0));
    EXPECT_TRUE(ShowsSprite(picture, 17, 0, 138));
    EXPECT_TRUE(ShowsSprite(picture, 18, 0, 52));
    // Each pair gives the position flags and the sprite expected at (0, 52): 18 for plus, 20 for
    // minus, and 19 both when neither flag is set and when both are. The last pair returns to
    // plus, to show that the picture also changes back.
    const std::pair<uint32_t, int> cases[] = {{nfPointsMinus, 20}, {nfPointsPlus | nfPointsMinus, 19}, {0, 19},
                                              {nfPointsPlus, 18}};
    for (const auto& [flags, sprite] : cases) {
        // Clears both position flags before setting the new ones; otherwise the plus from the
        // round before would turn minus into the case with both.
        node.Flags = (node.Flags & ~(nfPointsPlus | nfPointsMinus)) | flags;
        Blink(true);
        EXPECT_TRUE(ShowsSprite(picture, sprite, 0, 52)) << flags;
        EXPECT_TRUE(ShowsSprite(picture, 16, 0, 0));
    }
    EXPECT_TRUE(form->InfoMemo->toPlainText().contains(QStringLiteral("Положение остряков")));
}

TEST_F(DevicesWindow, ClosingFreesTheWindowAndClearsItsReference)
{
    // Created with new and never deleted here, because closing the window is what frees it.
    auto* window = new TAutomaticPropertiesForm(station.Panel());
    AutomaticPropertiesForm = window;
    window->show();
    window->CloseButton->click();
    // The close only posts the deletion, and no event loop is running in the test, so the pending
    // deletion is carried out by hand. Without this step the reference would still point to the
    // window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(AutomaticPropertiesForm.isNull());
}

}  // namespace
