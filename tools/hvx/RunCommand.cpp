#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Commands.h"
#include "core/Errors.h"
#include "simulation/GameUnit.h"
#include "simulation/OrderChoices.h"
#include "simulation/SessionUnit.h"
#include "simulation/SimulationFile.h"
#include "xml/XmlText.h"

namespace hvx {
namespace {

constexpr const char* RunUsage = "usage: hvx run SCENARIO [--seed N] [--script FILE] [--out FILE]";

struct TRunArgs {
    std::string Scenario;
    uint64_t Seed = 0;   // a run repeats unless told otherwise
    std::optional<std::string> Script;
    std::optional<std::string> Out;
};

// A bad command line; the message is printed with the usage.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A script line that cannot be played; the player adds the file and line number.
class EScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

uint64_t ParseSeed(const std::string& text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        throw EUsageError("--seed needs a whole number, not \"" + text + "\"");
    try {
        return std::stoull(text);
    } catch (const std::out_of_range&) {
        throw EUsageError("--seed " + text + " is too large");
    }
}

TRunArgs ParseRunArgs(const TArgs& args)
{
    TRunArgs parsed;
    bool haveScenario = false;
    bool haveSeed = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--seed" || a == "--script" || a == "--out") {
            if (i + 1 == args.size())
                throw EUsageError(a + " needs a value");
            const std::string& value = args[++i];
            if (a == "--seed") {
                if (haveSeed)
                    throw EUsageError("--seed given twice");
                parsed.Seed = ParseSeed(value);
                haveSeed = true;
            } else {
                std::optional<std::string>& slot = a == "--script" ? parsed.Script : parsed.Out;
                if (slot)
                    throw EUsageError(a + " given twice");
                slot = value;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            throw EUsageError("unknown option " + a);
        } else if (haveScenario) {
            throw EUsageError("more than one scenario: " + a);
        } else {
            parsed.Scenario = a;
            haveScenario = true;
        }
    }
    if (!haveScenario)
        throw EUsageError("no scenario given");
    return parsed;
}

// A message printed as one line, whatever the text it quotes.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

struct TScriptLine {
    int Number = 0;
    std::string Action;
    std::vector<std::string> Words;   // the words after the action
    std::string Rest;                 // the text after the action, blanks inside kept
};

// The scenario tool's face of the session: a refusal is kept for the one line of the error, the
// chat is recorded into the game, and the run's seed is the game's.
class TRunHost final : public ISessionHost {
public:
    explicit TRunHost(uint64_t seed) : Seed(seed) {}

    void ShowMessage(TMessageKind kind, const std::string& text) override
    {
        // Only a refused file is kept; the end of the simulation is no failure of the run.
        if (!Refusal) {
            Refusal = text;
            RefusalKind = kind;
        }
    }
    void SimulationOpened(TGame& game) override
    {
        game.SeedRandom(Seed);
        // The selector's chat for the whole run: it goes on from the saved chat, and every save and
        // the output take it.
        Chat = std::make_unique<TChatRecorder>(game, game.Telephone().ChatText);
        game.SetTelephoneSink(Chat.get());
        Refusal.reset();
    }
    void SimulationClosing(TGame& game) override
    {
        game.SetTelephoneSink(nullptr);
        Chat.reset();
    }

    std::optional<std::string> Refusal;
    TMessageKind RefusalKind = TMessageKind::Error;

private:
    uint64_t Seed;
    std::unique_ptr<TChatRecorder> Chat;
};

// The clock of a run: it moves on by exactly one main tick at a time, so a run repeats to the tick.
class TScriptClock {
public:
    void Advance()
    {
        ++TickCount;
        Now = Origin + static_cast<double>(TickCount) * hv::SecondsToDays(TSession::TickSeconds);
    }
    TDateTime operator()() const { return Now; }

private:
    static constexpr TDateTime Origin = 1.0;   // any moment serves; away from 0, which means "stopped"

    int64_t TickCount = 0;
    TDateTime Now = Origin;
};

// The session as the script drives it, the application always active.
class TScriptPlayer {
public:
    TScriptPlayer(TSession& session, TScriptClock& clock) : Session(session), Clock(clock) {}

    TSession& GetSession() const { return Session; }
    TGame& GetGame() const { return *Session.GetGame(); }

    // As the program's start button: an ended simulation cannot be started again.
    void Run() { Session.Start(); }
    void Pause() { Session.Pause(); }

