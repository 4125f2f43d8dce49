/*
 * Asks the objects of the panel or the track layout to validate themselves, writes the outcome to
 * a report, and turns a finished report into a file. TestList holds the loop shared by the four
 * list tests, which supply its heading, failure format and accessors; the two Run functions pair
 * those tests up after checking that the game has not started. For export, SplitReportText cuts
 * the text into lines, which WriteReportFile encodes through ReportFileBytes before it opens the
 * file.
 */
#include "ScenarioTest.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "GameUnit.h"
#include "core/Cp1251.h"

namespace hv {

namespace {

// The format must take an int and then a string, in that order. The first snprintf only measures;
// the buffer has one byte more for the terminating zero, which the final resize cuts off.
std::string FormatFailure(const char* format, int index, const std::string& message)
{
    const int size = std::snprintf(nullptr, 0, format, index, message.c_str());
    std::string out(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, index, message.c_str());
    out.resize(static_cast<size_t>(size));
    return out;
}

// Count and Get are the list's own accessors; a missing object counts as passing, there being
// nothing in it to validate.
template <class TCount, class TGet>
void TestList(IScenarioTestReport& report, const char* heading, const char* failureFormat, TCount count, TGet get)
{
    report.AddLine(heading);
    const int n = count();
    // Positions run from 0 to n - 1, so the last object reaches the maximum.
    report.SetProgressMaximum(n - 1);
    int failures = 0;
    for (int i = 0; i < n; ++i) {
        report.SetProgressPosition(i);
        // Made anew for each object, so one object's reason cannot show up under another.
        std::string message;
        const auto* object = get(i);
        if (object && !object->Validate(message)) {
            report.AddLine(FormatFailure(failureFormat, i, message));
            ++failures;
        }
    }
    if (failures == 0)
        report.AddLine("Ок!");
    else
        report.AddLine("Всего сбойных записей: " + std::to_string(failures));
    // The position goes back before the maximum, so it does not stand above it in between.
    report.SetProgressPosition(0);
    report.SetProgressMaximum(0);
}

// True means the refusal is already in the report and the caller must stop without adding to it.
bool RefusedOnceStarted(const TGame& game, IScenarioTestReport& report)
{
    if (!game.HasStarted())
        return false;
    report.AddLine("Тест невозможен: симуляция уже запущена!");
    return true;
}

}  // namespace

void TestSections(const TPult& pult, IScenarioTestReport& report)
{
    TestList(report, "Тест секций", "Секция %d: %s", [&] { return static_cast<int>(pult.GetSectionCount()); },
             [&](int i) { return pult.GetSection(i); });
}

void TestSignals(const TPult& pult, IScenarioTestReport& report)
{
    TestList(report, "Тест сигналов", "Сигнал %d: %s", [&] { return static_cast<int>(pult.GetSignalCount()); },
             [&](int i) { return pult.GetSignal(i); });
}

void TestSubSections(const TTrackLayout& layout, IScenarioTestReport& report)
{
    TestList(report, "Тест субсекций", "Субсекция %d: %s", [&] { return layout.GetSubSectionCount(); },
             [&](int i) { return layout.GetSubSection(i); });
}

void TestNodes(const TTrackLayout& layout, IScenarioTestReport& report)
{
    TestList(report, "Тест узлов", "Узел %d: %s", [&] { return layout.GetTrackNodeCount(); },
             [&](int i) { return layout.GetTrackNode(i); });
}

void RunAutomaticTest(const TGame& game, IScenarioTestReport& report)
{
    if (RefusedOnceStarted(game, report))
        return;
    report.AddLine("Тест модели СЦБ");
    TestSections(game.Pult(), report);
    TestSignals(game.Pult(), report);
    report.AddLine("Тест завершён");
}

void RunTrackLayoutTest(const TGame& game, IScenarioTestReport& report)
{
    if (RefusedOnceStarted(game, report))
        return;
    report.AddLine("Тест путевой модели");
    TestSubSections(game.TrackLayout(), report);
    TestNodes(game.TrackLayout(), report);
    report.AddLine("Тест завершён");
}

// "a\n\nb" gives "a", "" and "b", while "a\n" gives just "a", because the loop ends once from
// reaches the size. An empty text gives no lines.
std::vector<std::string> SplitReportText(const std::string& text)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = text.find('\n', from);
        if (end == std::string::npos) {
            lines.push_back(text.substr(from));
            break;
        }
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

std::string ReportFileBytes(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += Utf8ToCp1251(line);
        bytes += "\r\n";
    }
    return bytes;
}

bool WriteReportFile(const std::string& path, const std::vector<std::string>& lines, std::string& error)
{
    // The bytes are made before the file is opened, since opening empties it; an exception in the
    // conversion leaves the old report intact.
    const std::string bytes = ReportFileBytes(lines);
    // Cleared so that an error left by an earlier call is not reported as this one's.
    errno = 0;
    // Binary mode keeps the CR LF already in the bytes from being translated again on Windows.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing writes out what is still buffered and can fail; done here, the failure shows in the
    // stream state, which the destructor would not report.
    if (out)
        out.close();
    if (!out) {
        // A stream may fail without setting errno; EIO then stands in, so the reason is never the
        // text for success.
        error = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

}  // namespace hv
