// Frames of a panel-sized board: 200 x 60 cells of 16 x 16 pixels, four full layers of the
// shipped bank over a background of coloured, bevelled cells. A frame copies the composed cells
// and draws the movements over them; cells whose pictures changed are composed again first. The
// background itself is rendered only when it changes, so the copy of the background alone is the
// floor a frame can reach. The program ends with one line per goal, from the medians of this run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <QApplication>

#include "BenchMedian.h"
#include "board/BoardResources.h"
#include "board/CellGameBoard.h"
#include "board/ShieldsUnit.h"
#include "model/Ammeter.h"
#include "model/Banner.h"
#include "model/Clock.h"
#include "model/GameContext.h"
#include "model/PultUnit.h"
#include "model/Staff.h"

namespace {

constexpr int Cols = 200;
constexpr int Rows = 60;
constexpr int Repetitions = 5;

// The instruments a station panel carries, as the main window puts them on the board: needles,
// counters and key staffs on layer 1 (under the lamps and buttons), the clock and the banners on
// layer 3.
struct TInstruments {
    TGameContext Game;
    TPult Pult{Game};
    std::vector<std::unique_ptr<TAmmeter>> Ammeters;
    std::vector<std::unique_ptr<TStaff>> Objects;   // staffs, and objects with press counters
    std::vector<std::unique_ptr<TBanner>> Banners;

    void PutOn(TCellGameBoard& board, std::mt19937& rnd)
    {
        Game.ShowClock = true;
        Pult.GetClock().X = 1200;
        Pult.GetClock().Y = 40;
        Pult.GetClock().Hour = 3;
        Pult.GetClock().Minute = 41;
        auto cellX = [&] { return static_cast<int16_t>(rnd() % (Cols - 3)); };
        auto cellY = [&] { return static_cast<int16_t>(rnd() % (Rows - 3)); };
        for (int i = 0; i < 2; ++i) {
            auto& a = Ammeters.emplace_back(std::make_unique<TAmmeter>());
            a->X = cellX();
            a->Y = cellY();
            a->Current = static_cast<uint8_t>(i + 1);
            new TSpriteMovement(board.Layers()[1], std::make_unique<TAmmeterSprite>(a.get()),
                                std::make_unique<TAmmeterCoordProducer>(a.get()));
        }
        const TBoardBitmap digits = hv::LoadResourceBitmap(QStringLiteral("COUNTERDIGITS"));
        const TBoardBitmap staffPicture = hv::LoadTransparentBitmap(QStringLiteral("KEYSTAFF"));
        for (int i = 0; i < 40; ++i) {
            auto& o = Objects.emplace_back(std::make_unique<TStaff>());
            o->CounterX = cellX();
            o->CounterY = cellY();
            o->Counter = static_cast<int32_t>(rnd() % 1000);
            if (i < 6)
                new TSpriteMovement(board.Layers()[1], std::make_unique<TStaffSprite>(o.get(), staffPicture),
                                    std::make_unique<TStaffCoordProducer>(o.get()));
            else
                new TSpriteMovement(board.Layers()[1], std::make_unique<TCounterSprite>(o.get(), digits),
                                    std::make_unique<TCounterCoordProducer>(o.get()));
        }
        new TSpriteMovement(board.Layers()[3],
                            std::make_unique<TClockSprite>(hv::LoadTransparentBitmap(QStringLiteral("CLOCK"))),
                            std::make_unique<TClockCoordProducer>());
        for (int i = 0; i < 8; ++i) {
            auto& b = Banners.emplace_back(std::make_unique<TBanner>());
            b->X = static_cast<int32_t>(rnd() % (Cols * 16 - 60));
            b->Y = static_cast<int32_t>(rnd() % (Rows * 16 - 20));
            b->Color = 0x70D0F0;
            b->Text1 = "ЧП-" + std::to_string(i);
            b->Text2 = "ПОСТ";
            new TSpriteMovement(board.Layers()[3], std::make_unique<TBannerSprite>(b->CreateBitmap(), b.get()),
                                std::make_unique<TBannerCoordProducer>(b.get()));
        }
    }
};

struct TPanel {
    std::unique_ptr<TBitmapCellBank> Bank = hv::LoadPultBank();
    TCellGameBoard Board;
    TInstruments Instruments;
    std::mt19937 Rnd{7};

