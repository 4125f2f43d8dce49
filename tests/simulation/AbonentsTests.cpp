/*
 * Checks how telephone subscribers and the telephone that holds them are read from XML, written
 * back and refused when malformed, and how a chat recorder builds up its text. The XML cases parse
 * a short inline text, load the object from its root element and compare its fields or the text it
 * writes again. The telephone cases turn on one rule: the list has exactly fifty places, in memory
 * and in the file. The recorder cases share a game made by the fixture, whose clock and staff
 * supply the heading of each chat line, and end with a save and reload of that game.
 */
#include <gtest/gtest.h>

#include <string>

#include "GameTestSupport.h"
#include "core/Errors.h"
#include "simulation/AbonentsUnit.h"
#include "xml/XmlText.h"

using namespace gametest;

namespace {

std::unique_ptr<TNativeXml> Parse(const std::string& text) { return hv::ParseXmlText(text); }

// The document made for saving carries its declaration as well as the element, so callers search
// the result for fragments and do not compare it whole.
std::string Written(const TAbonent& abonent)
{
    auto doc = TNativeXml::CreateForSaving("Abonent");
    abonent.SaveToXml(*doc->Root());
    return hv::ToXmlText(*doc);
}

// A "Telephone" element with `count` subscribers; subscriber i is captioned with its number.
std::string TelephoneXml(int count, const std::string& extra = "")
{
    std::string text = "<Telephone ChatText=\"чат\"><Abonents>";
    for (int i = 0; i < count; ++i)
        text += "<Abonent ID=\"" + std::to_string(i) + "\" ButtonCaption=\"" + std::to_string(i) + "\" />";
    // The extra text lands inside the list, behind the numbered subscribers: 49 with one
    // "Subscriber" gives fifty children, of which 49 are of the right name.
    return text + extra + "</Abonents></Telephone>";
}

TEST(Abonent, MissingAttributesTakeTheirDefaults)
{
    const auto doc = Parse("<Abonent />");
    TAbonent abonent;
    abonent.LoadFromXml(*doc->Root());
    EXPECT_EQ(abonent.ID, -1);
    EXPECT_EQ(abonent.Flags, 0u);
    EXPECT_EQ(abonent.Object1ID, -1);
    EXPECT_EQ(abonent.Object2ID, -1);
    EXPECT_EQ(abonent.ButtonCaption, "");
    EXPECT_EQ(abonent.Worker, 0);   // answered by the duty officer
    EXPECT_EQ(abonent.GetTaskCount(), 0);
}

TEST(Abonent, TaskKindsAreWrittenOnlyWhenThereAreAny)
{
    const auto doc = Parse(
        "<Abonent Flags=\"$00000001\" ID=\"7\" Object1ID=\"2\" Object2ID=\"5\" ButtonCaption=\"ДСП Озёрная\" Worker=\"3\">"
        "<Tasks><Task ID=\"2\" /><Task ID=\"9\" /><Task /></Tasks></Abonent>");
    TAbonent abonent;
    abonent.LoadFromXml(*doc->Root());
    EXPECT_TRUE(abonent.HasAnyFlag(abBusy));
    EXPECT_EQ(abonent.Object1ID, 2);
    EXPECT_EQ(abonent.Object2ID, 5);
    EXPECT_EQ(abonent.Worker, 3);
    ASSERT_EQ(abonent.GetTaskCount(), 3);
    EXPECT_EQ(abonent.GetTask(0), 2);
    EXPECT_EQ(abonent.GetTask(1), 9);
    // A task element without an ID reads as kind 0. The -1 of the next line is another matter:
    // index 3 lies outside the three kinds.
    EXPECT_EQ(abonent.GetTask(2), 0);
    EXPECT_EQ(abonent.GetTask(3), -1);

    const std::string text = Written(abonent);
    EXPECT_NE(text.find("<Abonent Flags=\"$00000001\" ID=\"7\" Object1ID=\"2\" Object2ID=\"5\" "
                        "ButtonCaption=\"ДСП Озёрная\" Worker=\"3\">"),
              std::string::npos)
        << text;
    EXPECT_LT(text.find("ID=\"2\""), text.find("ID=\"9\""));

    abonent.SetTaskCount(0);
    EXPECT_EQ(Written(abonent).find("Tasks"), std::string::npos);
}

TEST(Abonent, WithoutATasksChildTheKindsStay)
{
    TAbonent abonent;
    abonent.SetTaskCount(2);
    abonent.SetTask(1, 13);
    abonent.SetTask(2, 14);   // outside: ignored
    // A null child stands for an element without a task list. Neither the length nor the kinds
    // change: slot 0 keeps the 0 it got when the list was sized, slot 1 its 13.
    abonent.LoadTasks(nullptr);
    ASSERT_EQ(abonent.GetTaskCount(), 2);
    EXPECT_EQ(abonent.GetTask(0), 0);
    EXPECT_EQ(abonent.GetTask(1), 13);
}

TEST(Telephone, StartsEmptyAndChecksItsIndexes)
{
    TTelephone telephone;
    EXPECT_EQ(telephone.SelectedAbonent, -1);
    EXPECT_EQ(telephone.GetSelectedAbonent(), nullptr);
    EXPECT_EQ(telephone.GetAbonent(0), nullptr);
    telephone.SetAbonent(49, std::make_unique<TAbonent>());
    telephone.SetAbonent(50, std::make_unique<TAbonent>());   // ignored
    EXPECT_NE(telephone.GetAbonent(49), nullptr);
    EXPECT_EQ(telephone.GetAbonent(50), nullptr);
    EXPECT_EQ(telephone.GetAbonent(-1), nullptr);
}

TEST(Telephone, ReadsFiftyInSlotOrderAndWritesThemBack)
{
    const auto doc = Parse(TelephoneXml(50));
    TTelephone telephone;
    telephone.LoadFromXml(*doc->Root());
    EXPECT_EQ(telephone.ChatText, "чат");
    for (int i = 0; i < 50; ++i) {
        ASSERT_NE(telephone.GetAbonent(i), nullptr);
        EXPECT_EQ(telephone.GetAbonent(i)->ButtonCaption, std::to_string(i));
    }
    telephone.SelectedAbonent = 4;
    EXPECT_EQ(telephone.GetSelectedAbonent(), telephone.GetAbonent(4));

    auto out = TNativeXml::CreateForSaving("Telephone");
    telephone.SaveToXml(*out->Root());
    const TXmlNode* abonents = out->Root()->FindNode("Abonents");
    ASSERT_NE(abonents, nullptr);
    const auto children = abonents->ChildElements();
    ASSERT_EQ(children.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(children[static_cast<size_t>(i)]->Name(), "Abonent");
        EXPECT_EQ(children[static_cast<size_t>(i)]->ReadAttributeString("ButtonCaption"), std::to_string(i));
    }
    // The selection was set to 4 above, so its absence from the text shows that it lives in memory
    // and is not part of the saved telephone.
    EXPECT_EQ(hv::ToXmlText(*out).find("SelectedAbonent"), std::string::npos);
}

TEST(Telephone, ANewTelephoneWritesFiftyBlankSubscribersThatReadBack)
{
    // The slots of a new telephone are null, yet an element must be written for each of them,
    // because the loader refuses a list of any other length.
    TTelephone blank;
    auto out = TNativeXml::CreateForSaving("Telephone");
    blank.SaveToXml(*out->Root());
    TTelephone read;
    read.LoadFromXml(*out->Root());
    for (int i = 0; i < 50; ++i) {
        ASSERT_NE(read.GetAbonent(i), nullptr);
        EXPECT_EQ(read.GetAbonent(i)->ID, -1);
    }
}

TEST(Telephone, AnythingButFiftyAbonentChildrenIsRefusedAndChangesNothing)
{
    struct TCase {
        const char* What;
        std::string Text;
    };
    const TCase cases[] = {
        {"none", TelephoneXml(0)},
        {"49", TelephoneXml(49)},
        {"51", TelephoneXml(51)},
        {"49 and a stranger", TelephoneXml(49, "<Subscriber />")},
        {"no list", "<Telephone ChatText=\"x\" />"},
    };
    for (const TCase& c : cases) {
        const auto good = Parse(TelephoneXml(50));
        TTelephone telephone;
        telephone.LoadFromXml(*good->Root());
        const auto doc = Parse(c.Text);
        // Where the text has no list the root itself is passed, which has no children at all, so
        // that case too reaches the count check.
        EXPECT_THROW(telephone.LoadAbonents(doc->Root()->FindNode("Abonents") ? *doc->Root()->FindNode("Abonents")
                                                                              : *doc->Root()),
                     ELoadError)
            << c.What;
        EXPECT_THROW(TTelephone().LoadFromXml(*doc->Root()), ELoadError) << c.What;
        // Fifty good subscribers were loaded before the refused list, so a loader that emptied or
        // replaced slots before it had counted the children would show here.
        for (int i = 0; i < 50; ++i)
            ASSERT_NE(telephone.GetAbonent(i), nullptr) << c.What;
        EXPECT_EQ(telephone.GetAbonent(0)->ButtonCaption, "0") << c.What;
    }
}

}  // namespace

