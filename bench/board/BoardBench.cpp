// Frames of a panel-sized board: 200 x 60 cells of 16 x 16 pixels, four full layers of the
// shipped bank over a background of coloured, bevelled cells. A frame copies the rendered
// background and draws every cell of every layer; the background itself is rendered only when
// it changes, so the copy alone is the floor a frame can reach.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

#include <QApplication>

#include "board/BoardResources.h"
#include "board/CellGameBoard.h"

namespace {

constexpr int Cols = 200;
constexpr int Rows = 60;

struct TPanel {
    std::unique_ptr<TBitmapCellBank> Bank = hv::LoadPultBank();
    TCellGameBoard Board;

    // `states` gives, per layer, the range of bank states its cells are drawn from.
    explicit TPanel(const std::vector<std::pair<int, int>>& states)
    {
        Board.SetCellWidth(16);
        Board.SetCellHeight(16);
        Board.SetColCnt(Cols);
        Board.SetRowCnt(Rows);
        std::mt19937 rnd(7);
        for (int c = 0; c < Cols; ++c)
            for (int r = 0; r < Rows; ++r)
                Board.GetBackground(c, r)->SetColor(0x404040 + static_cast<TColor>(rnd() % 0x101010));
        for (auto [first, last] : states) {
            TCellLayer* layer = Board.Layers().Add();
            layer->SetBank(Bank.get());
            std::uniform_int_distribution<int> pick(first, last);
            for (int c = 0; c < Cols; ++c)
                for (int r = 0; r < Rows; ++r) {
                    TGameCell* cell = layer->GetCell(c, r);
                    cell->SetState(pick(rnd));
                    cell->SetPhase(static_cast<int64_t>(rnd() % 16));
                }
        }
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
BENCHMARK(BM_CopyBackgroundOnly)->Unit(benchmark::kMillisecond);

void BM_FrameWithFourPanelLayers(benchmark::State& state)
{
    TPanel panel(PanelLayers);
    for (auto _ : state) {
        panel.Board.ComposeFrame();
        benchmark::DoNotOptimize(panel.Board.FrameBitmap().constBits());
    }
}
BENCHMARK(BM_FrameWithFourPanelLayers)->Unit(benchmark::kMillisecond);

void BM_FrameWithFourLayersOfAnyState(benchmark::State& state)
{
    TPanel panel(AnyLayers);
    for (auto _ : state) {
        panel.Board.ComposeFrame();
        benchmark::DoNotOptimize(panel.Board.FrameBitmap().constBits());
    }
}
BENCHMARK(BM_FrameWithFourLayersOfAnyState)->Unit(benchmark::kMillisecond);

void BM_RenderBackground(benchmark::State& state)
{
    TPanel panel({});
    for (auto _ : state) {
        panel.Board.RenderBackground();
        benchmark::DoNotOptimize(panel.Board.BackgroundBitmap().constBits());
    }
}
BENCHMARK(BM_RenderBackground)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