    // `states` gives, per layer, the range of bank states its cells are drawn from.
    explicit TPanel(const std::vector<std::pair<int, int>>& states, bool instruments = false)
    {
        Board.SetCellWidth(16);
        Board.SetCellHeight(16);
        Board.SetColCnt(Cols);
        Board.SetRowCnt(Rows);
        for (int c = 0; c < Cols; ++c)
            for (int r = 0; r < Rows; ++r)
                Board.GetBackground(c, r)->SetColor(0x404040 + static_cast<TColor>(Rnd() % 0x101010));
        for (auto [first, last] : states) {
            TCellLayer* layer = Board.Layers().Add();
            layer->SetBank(Bank.get());
            std::uniform_int_distribution<int> pick(first, last);
            for (int c = 0; c < Cols; ++c)
                for (int r = 0; r < Rows; ++r) {
                    TGameCell* cell = layer->GetCell(c, r);
                    cell->SetState(pick(Rnd));
                    cell->SetPhase(static_cast<int64_t>(Rnd() % 16));
                }
        }
        if (instruments)
            Instruments.PutOn(Board, Rnd);
        Board.ComposeFrame();   // the background is rendered once, as between panel changes
    }
};

// The panel's own mix: track pieces under lamps under buttons and caps.
const std::vector<std::pair<int, int>> PanelLayers = {{1, 40}, {1, 40}, {41, 64}, {65, 78}};
// Every layer drawn from the whole bank, the densest pictures included.
const std::vector<std::pair<int, int>> AnyLayers = {{0, 92}, {0, 92}, {0, 92}, {0, 92}};

void BM_CopyBackgroundOnly(benchmark::State& state)
{
    TPanel panel({});
    for (auto _ : state) {
        panel.Board.ComposeFrame();
        benchmark::DoNotOptimize(panel.Board.FrameBitmap().constBits());
    }
    state.SetLabel("3200 x 960 pixels");
}
BENCHMARK(BM_CopyBackgroundOnly)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions);

// A panel between its changes: no cell shows another picture than in the last frame.
void BM_FrameWithFourPanelLayers(benchmark::State& state)
{
    TPanel panel(PanelLayers);
    for (auto _ : state) {
        panel.Board.ComposeFrame();
        benchmark::DoNotOptimize(panel.Board.FrameBitmap().constBits());
    }
}
BENCHMARK(BM_FrameWithFourPanelLayers)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions);

// A running panel's tick: its instruments drawn over the cells, and a twentieth of the cells
// (lamps blinking, tracks lit and freed, buttons pressed) showing another frame each time.
void BM_PanelTick(benchmark::State& state)
{
    TPanel panel(PanelLayers, true);
    std::vector<TGameCell*> changing;
    for (int i = 0; i < Cols * Rows / 20; ++i)
        changing.push_back(panel.Board.Layers()[static_cast<int>(panel.Rnd() % 4)]->GetCell(
            static_cast<int32_t>(panel.Rnd() % Cols), static_cast<int32_t>(panel.Rnd() % Rows)));
    for (auto _ : state) {
        for (TGameCell* cell : changing)
            cell->SetPhase(cell->Phase() + 1);
        panel.Board.ComposeFrame();
        benchmark::DoNotOptimize(panel.Board.FrameBitmap().constBits());
    }
    state.SetLabel(std::to_string(changing.size()) + " cells change, " +
                   std::to_string(panel.Board.Layers()[1]->MovementCount() + panel.Board.Layers()[3]->MovementCount()) +
                   " instruments");
}
BENCHMARK(BM_PanelTick)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions);

// The worst frame: every cell of every layer shows another picture (the board's phase moves
// them all), so nothing kept can be used; densest pictures.
void BM_FrameWithEveryCellChanging(benchmark::State& state)
{
    TPanel panel(AnyLayers);
    int64_t phase = 0;
    for (auto _ : state) {
        panel.Board.SetPhase(++phase);
        panel.Board.ComposeFrame();
        benchmark::DoNotOptimize(panel.Board.FrameBitmap().constBits());
    }
}
BENCHMARK(BM_FrameWithEveryCellChanging)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions);

void BM_RenderBackground(benchmark::State& state)
{
    TPanel panel({});
    for (auto _ : state) {
        panel.Board.RenderBackground();
        benchmark::DoNotOptimize(panel.Board.BackgroundBitmap().constBits());
    }
}
BENCHMARK(BM_RenderBackground)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions);

// Keeps the real time per iteration of every repetition of each benchmark.
class TMedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Iteration)
                Times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
            else if (run.aggregate_name == "median")
                Medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The median of the repetitions, in the benchmarks' unit; negative when it did not run.
    double Median(const std::string& name) const
    {
        if (const auto m = Medians.find(name); m != Medians.end())
            return m->second;
        return hv::bench::MedianOf(Times, name);
    }
    std::map<std::string, std::vector<double>> Times;
    std::map<std::string, double> Medians;
};

void Goal(const char* name, double frame, double copy, double target)
{
    if (frame < 0 || copy <= 0) {
        std::printf("goal %s: not measured (target %.1fx the background copy) missed\n", name, target);
        return;
    }
    const double ratio = frame / copy;
    std::printf("goal %s: %.2fx the background copy, %.3f ms (target %.1fx) %s\n", name, ratio, frame, target,
                ratio <= target ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double copy = reporter.Median("BM_CopyBackgroundOnly");
    // Where every cell changes nothing kept helps: a figure beside the goals, not one of them.
    const double every = reporter.Median("BM_FrameWithEveryCellChanging");
    if (every > 0 && copy > 0)
        std::printf("figure frame 200 x 60 four layers, every cell changing: %.2fx the background copy, %.3f ms\n",
                    every / copy, every);
    Goal("frame 200 x 60 four layers, panel at rest", reporter.Median("BM_FrameWithFourPanelLayers"), copy, 4);
    Goal("frame 200 x 60 four layers, running panel tick", reporter.Median("BM_PanelTick"), copy, 4);
    benchmark::Shutdown();
    return 0;
}