namespace {

// --- the chat without a window ---

class ChatRecorder : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameObject = LoadGameText(BaseGameXml());
        GameObject->SetWorkerCount(3);
        TWorker& fitter = *GameObject->GetWorker(2);
        fitter.Surname = "Шубин";
        fitter.FirstName = "Артём";
        fitter.LastName = "Олегович";
        fitter.Post = "Электромеханик СЦБ";
        // The game's clock counts in days, so the time of day is added as a fraction: 28800 + 300
        // + 9 = 29109 seconds.
        GameObject->CurrentDateTime = Day + (8 * 3600 + 5 * 60 + 9) / hv::SecondsPerDay;   // 08:05:09
    }

    std::unique_ptr<TGame> GameObject;
};

TEST_F(ChatRecorder, EachLineIsHeadedByTheGameTimeAndTheSpeaker)
{
    struct TCase {
        int Worker;
        std::string Header;
    };
    // Time, post, surname and initials are joined by single spaces and each initial keeps its dot.
    // With all the names empty that leaves three spaces and two dots; an index outside the three
    // workers leaves the time and one space.
    const TCase cases[] = {
        {2, "08:05:09 Электромеханик СЦБ Шубин А.О."},
        {1, "08:05:09   .."},   // a worker of the staff without a name: his post and initials are empty
        {3, "08:05:09 "},     // outside the staff: no signature, and no crash
        {-1, "08:05:09 "},
        {32767, "08:05:09 "},
    };
    for (const TCase& c : cases) {
        TChatRecorder chat(*GameObject, "");
        chat.AddMessage(c.Worker, "Приступаю.");
        EXPECT_EQ(chat.ChatText(), c.Header + "\r\nПриступаю.\r\n") << c.Worker;
    }
}

