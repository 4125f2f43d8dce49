/*
 * Checks the XML form of TDiesel and TClock: which values survive a round trip, what absent
 * attributes read as, how values are spelled, and which texts are refused. The template helpers
 * serve both classes, which need only a default constructor, LoadFromXml and SaveToXml. Malformed
 * reals stop a load with ELoadError, while odd booleans and clock numbers are turned into some
 * value. No object is attached to a pult or stepped here.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Errors.h"
#include "model/Clock.h"
#include "model/Diesel.h"
#include "xml/XmlText.h"

namespace {

// Ownership stays with doc, so it has to outlive the returned reference.
TXmlNode& Parse(std::unique_ptr<TNativeXml>& doc, std::string_view text)
{
    doc = hv::ParseXmlText(text);
    return *doc->Root();
}

// The name becomes the root element; SaveToXml only fills in what belongs under it.
template <class T>
std::unique_ptr<TNativeXml> Save(const T& object, const char* name)
{
    auto doc = TNativeXml::CreateForSaving(name);
    object.SaveToXml(*doc->Root());
    return doc;
}

template <class T>
std::unique_ptr<T> Reloaded(const T& object, const char* name)
{
    std::unique_ptr<TNativeXml> doc;
    auto back = std::make_unique<T>();
    back->LoadFromXml(Parse(doc, hv::ToXmlText(*Save(object, name))));
    return back;
}

}  // namespace

// A running diesel stores the moment its fuel ends, a stopped one the days left; both survive.
TEST(DieselXml, RunningAndStoppedDieselsSurviveASaveAndReload)
{
    // The fuel amounts are fractions of a day: 0.5 is 12 hours and 0.375 is 9. The running case
    // holds a moment instead, 40909.875 being 21:00. The last lifetime is minus one second, so a
    // negative amount has to survive, and it also tests how many digits are written.
    const struct {
        const char* what;
        double capacity, limit, lifeTime, starting;
        bool started;
    } cases[] = {
        {"stopped, start pending", 0.5, 0.125, 0.375, 40909.50006, false},
        {"running", 0.5, 0.0625, 40909.875, 0, true},
        {"empty tank", 0.25, 0.03125, -0.0000115740740740741, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDiesel diesel;
        diesel.ID = 0;
        // The top bit does not fit a signed 32-bit number, so the flags have to be read and
        // written as unsigned.
        diesel.Flags = 0x80000000u;
        diesel.FuelCapacity = c.capacity;
        diesel.FuelLimit = c.limit;
        diesel.FuelLifeTime = c.lifeTime;
        diesel.StartingTime = c.starting;
        diesel.Started = c.started;
        const auto back = Reloaded(diesel, "Diesel");
        EXPECT_EQ(back->ID, 0);
        EXPECT_EQ(back->Flags, 0x80000000u);
        EXPECT_DOUBLE_EQ(back->FuelCapacity, c.capacity);
        EXPECT_DOUBLE_EQ(back->FuelLimit, c.limit);
        EXPECT_DOUBLE_EQ(back->FuelLifeTime, c.lifeTime);
        EXPECT_DOUBLE_EQ(back->StartingTime, c.starting);
        EXPECT_EQ(back->Started, c.started);
    }
}

TEST(DieselXml, ElementWithoutAttributesReadsTheDefaults)
{
    std::unique_ptr<TNativeXml> doc;
    TDiesel diesel;
    // Set beforehand to show that an absent attribute resets the field rather than leaving the old
    // value.
    diesel.Started = true;
    diesel.FuelCapacity = 1;
    diesel.LoadFromXml(Parse(doc, "<Diesel/>"));
    EXPECT_EQ(diesel.ID, -1);
    EXPECT_EQ(diesel.Flags, 0u);
    EXPECT_EQ(diesel.FuelCapacity, 0.0);
    EXPECT_EQ(diesel.FuelLimit, 0.0);
    EXPECT_EQ(diesel.FuelLifeTime, 0.0);
    EXPECT_EQ(diesel.StartingTime, 0.0);
    EXPECT_FALSE(diesel.Started);
}

TEST(DieselXml, WrittenTextForms)
{
    TDiesel diesel;
    diesel.FuelCapacity = 0.5;
    diesel.Started = true;
    const auto doc = Save(diesel, "Diesel");
    const TXmlNode& root = *doc->Root();
    // Flags are written as a dollar sign and eight hex digits, whereas reals drop needless zeros:
    // 0.5 and plain 0.
    EXPECT_EQ(root.ReadAttributeString("Flags"), "$00000000");
    EXPECT_EQ(root.ReadAttributeString("FuelCapacity"), "0.5");
    EXPECT_EQ(root.ReadAttributeString("FuelLimit"), "0");
    EXPECT_EQ(root.ReadAttributeString("StartingTime"), "0");
    EXPECT_EQ(root.ReadAttributeString("Started"), "true");
    EXPECT_TRUE(root.HasAttribute("FuelLifeTime"));
}

TEST(DieselXml, StartedAcceptsTheBooleanTextsAndOtherwiseStaysStopped)
{
    // Letter case does not matter and -1 counts as true. Unknown or empty text gives false without
    // an exception, unlike the reals.
    const struct {
        const char* text;
        bool started;
    } cases[] = {{"TRUE", true}, {"true", true}, {"1", true}, {"-1", true},
                 {"False", false}, {"0", false}, {"yes", false}, {"", false}};
    for (const auto& c : cases) {
        std::unique_ptr<TNativeXml> doc;
        TDiesel diesel;
        diesel.LoadFromXml(Parse(doc, std::string("<Diesel Started=\"") + c.text + "\"/>"));
        EXPECT_EQ(diesel.Started, c.started) << c.text;
    }
}

TEST(DieselXml, BrokenRealsRefuseTheLoad)
{
    // A decimal comma, a word, a number beyond the range of a double, and a time of day where a
    // count of days is expected.
    for (const char* text : {R"(<Diesel FuelCapacity="0,5"/>)", R"(<Diesel FuelLimit="low"/>)",
                             R"(<Diesel FuelLifeTime="1e999"/>)", R"(<Diesel StartingTime="12:00:05"/>)"}) {
        std::unique_ptr<TNativeXml> doc;
        TDiesel diesel;
        EXPECT_THROW(diesel.LoadFromXml(Parse(doc, text)), ELoadError) << text;
    }
}

TEST(ClockXml, BrokenClockUnderRepairSurvivesASaveAndReload)
{
    std::unique_ptr<TNativeXml> doc;
    TClock clock;
    clock.LoadFromXml(Parse(doc, R"(<Clock Flags="$00000003" ID="0" X="612" Y="-4" Hour="23" Minute="59"/>)"));
    const auto back = Reloaded(clock, "Clock");
    // Both bits of $00000003 must come back, as repair is a flag beside the broken one and does
    // not replace it.
    EXPECT_TRUE(back->HasAllFlags(ckBroken | ckRepairing));
    EXPECT_EQ(back->ID, 0);
    EXPECT_EQ(back->X, 612);
    EXPECT_EQ(back->Y, -4);
    EXPECT_EQ(back->Hour, 23);
    EXPECT_EQ(back->Minute, 59);
}

TEST(ClockXml, ElementWithoutAttributesReadsTheDefaults)
{
    std::unique_ptr<TNativeXml> doc;
    TClock clock;
    clock.Hour = 5;
    clock.LoadFromXml(Parse(doc, "<Clock/>"));
    EXPECT_EQ(clock.ID, -1);
    EXPECT_EQ(clock.Flags, 0u);
    EXPECT_EQ(clock.X, 0);
    EXPECT_EQ(clock.Y, 0);
    EXPECT_EQ(clock.Hour, 0);
    EXPECT_EQ(clock.Minute, 0);
    // Default values are written as well, so a saved clock carries all six attributes.
    const auto saved = Save(clock, "Clock");
    for (const char* name : {"Flags", "ID", "X", "Y", "Hour", "Minute"})
        EXPECT_TRUE(saved->Root()->HasAttribute(name)) << name;
}

TEST(ClockXml, HourAndMinuteKeepTheLowBitsOfTheNumberRead)
{
    const struct {
        const char* hour;
        const char* minute;
        int wantHour, wantMinute;
    } cases[] = {
        {"7", "30", 7, 30},
        {"280", "-1", 24, 255},
        {"$0C", "x", 12, 0},
    };
    // Each value keeps its low eight bits and is not checked against the clock face: 280 is 256 +
    // 24 and leaves 24, and -1 becomes 255. A dollar sign marks hex, so $0C is 12, and text that
    // is no number reads as 0.
    for (const auto& c : cases) {
        std::unique_ptr<TNativeXml> doc;
        TClock clock;
        clock.LoadFromXml(
            Parse(doc, std::string("<Clock Hour=\"") + c.hour + "\" Minute=\"" + c.minute + "\"/>"));
        EXPECT_EQ(clock.Hour, c.wantHour) << c.hour;
        EXPECT_EQ(clock.Minute, c.wantMinute) << c.minute;
    }
}
