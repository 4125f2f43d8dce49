// The neighbour at Ловчий Бор names, for an auxiliary reversal of the automatic block, the button
// the trainee must work by its hint. Each script in tests/fixtures/scripts/hints orders such a
// reversal on the demo station, saves what has been said by then ("words"), works one button and
// waits for the report. The test takes the button's name from the neighbour's words, checks that
// the one button the script works is the button of that line carrying that hint (and that no other
// button of the line could be meant), and that doing so turned the block.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Commands.h"
#include "core/Cp1251.h"
#include "model/Constants.h"
#include "model/EC.h"
#include "model/PultCell.h"
#include "model/PultUnit.h"
#include "model/Region.h"
#include "simulation/GameUnit.h"
#include "xml/XmlText.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

const std::string DemoScenario = std::string(HOLVASTRIN_SOURCE_DIR) + "/scenarios/demo.xml";
const std::string ScriptDir = std::string(HOLVASTRIN_SOURCE_DIR) + "/tests/fixtures/scripts/hints/";

const std::string Lovchiy = "ДСП ст. Ловчий Бор Кравцов П.И.";
constexpr int LovchiyPost = 1;
constexpr int LinePost = 3;   // the automatic block to Ловчий Бор

// What the neighbour put between « and » in the first line of his that names a button.
std::string NamedButton(const std::string& chat)
{
    const std::string open = "«";
    const std::string close = "»";
    const size_t header = chat.find(Lovchiy);
    const size_t from = header == std::string::npos ? std::string::npos : chat.find(open, header);
    const size_t to = from == std::string::npos ? std::string::npos : chat.find(close, from);
    if (to == std::string::npos)
        return {};
    return chat.substr(from + open.size(), to - from - open.size());
}

// Letters a reader could slip over: the names differ by at most one letter (the neighbour's words
// carry one misprint, which no trainee takes for another button).
bool NamesTheSame(const std::string& said, std::string_view hint)
{
    const std::string a = hv::Utf8ToCp1251(said);
    const std::string b = hv::Utf8ToCp1251(std::string(hint));
    if (a.size() != b.size())
        return false;
    int differ = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differ += a[i] != b[i] ? 1 : 0;
    return differ <= 1;
}

struct TCellAt {
    int Col = -1;
    int Row = -1;
};

// The cells the script presses ("press C R"); a right press only works the cap.
std::vector<TCellAt> PressedCells(const std::string& script)
{
    std::ifstream in(script);
    std::vector<TCellAt> cells;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string action;
        TCellAt at;
        if (words >> action && action == "press" && words >> at.Col >> at.Row)
            cells.push_back(at);
    }
    return cells;
}

class DemoHintScripts : public ::testing::Test {
protected:
    ::testing::AssertionResult Play(const std::string& script, const std::string& seed)
    {
        std::ostringstream out, err;
        const int code =
            hvx::RunCommand({DemoScenario, "--seed", seed, "--script", ScriptDir + script, "--out", "out.xml"}, out, err);
        if (code != 0)
            return ::testing::AssertionFailure() << script << " stopped with " << code << ": " << err.str();
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<TGame> Load(const std::string& name) const
    {
        return TGame::FromDocument(*hv::ParseXmlText(hv::ReadWholeFile((Dir / (name + ".xml")).string())));
    }

    test::TScratchFolder Dir{"hvx-hints", test::TScratchFolder::TEnter::Yes};
};

TEST_F(DemoHintScripts, TheTraineeWhoWorksTheButtonTheNeighbourNamesTurnsTheBlock)
{
    struct Case {
        const char* script;
        int region;            // of the line post: 0 track I, 1 track II
        bool towardsUsAfter;   // the block's direction once turned
        const char* report;
    };
    const Case cases[] = {
        // Kind 2: the neighbour turns track I towards us while we hold our button.
        {"auxiliary-reception.txt", 0, true,
         "Направление автоблокировки на перегоне Перегон Каменный Брод — Ловчий Бор (I путь) изменено."},
        // Kind 3: we turn track II away from us while the neighbour holds his auxiliary mode.
        {"auxiliary-departure.txt", 1, false,
         "Направление автоблокировки на перегоне Перегон Каменный Брод — Ловчий Бор (II путь) изменено."},
    };
    for (const Case& c : cases) {
        for (const char* seed : {"0", "7", "123"}) {
            SCOPED_TRACE(std::string(c.script) + " seed " + seed);
            ASSERT_TRUE(Play(c.script, seed));

            // The trainee has heard the name before he acts.
            const auto heard = Load("words");
            const std::string name = NamedButton(heard->Telephone().ChatText);
            ASSERT_FALSE(name.empty()) << heard->Telephone().ChatText;
            const TRegion* before = heard->Pult().GetEC(LinePost)->GetRegion(c.region);
            EXPECT_EQ(before->IsDirectionFrom(LovchiyPost), !c.towardsUsAfter) << "the block has not turned yet";

            // Exactly one button of this line's region carries the name, and it is the one pressed.
            const TPult& pult = heard->Pult();
            std::vector<TCellAt> named;
            for (int col = 0; col < pult.GetWidth(); ++col)
                for (int row = 0; row < pult.GetHeight(); ++row) {
                    const TPultCell* cell = pult.GetCell(col, row);
                    if (cell && cell->EC == LinePost && cell->Region == c.region && cell->Algorithm > 0 &&
                        NamesTheSame(name, hv::CellHintText(cell->CellHintIndex)))
                        named.push_back({col, row});
                }
            ASSERT_EQ(named.size(), 1u) << "buttons named «" << name << "»";
            const std::vector<TCellAt> pressed = PressedCells(ScriptDir + c.script);
            ASSERT_EQ(pressed.size(), 1u);
            EXPECT_EQ(pressed[0].Col, named[0].Col) << "«" << name << "»";
            EXPECT_EQ(pressed[0].Row, named[0].Row) << "«" << name << "»";

            // And it worked: the block turned, and the neighbour says so last.
            const auto result = Load("out");
            const TRegion* after = result->Pult().GetEC(LinePost)->GetRegion(c.region);
            EXPECT_EQ(after->IsDirectionFrom(LovchiyPost), c.towardsUsAfter);
            EXPECT_EQ(after->IsDirectionTowards(LovchiyPost), !c.towardsUsAfter);
            const std::string& chat = result->Telephone().ChatText;
            const size_t header = chat.rfind(Lovchiy + "\r\n");
            ASSERT_NE(header, std::string::npos) << chat;
            std::string last = chat.substr(header + Lovchiy.size() + 2);
            if (last.size() >= 2 && last.compare(last.size() - 2, 2, "\r\n") == 0)
                last.resize(last.size() - 2);
            EXPECT_EQ(last, c.report) << chat;
            EXPECT_EQ(result->Tasks().GetTaskCount(), 0);
        }
    }
}

}  // namespace