TEST_F(ChatRecorder, GoesOnFromTheSavedChatOnALineOfItsOwn)
{
    struct TCase {
        std::string Saved, Before;
    };
    // A line break is added to the saved chat only where its last character is not already a line
    // feed: "старое" gains one, the text ending in a bare "\n" stays as it is, and an empty chat
    // gets no blank line in front.
    const TCase cases[] = {{"", ""}, {"старое\r\n", "старое\r\n"}, {"старое", "старое\r\n"}, {"старое\n", "старое\n"}};
    const TDateTime at = GameObject->CurrentDateTime;
    for (const TCase& c : cases) {
        // Each case moves the shared clock on by 61 seconds, so it is put back before the next
        // one; 08:05:09 then becomes 08:06:10 in the second heading.
        GameObject->CurrentDateTime = at;
        TChatRecorder chat(*GameObject, c.Saved);
        chat.AddMessage(2, "а");
        GameObject->CurrentDateTime += 61 / hv::SecondsPerDay;
        chat.AddMessage(0, "б");
        EXPECT_EQ(chat.ChatText(), c.Before + "08:05:09 Электромеханик СЦБ Шубин А.О.\r\nа\r\n08:06:10   ..\r\nб\r\n")
            << c.Saved;
    }
}

TEST_F(ChatRecorder, TheGamesSaveTakesTheRecordedChat)
{
    GameObject->Telephone().ChatText = "из файла\r\n";
    TChatRecorder chat(*GameObject, GameObject->Telephone().ChatText);
    GameObject->SetTelephoneSink(&chat);
    chat.AddMessage(2, "Готово.");
    const std::string text = SaveGameText(*GameObject);
    // The game was given the address of a local recorder, which dies before the fixture's game
    // does, so the game lets go of it first.
    GameObject->SetTelephoneSink(nullptr);
    const auto read = LoadGameText(text);
    EXPECT_EQ(read->Telephone().ChatText, "из файла\r\n08:05:09 Электромеханик СЦБ Шубин А.О.\r\nГотово.\r\n");
}

}  // namespace
