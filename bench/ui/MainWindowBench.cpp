// The main window's speed and size: from process start to the first composed frame of the demo
// station, the panel view's refresh of a 200 x 60 panel, a whole main tick (game tick, refresh,
// frame) of that large panel, and the peak resident memory after a game hour of the demo station.
// The last lines say for each goal what was measured against its target.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>

#include "board/CellGameBoard.h"
#include "board/Sounds.h"
#include "simulation/GameUnit.h"
#include "ui/MainUnit.h"
#include "ui/PultView.h"

namespace {

namespace fs = std::filesystem;

constexpr int LargeCols = 200;
constexpr int LargeRows = 60;

class TSilentChannel : public ISoundChannel {
public:
    void Play() override {}
    void Stop() override {}
    bool IsPlaying() const override { return false; }
};

class TSilentOutput : public ISoundOutput {
public:
    bool DeviceAvailable() override { return true; }
    std::unique_ptr<ISoundChannel> CreateChannel(const QString&, bool) override
    {
        return std::make_unique<TSilentChannel>();
    }
};

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

fs::path DemoXml() { return fs::path(HOLVASTRIN_SOURCE_DIR) / "scenarios" / "demo.xml"; }

// The demo station's panel tiled over a 200 x 60 grid: every cell of the demo repeated with its
// links, so each one shows a real section, signal or button; the objects are the demo's own.
fs::path LargeStation()
{
    static const fs::path path = [] {
        std::string xml = ReadText(DemoXml());
        const size_t cellsBegin = xml.find("<Cells>") + 7;
        const size_t cellsEnd = xml.find("</Cells>");
        const std::string cells = xml.substr(cellsBegin, cellsEnd - cellsBegin);
        const std::regex cellPattern(R"re(<Cell [^>]*?X="(\d+)" Y="(\d+)"[\s\S]*?</Cell>)re");
        const std::regex placePattern(R"re(X="\d+" Y="\d+")re");
        std::string tiled;
        for (std::sregex_iterator it(cells.begin(), cells.end(), cellPattern), end; it != end; ++it) {
            const int x = std::stoi((*it)[1]);
            const int y = std::stoi((*it)[2]);
            for (int tx = x; tx < LargeCols; tx += 72)
                for (int ty = y; ty < LargeRows; ty += 28)
                    tiled += std::regex_replace(it->str(), placePattern,
                                                "X=\"" + std::to_string(tx) + "\" Y=\"" + std::to_string(ty) + "\"",
                                                std::regex_constants::format_first_only);
        }
        xml.replace(cellsBegin, cellsEnd - cellsBegin, tiled);
        xml = std::regex_replace(xml, std::regex(R"re(Width="72" Height="28")re"),
                                 "Width=\"" + std::to_string(LargeCols) + "\" Height=\"" + std::to_string(LargeRows) + "\"",
                                 std::regex_constants::format_first_only);
        const fs::path out = fs::temp_directory_path() / ("holvastrin-large-" + std::to_string(::getpid()) + ".xml");
        std::ofstream(out, std::ios::binary) << xml;
        return out;
    }();
    return path;
}

// A main window with a station open and running on a virtual clock of exactly 0.1 s a tick.
struct TOpenWindow {
    std::unique_ptr<TMainForm> Form = std::make_unique<TMainForm>(std::make_unique<TSilentOutput>());
    TDateTime Now = 1.0;

    explicit TOpenWindow(const fs::path& scenario)
    {
        Form->Session().SetClockSource([this] { return Now; });
        Form->SetFileName(scenario.string());
        Form->LoadSimulation();
        if (!Form->Game())
            throw std::runtime_error("cannot open " + scenario.string());
        Form->TimeClick();
    }
    // One frame of the board's timer: the frame composed and drawn, then the main tick.
    void Frame()
    {
        Now += hv::SecondsToDays(0.1);
        Form->PultBoard()->TimerTick();
        QCoreApplication::processEvents();
    }
};

void BM_OpenToFirstFrame(benchmark::State& state)
{
    const fs::path demo = DemoXml();
    for (auto _ : state) {
        TMainForm form(std::make_unique<TSilentOutput>());
        form.SetFileName(demo.string());
        form.LoadSimulation();
        form.PultBoard()->ComposeFrame();
        benchmark::DoNotOptimize(form.PultBoard()->FrameBitmap().constBits());
    }
}
BENCHMARK(BM_OpenToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_RefreshPultCells_200x60(benchmark::State& state)
{
    TOpenWindow window(LargeStation());
    TPultView& view = window.Form->PultView();
    for (auto _ : state) {
        view.RefreshPultCells();
        benchmark::ClobberMemory();
    }
    state.counters["cells"] = LargeCols * LargeRows;
}
BENCHMARK(BM_RefreshPultCells_200x60)->Unit(benchmark::kMicrosecond);

void BM_MainTick_200x60(benchmark::State& state)
{
    TOpenWindow window(LargeStation());
    for (auto _ : state)
        window.Frame();
    state.counters["game_seconds"] =
        (window.Form->Game()->CurrentDateTime - window.Form->Game()->StartDateTime) * hv::SecondsPerDay;
}
BENCHMARK(BM_MainTick_200x60)->Unit(benchmark::kMicrosecond);

// Collects each benchmark's mean time per iteration, in milliseconds, for the goal lines.
class TGoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                Milliseconds[run.benchmark_name()] = run.GetAdjustedRealTime() *
                                                     benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                                                     benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    std::map<std::string, double> Milliseconds;
};

// Seconds since this process started, from the kernel's record of its start.
double SecondsSinceProcessStart()
{
    std::ifstream statFile("/proc/self/stat");
    std::string stat;
    std::getline(statFile, stat);
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long startTicks = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22)
            startTicks = std::stoull(field);
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = 0;
    uptimeFile >> uptime;
    return uptime - static_cast<double>(startTicks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

void Goal(const char* name, double measured, double target, const char* unit)
{
    std::printf("goal %s: %.4g %s (target %.4g %s) %s\n", name, measured, unit, target, unit,
                measured < target ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The first frame of the program's first window, timed from the process's own start.
    double firstFrame = 0;
    {
        TMainForm form(std::make_unique<TSilentOutput>());
        form.SetFileName((fs::path(HOLVASTRIN_SOURCE_DIR) / "scenarios" / "demo.xml").string());
        form.LoadSimulation();
        form.show();
        form.PultBoard()->ComposeFrame();
        QCoreApplication::processEvents();
        firstFrame = SecondsSinceProcessStart();
    }

    benchmark::Initialize(&argc, argv);
    TGoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // A game hour of the demo station, frame by frame, for the peak resident memory.
    {
        TOpenWindow window(DemoXml());
        for (int i = 0; i < 36000; ++i)
            window.Frame();
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const double peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    fs::remove(LargeStation());
    benchmark::Shutdown();

    Goal("first_frame_from_process_start", firstFrame * 1000, 1000, "ms");
    if (reporter.Milliseconds.count("BM_RefreshPultCells_200x60"))
        Goal("refresh_pult_cells_200x60", reporter.Milliseconds["BM_RefreshPultCells_200x60"], 1, "ms");
    if (reporter.Milliseconds.count("BM_MainTick_200x60"))
        Goal("main_tick_200x60", reporter.Milliseconds["BM_MainTick_200x60"], 10, "ms");
    Goal("peak_resident_memory_game_hour", peakMb, 150, "MB");
    return 0;
}