    // The clock moves on whether the game runs or not; while it is paused (by the script, the auto
    // pause or the end) the session's tick lets no game time pass.
    void PlayTicks(int64_t ticks)
    {
        for (int64_t i = 0; i < ticks; ++i) {
            Clock.Advance();
            Session.MainTick(true);
        }
    }

private:
    TSession& Session;
    TScriptClock& Clock;
};

struct TScriptAction {
    const char* Name;
    int MinWords;
    int MaxWords;   // -1: no limit
    const char* Arguments;
    void (*Play)(TScriptPlayer& player, const TScriptLine& line);
};

void PlayRun(TScriptPlayer& player, const TScriptLine&) { player.Run(); }

void PlayPause(TScriptPlayer& player, const TScriptLine&) { player.Pause(); }

void PlayWait(TScriptPlayer& player, const TScriptLine& line)
{
    // Far beyond any shift; keeps the tick count exact.
    constexpr double MaxSeconds = 1e9;
    double seconds = 0;
    if (!hv::ParseFloat(line.Words[0], seconds) || !std::isfinite(seconds) || seconds < 0 || seconds > MaxSeconds)
        throw EScriptError("wait needs a number of seconds from 0 to 1e9, not \"" + line.Words[0] + "\"");
    player.PlayTicks(std::llround(seconds / TSession::TickSeconds));
}

void PlaySave(TScriptPlayer& player, const TScriptLine& line)
{
    try {
        hv::WriteScenarioFile(*player.GetGame().ToDocument(), line.Rest);
    } catch (const ESaveError& e) {
        throw EScriptError(e.what());
    }
}

// A cell position or pixel column of a script line: plain decimal digits, within 0..limit.
int ParseNumber(const std::string& text, const char* what, int limit)
{
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(text) > limit)
        throw EScriptError(std::string(what) + " must be a whole number from 0 to " + std::to_string(limit) +
                           ", not \"" + text + "\"");
    return std::stoi(text);
}

struct TCellPosition {
    int Col = 0;
    int Row = 0;
};

// The mouse cannot reach past the board, so a position outside the grid is a mistake of the
// script; a position inside it without a cell takes a press as the board does: not at all.
TCellPosition ParsePosition(const TScriptPlayer& player, const TScriptLine& line)
{
    const TPult& pult = player.GetGame().Pult();
    const TCellPosition position{ParseNumber(line.Words[0], "C", TPult::MaxGridSize - 1),
                                 ParseNumber(line.Words[1], "R", TPult::MaxGridSize - 1)};
    if (position.Col >= pult.GetWidth() || position.Row >= pult.GetHeight())
        throw EScriptError(line.Words[0] + " " + line.Words[1] + " lies outside the panel's grid of " +
                           std::to_string(pult.GetWidth()) + " x " + std::to_string(pult.GetHeight()) + " cells");
    return position;
}

// The board hands the session presses on cells only; the held-press rules and the running gate
// are the session's.
void PlayPress(TScriptPlayer& player, const TScriptLine& line)
{
    constexpr int CellPixels = 16;
    const TCellPosition at = ParsePosition(player, line);
    const int x = line.Words.size() > 2 ? ParseNumber(line.Words[2], "X", CellPixels - 1) : CellPixels / 2;
    player.GetSession().PressCell(at.Col, at.Row, x);
}

void PlayRelease(TScriptPlayer& player, const TScriptLine& line)
{
    const TCellPosition at = ParsePosition(player, line);
    player.GetSession().ReleaseCell(at.Col, at.Row);
}

void PlayRight(TScriptPlayer& player, const TScriptLine& line)
{
    const TCellPosition at = ParsePosition(player, line);
    player.GetSession().RightPressCell(at.Col, at.Row);
}

TSection& FindSection(const TScriptPlayer& player, const TScriptLine& line)
{
    TSection* section = player.GetGame().Pult().FindSection(line.Rest);
    if (!section)
        throw EScriptError("the panel has no section named \"" + line.Rest + "\"");
    return *section;
}

// Occupancy is the administrator's toggle, whether the clock runs or not. An occupied section
// stays as it is.
void PlayOccupy(TScriptPlayer& player, const TScriptLine& line)
{
    TSection& section = FindSection(player, line);
    if (!section.IsOccupied())
        section.ToggleOccupied();
}

