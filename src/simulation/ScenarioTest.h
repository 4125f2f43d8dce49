#pragma once

#include <string>
#include <vector>

class TGame;
class TPult;
class TTrackLayout;

// The scenario author's consistency test: every panel section and signal, or every track-layout
// subsection and node, is asked to validate itself, and the failures are listed in a report.
namespace hv {

// Where a test writes: the report's lines, appended, and a progress indicator.
class IScenarioTestReport {
public:
    virtual ~IScenarioTestReport() = default;
    virtual void AddLine(const std::string& line) = 0;
    virtual void SetProgressMaximum(int value) = 0;
    virtual void SetProgressPosition(int value) = 0;
};

// Each writes its heading, one line per failing object (its index from 0 and its reason), and
// "Ок!" or the count of failures; the progress ends reset to 0.
void TestSections(const TPult& pult, IScenarioTestReport& report);
void TestSignals(const TPult& pult, IScenarioTestReport& report);
void TestSubSections(const TTrackLayout& layout, IScenarioTestReport& report);
void TestNodes(const TTrackLayout& layout, IScenarioTestReport& report);

// The two tests the window offers. Once the game time has moved from its start the model no longer
// shows the scenario as written, so the test is refused with a line and nothing is validated.
void RunAutomaticTest(const TGame& game, IScenarioTestReport& report);
void RunTrackLayoutTest(const TGame& game, IScenarioTestReport& report);

// The report as the window holds it: lines separated by line feeds; a final line feed ends the
// last line rather than starting an empty one.
std::vector<std::string> SplitReportText(const std::string& text);
// The bytes of the exported report: each line in code page 1251, ended by CR LF.
std::string ReportFileBytes(const std::vector<std::string>& lines);
// Writes the report to the file, replacing it; false with the system's reason when it cannot.
bool WriteReportFile(const std::string& path, const std::vector<std::string>& lines, std::string& error);

}  // namespace hv
