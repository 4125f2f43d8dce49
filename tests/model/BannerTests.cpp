/*
 * Draws small plates into a raster and checks single pixels and the bounding box of the text, then
 * covers saving, moving and picking a plate. Plate builds one in colours that differ from white,
 * so InkBox can find the glyphs by their white pixels alone. The picking test puts two overlapping
 * plates on a panel and looks at the flags that the search leaves behind.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "core/PixelFont.h"
#include "model/GameContext.h"
#include "model/PultUnit.h"
#include "xml/XmlText.h"

namespace {

constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Grey = 0x404040;
constexpr uint32_t Dark = 0x202020;
constexpr uint32_t Light = 0x606060;

// Starts inside out, so the first pixel sets all four sides through min and max. Right stays -1
// until then, which is what Empty tests.
struct TBox {
    int Left = INT_MAX, Top = INT_MAX, Right = -1, Bottom = -1;
    bool Empty() const { return Right < 0; }
};

// The white pixels inside the plate's edges: the drawn glyphs.
TBox InkBox(const TRaster& image, int fromY = 1, int toY = TBanner::Height - 2)
{
    TBox box;
    // Both end rows are included. The default of rows 1 to 14 leaves out the top and bottom edge,
    // while the side edges are scanned and must therefore not be white.
    for (int y = fromY; y <= toY; ++y)
        for (int x = 0; x < TBanner::Width; ++x)
            if (image.Pixel(x, y) == White) {
                box.Left = std::min(box.Left, x);
                box.Right = std::max(box.Right, x);
                box.Top = std::min(box.Top, y);
                box.Bottom = std::max(box.Bottom, y);
            }
    return box;
}

std::unique_ptr<TBanner> Plate(const std::string& text1, const std::string& text2 = {})
{
    auto banner = std::make_unique<TBanner>();
    banner->Color = Grey;
    banner->TopLeftColor = Light;
    banner->BottomRightColor = Dark;
    banner->Text1 = text1;
    banner->Text2 = text2;
    return banner;
}

}  // namespace

TEST(Banner, EdgesAndCorners)
{
    const TRaster image = Plate("")->CreateBitmap();
    ASSERT_EQ(image.Width(), 48);
    ASSERT_EQ(image.Height(), 16);
    struct Case {
        int x, y;
        uint32_t colour;
    };
    // The light edge runs along the top up to column 46 and down all of column 0; the dark one
    // covers column 47 from row 1 and the bottom from column 1.
    const Case cases[] = {
        {0, 0, Light},  {46, 0, Light}, {0, 1, Light}, {0, 15, Light},   // bottom-left keeps the top-left edge
        {47, 0, Grey},                                                   // top-right keeps the background
        {47, 1, Dark},  {47, 14, Dark}, {47, 15, Dark}, {1, 15, Dark},
        {1, 1, Grey},   {46, 14, Grey}, {24, 8, Grey},
    };
    for (const Case& c : cases)
        EXPECT_EQ(image.Pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST(Banner, BlackComesOutWhiteEverywhere)
{
    auto banner = Plate("");
    // Both the background and one edge are set to 0, as each must be replaced; the light edge is
    // not 0 and keeps its colour.
    banner->Color = 0;
    banner->BottomRightColor = 0;
    const TRaster image = banner->CreateBitmap();
    EXPECT_EQ(image.Pixel(24, 8), White);
    EXPECT_EQ(image.Pixel(47, 0), White);
    EXPECT_EQ(image.Pixel(47, 8), White);
    EXPECT_EQ(image.Pixel(0, 8), Light);
}

TEST(Banner, TextIsCentredOnThePlate)
{
    struct Case {
        const char* text;
        int width;   // in the pixel font
        int left;
    };
    // An "8" has ink in its first and last column and on its first and fifth row.
    const Case cases[] = {
        {"8-8", 10, 19},
        {"888888888888", 47, 1},
        {"8", 3, 23},
    };
    for (const Case& c : cases) {
        // The expected columns depend on this width, so a change of the font stops the test here.
        ASSERT_EQ(hv::PixelTextWidth(c.text), c.width) << c.text;
        // All 16 rows are scanned, so ink that strayed onto the edges would show up too.
        const TBox box = InkBox(Plate(c.text)->CreateBitmap(), 0, 15);
        EXPECT_EQ(box.Left, c.left) << c.text;
        EXPECT_EQ(box.Right, c.left + c.width - 1) << c.text;
        EXPECT_EQ(box.Top, 5) << c.text;
        EXPECT_EQ(box.Bottom, 9) << c.text;
    }
}

TEST(Banner, TwoLinesLieAtRowsTwoAndNine)
{
    const TRaster image = Plate("88", "8")->CreateBitmap();
    // Rows 1 to 7 and 8 to 14 separate the two lines. Each is centred by itself: "88" is 7 wide
    // and starts at 21, "8" at 23.
    const TBox top = InkBox(image, 1, 7);
    const TBox bottom = InkBox(image, 8, 14);
    EXPECT_EQ(top.Top, 2);
    EXPECT_EQ(top.Bottom, 6);
    EXPECT_EQ(top.Left, 21);
    EXPECT_EQ(bottom.Top, 9);
    EXPECT_EQ(bottom.Bottom, 13);
    EXPECT_EQ(bottom.Left, 23);
}

TEST(Banner, EmptyFirstLineDrawsNothing)
{
    EXPECT_TRUE(InkBox(Plate("")->CreateBitmap()).Empty());
    // With a second line the first keeps its place and only the second is drawn.
    const TRaster image = Plate("", "8")->CreateBitmap();
    EXPECT_TRUE(InkBox(image, 1, 7).Empty());
    EXPECT_EQ(InkBox(image, 8, 14).Top, 9);
}

TEST(Banner, WritesColoursAsSixHexDigitsAndReadsThemBack)
{
    auto banner = Plate("ЧЕТ", "2");
    banner->ID = 1;
    banner->X = 100;
    banner->Y = -4;
    banner->BaseX = 96;
    banner->BaseY = 32;
    // A small value shows the padding to six digits.
    banner->Color = 255;
    auto doc = TNativeXml::CreateForSaving("Banner");
    banner->SaveToXml(*doc->Root());
    const TXmlNode& root = *doc->Root();
    EXPECT_EQ(root.ReadAttributeString("Color"), "$0000FF");
    EXPECT_EQ(root.ReadAttributeString("TopLeftColor"), "$606060");

    // The document goes through its text form, so the test covers what would be stored and not
    // just the tree in memory.
    auto text = hv::ParseXmlText(hv::ToXmlText(*doc));
    TBanner back;
    back.LoadFromXml(*text->Root());
    EXPECT_EQ(back.ID, 1);
    EXPECT_EQ(back.X, 100);
    EXPECT_EQ(back.Y, -4);
    EXPECT_EQ(back.BaseX, 96);
    EXPECT_EQ(back.BaseY, 32);
    EXPECT_EQ(back.Color, 255u);
    EXPECT_EQ(back.TopLeftColor, Light);
    EXPECT_EQ(back.BottomRightColor, Dark);
    EXPECT_EQ(back.Text1, "ЧЕТ");
    EXPECT_EQ(back.Text2, "2");
}

TEST(Banner, ResetPositionSendsItHome)
{
    TBanner banner;
    banner.BaseX = -3;
    banner.BaseY = 40;
    // Moves the plate away from its base first, so that the reset has something to undo.
    banner.MoveBy(70, 5);
    banner.ResetPosition();
    EXPECT_EQ(banner.X, -3);
    EXPECT_EQ(banner.Y, 40);
}

TEST(Banner, BannerAtFindsTheFirstPlateUnderThePointAndGrabsOnlyIt)
{
    TGameContext game;
    TPult pult{game};
    pult.SetBannerCount(2);
    for (int i = 0; i < 2; ++i) {
        auto banner = std::make_unique<TBanner>();
        banner->X = static_cast<int16_t>(100 + 20 * i);
        banner->Y = 50;
        // The panel takes over the plate, so the pointers used below are fetched from it
        // afterwards.
        pult.SetBanner(i, std::move(banner));
    }
    TBanner* first = pult.GetBanner(0);
    TBanner* second = pult.GetBanner(1);

    struct Case {
        int x, y;
        TBanner* found;
    };
    // A plate is 48 x 16, so the first covers columns 100 to 147 and the second 120 to 167, both
    // in rows 50 to 65.
    const Case cases[] = {
        {100, 50, first},  {147, 65, first},   // overlap: the earlier one
        {148, 50, second}, {167, 65, second},
        {168, 50, nullptr}, {99, 50, nullptr}, {100, 49, nullptr}, {100, 66, nullptr},
    };
    for (const Case& c : cases) {
        // BannerAt marks the plate it finds, so the marks of the previous case must go first.
        first->Flags = second->Flags = 0;
        TBanner* found = pult.BannerAt(c.x, c.y);
        EXPECT_EQ(found, c.found) << c.x << "," << c.y;
        EXPECT_EQ(first->HasAnyFlag(bfGrabbed), c.found == first) << c.x << "," << c.y;
        EXPECT_EQ(second->HasAnyFlag(bfGrabbed), c.found == second) << c.x << "," << c.y;
    }
}