void PlayFree(TScriptPlayer& player, const TScriptLine& line)
{
    TSection& section = FindSection(player, line);
    if (section.HasAnyFlag(sfOccupiedByHand))
        section.ToggleOccupied();
    // The toggle frees only what a hand occupied; the axles the file counts stay.
    if (section.IsOccupied())
        throw EScriptError("section \"" + line.Rest + "\" stays occupied: the scenario counts " +
                           std::to_string(section.AxleCount) + " axles on it");
}

bool OffersKind(const TAbonent& abonent, int kind)
{
    for (int i = 0; i < abonent.GetTaskCount(); ++i)
        if (abonent.GetTask(i) == kind)
            return true;
    return false;
}

// What each line of an order's Data may hold: what the order's dialog writes there for any of its
// entries, with the auxiliary mode ticked or not (where it is offered).
std::vector<std::vector<int>> OrderDataChoices(const TGame& game, int kind, const TAbonent& abonent)
{
    std::vector<std::vector<int>> lines(OrderDataLineCount(kind));
    const int entries = std::max(1, static_cast<int>(OrderChoices(game, kind, abonent).size()));
    for (int choice = 0; choice < entries; ++choice)
        for (const bool auxiliary : {false, true}) {
            const std::optional<TStringList> data = OrderData(game, kind, abonent, choice, auxiliary);
            for (size_t i = 0; data && i < data->size() && i < lines.size(); ++i) {
                const int value = std::stoi((*data)[i]);
                if (std::find(lines[i].begin(), lines[i].end(), value) == lines[i].end())
                    lines[i].push_back(value);
            }
        }
    return lines;
}

// DATA given in a script: exactly the lines the dialog writes, each one of its choices in plain
// decimal text.
void CheckOrderData(const TGame& game, int kind, const TAbonent& abonent, const TStringList& data)
{
    const std::vector<std::vector<int>> choices = OrderDataChoices(game, kind, abonent);
    const std::string order = "order " + std::to_string(kind);
    if (choices.empty())
        throw EScriptError(order + " takes no DATA");
    if (data.size() != choices.size())
        throw EScriptError(order + " takes " + std::to_string(choices.size()) +
                           (choices.size() == 1 ? " DATA value" : " DATA values") + ", not " +
                           std::to_string(data.size()));
    for (size_t i = 0; i < data.size(); ++i) {
        std::string offered;
        bool found = false;
        for (int choice : choices[i]) {
            const std::string text = std::to_string(choice);
            found = found || text == data[i];
            offered += (offered.empty() ? "" : " ") + text;
        }
        if (found)
            continue;
        const std::string what = "DATA " + std::to_string(i + 1) + " of " + order;
        if (offered.empty())
            throw EScriptError(what + " has nothing to choose from here, not even \"" + data[i] + "\"");
        throw EScriptError(what + " must be one of " + offered + ", not \"" + data[i] + "\"");
    }
}

// An order as the selector and its dialog give it: only a kind that the subscriber's button lists
// can be chosen at all. A busy subscriber or a paused simulation is refused as the program refuses
// it, with a beep: no words, no task. DATA are the lines of the task's parameters; without them the
// dialog's first entry, its auxiliary mode unticked; given, they must be what the dialog could
// write (a script error otherwise, paused or not).
void PlayOrder(TScriptPlayer& player, const TScriptLine& line)
{
    TGame& game = player.GetGame();
    const int kind = ParseNumber(line.Words[0], "KIND", TaskKindCount - 1);
    const int index = ParseNumber(line.Words[1], "SUBSCRIBER", TTelephone::AbonentCount - 1);
    const TAbonent* abonent = game.Telephone().GetAbonent(index);
    if (!abonent || abonent->Worker < 0 || !OffersKind(*abonent, kind))
        throw EScriptError("subscriber " + line.Words[1] + " takes no order of kind " + line.Words[0]);
    TStringList data(line.Words.begin() + 2, line.Words.end());
    if (!data.empty())
        CheckOrderData(game, kind, *abonent, data);
    TSession& session = player.GetSession();
    if (!session.MayGiveOrder() || abonent->HasAnyFlag(abBusy))
        return;
    if (data.empty()) {
        // The dialog's first entry; a dialog with nothing to choose gives no order at all.
        const std::optional<TStringList> first = OrderData(game, kind, *abonent, 0, false);
        if (!first)
            return;
        data = *first;
    }
    session.GiveOrder(MakeTaskIdent(static_cast<uint16_t>(kind), static_cast<uint16_t>(index)), data);
}

const TScriptAction ScriptActions[] = {
    {"run", 0, 0, "", PlayRun},
    {"pause", 0, 0, "", PlayPause},
    {"wait", 1, 1, " SECONDS", PlayWait},
    {"save", 1, -1, " FILE", PlaySave},
    {"press", 2, 3, " C R [X]", PlayPress},
    {"release", 2, 2, " C R", PlayRelease},
    {"right", 2, 2, " C R", PlayRight},
    {"occupy", 1, -1, " NAME", PlayOccupy},
    {"free", 1, -1, " NAME", PlayFree},
    {"order", 2, -1, " KIND SUBSCRIBER [DATA ...]", PlayOrder},
};

const TScriptAction* FindAction(const std::string& name)
{
    for (const TScriptAction& action : ScriptActions)
        if (name == action.Name)
            return &action;
    return nullptr;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits one line; false for a blank line or a comment ("#").
bool ParseScriptLine(std::string text, int number, TScriptLine& line)
{
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    if (pos == text.size() || text[pos] == '#')
        return false;
    line = TScriptLine{};
    line.Number = number;
    size_t end = pos;
    while (end < text.size() && !IsBlank(text[end]))
        ++end;
    line.Action = text.substr(pos, end - pos);
    size_t restBegin = end;
    while (restBegin < text.size() && IsBlank(text[restBegin]))
        ++restBegin;
    size_t restEnd = text.size();
    while (restEnd > restBegin && IsBlank(text[restEnd - 1]))
        --restEnd;
    line.Rest = text.substr(restBegin, restEnd - restBegin);
    for (pos = restBegin; pos < restEnd;) {
        end = pos;
        while (end < restEnd && !IsBlank(text[end]))
            ++end;
        line.Words.push_back(text.substr(pos, end - pos));
        pos = end;
        while (pos < restEnd && IsBlank(text[pos]))
            ++pos;
    }
    return true;
}

std::vector<TScriptLine> ReadScript(const std::string& path)
{
    std::string text = hv::ReadWholeFile(path);
    // A UTF-8 byte order mark that an editor put first is no part of the first line.
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(ByteOrderMark))
        text.erase(0, ByteOrderMark.size());
    std::vector<TScriptLine> lines;
    int number = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ++number;
        TScriptLine line;
        if (ParseScriptLine(text.substr(start, end - start), number, line))
            lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

void PlayLine(TScriptPlayer& player, const TScriptLine& line)
{
    const TScriptAction* action = FindAction(line.Action);
    if (!action)
        throw EScriptError("unknown action \"" + line.Action + "\"");
    const int words = static_cast<int>(line.Words.size());
    if (words < action->MinWords || (action->MaxWords >= 0 && words > action->MaxWords))
        throw EScriptError("usage: " + std::string(action->Name) + action->Arguments);
    action->Play(player, line);
}

}  // namespace

int RunCommand(const TArgs& args, std::ostream& out, std::ostream& err)
{
    TRunArgs parsed;
    try {
        parsed = ParseRunArgs(args);
    } catch (const EUsageError& e) {
        err << "hvx run: " << e.what() << "; " << RunUsage << "\n";
        return 2;
    }

    const std::string scriptName = parsed.Script.value_or("");
    int lineNumber = 0;
    try {
        // The script is read first, so that a missing one costs no load.
        std::vector<TScriptLine> script;
        if (parsed.Script)
            script = ReadScript(*parsed.Script);

        // The clock and the host outlive the session, which closes its game when it goes.
        TScriptClock clock;
        TRunHost host(parsed.Seed);
        TSession session(host);
        session.SetClockSource([&clock] { return clock(); });
        if (!session.Open(parsed.Scenario)) {
            const std::string refusal = host.Refusal.value_or("not opened");
            // The build warning names no file; the load errors do.
            throw std::runtime_error(host.RefusalKind == TMessageKind::Warning ? parsed.Scenario + ": " + refusal
                                                                               : refusal);
        }

        TScriptPlayer player(session, clock);
        for (const TScriptLine& line : script) {
            lineNumber = line.Number;
            PlayLine(player, line);
        }
        lineNumber = 0;

        const auto result = session.GetGame()->ToDocument();
        session.Close();
        if (parsed.Out)
            hv::SaveXmlFile(*result, *parsed.Out);
        else
            out << hv::ToXmlText(*result);
    } catch (const EScriptError& e) {
        err << "hvx run: " << scriptName << ":" << lineNumber << ": " << OneLine(e.what()) << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "hvx run: " << OneLine(e.what()) << "\n";
        return 1;
    }
    return 0;
}

}  // namespace hvx
