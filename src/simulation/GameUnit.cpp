/*
 * Builds, loads, saves and advances one simulation. Loading takes the plain attributes first, then
 * the panel, layout, tasks, service points, telephone, timetable and staff in that order, and
 * saving writes the same names back. While the game runs, a tick turns the time passed on the
 * clock source into game time and then drives the panel and the task list. Service points refer to
 * the panel the game owns, so they are bound to it again whenever their list is loaded, resized or
 * changed.
 */
#include "GameUnit.h"

#include <openssl/evp.h>

#include <climits>
#include <random>

#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/Format.h"

namespace {

// Stands in whenever no sink is installed, so the game's sink pointer is never null and
// TelephoneSink() can dereference it unchecked.
TSilentTelephone SilentTelephone;

// The first character of a UTF-8 text, whole; empty for an empty text.
std::string FirstCharacter(const std::string& text)
{
    // Stays 0 for an empty text, which makes substr return an empty string. Otherwise the decoder
    // moves it past the first character; a Cyrillic letter takes two bytes in UTF-8, so cutting
    // after one byte would leave a broken character.
    size_t end = 0;
    if (!text.empty())
        hv::DecodeUtf8(text, end);
    return text.substr(0, end);
}

uint64_t SystemSeed()
{
    // One draw fills the upper 32 bits and the other is mixed into the lower ones, because a
    // single draw covers only half of the 64-bit seed.
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

}  // namespace

// --- worker ---

void TWorker::LoadFromXml(const TXmlNode& node)
{
    Surname = node.ReadAttributeString("Surname");
    FirstName = node.ReadAttributeString("FirstName");
    LastName = node.ReadAttributeString("LastName");
    Post = node.ReadAttributeString("Post");
    TextColor = hv::ReadUInt32(node, "TextColor", 0);
    ErrorPossibility = node.ReadAttributeFloat("ErrorPossibility", 0);
}

void TWorker::SaveToXml(TXmlNode& node) const
{
    node.WriteAttributeString("Surname", Surname);
    node.WriteAttributeString("FirstName", FirstName);
    node.WriteAttributeString("LastName", LastName);
    node.WriteAttributeString("Post", Post);
    node.WriteAttributeHex("TextColor", TextColor, 6);
    node.WriteAttributeFloat("ErrorPossibility", ErrorPossibility);
}

std::string TWorker::GetFullName() const { return Surname + " " + FirstName + " " + LastName; }

std::string TWorker::GetShortName() const
{
    // An empty first name or patronymic still leaves its dot, so a worker with only a surname
    // comes out as the surname, a space and two dots.
    return Surname + " " + FirstCharacter(FirstName) + "." + FirstCharacter(LastName) + ".";
}

std::string TWorker::GetStaffLine() const { return GetShortName() + "\t" + Post; }

std::string TWorker::GetSignature() const { return Post + " " + GetShortName(); }

// --- game ---

TGame::TGame()
    : PultObject(std::make_unique<TPult>(*this)),
      TrackLayoutObject(std::make_unique<TTrackLayout>(*this)),
      TaskListObject(std::make_unique<TTaskList>(*this)),
      TelephoneObject(std::make_unique<TTelephone>()),
      TimeTableObject(std::make_unique<TTimeTable>(*this)),
      Clock(hv::MonotonicNowDays),
      TelephoneSinkObject(&SilentTelephone),
      GameRandom(SystemSeed())
{
    // The context holds a bare pointer to a member of this object, so the destructor has to
    // withdraw it before GameRandom goes away.
    SetRandomSource(&GameRandom);
}

TGame::~TGame()
{
    // The parts are released here by hand, while the clock, the random source and the game's other
    // fields still exist: the timetable, task list, layout and panel were all built with a
    // reference to this game.
    TimeTableObject.reset();
    TelephoneObject.reset();
    TaskListObject.reset();
    TrackLayoutObject.reset();
    PultObject.reset();
    ServicePoints.clear();
    Workers.clear();
    // The context's own source outlives ours by a moment; nothing draws in between.
    SetRandomSource(nullptr);
}

std::unique_ptr<TGame> TGame::FromDocument(const TNativeXml& document)
{
    // Both root checks come before a game is made, so a wrong document is refused without
    // constructing anything.
    const TXmlNode* root = document.Root();
    if (!root)
        throw ELoadError("В документе нет корневого элемента");
    if (root->Name() != "Game")
        throw ELoadError("Корневой элемент документа «" + root->Name() + "», а не «Game»");
    auto game = std::make_unique<TGame>();
    // If this throws, the local unique_ptr destroys the half-read game on the way out, and the
    // caller gets the exception but no object.
    game->LoadFromXml(*root);
    return game;
}

std::unique_ptr<TNativeXml> TGame::ToDocument()
{
    // The root is created with the same name that FromDocument insists on; changing one without
    // the other would make saved games unreadable.
    auto document = TNativeXml::CreateForSaving("Game");
    SaveToXml(*document->Root());
    return document;
}

void TGame::LoadFromXml(const TXmlNode& node)
{
    Build = node.ReadAttributeString("Build");
    Name = node.ReadAttributeString("Name");
    Version = node.ReadAttributeString("Version");
    StartDateTime = node.ReadAttributeRequiredFloat("StartDateTime");
    CurrentDateTime = node.ReadAttributeRequiredFloat("CurrentDateTime");
    CheckDateTime = node.ReadAttributeRequiredFloat("CheckDateTime");
    StopDateTime = node.ReadAttributeRequiredFloat("StopDateTime");
    ShowDebugInfo = node.ReadAttributeBool("ShowDebugInfo");
    ToggleByAdmin = node.ReadAttributeBool("ToggleByAdmin");
    AutoPauseInterval = hv::ReadUInt16(node, "AutoPauseInterval", 0);
    NotebookText = node.ReadAttributeString("NotebookText");
    ShowPultGrid = node.ReadAttributeBool("ShowPultGrid");
    ColoredBoard = node.ReadAttributeBool("ColoredBoard");
    RandomCellColors = node.ReadAttributeBool("RandomCellColors");
    ShowJoints = node.ReadAttributeBool("ShowJoints");
    ShowPultLabels = node.ReadAttributeBool("ShowPultLabels");
    PultColor = hv::ReadUInt32(node, "PultColor", 0);
    ActiveOnly = node.ReadAttributeBool("ActiveOnly");
    AutoPause = node.ReadAttributeBool("AutoPause");
    HourBeeps = node.ReadAttributeBool("HourBeeps");
    AutoSaveOnExit = node.ReadAttributeBool("AutoSaveOnExit");
    NotebookAutoOpen = node.ReadAttributeBool("NotebookAutoOpen");
    PNGScreenshot = node.ReadAttributeBool("PNGScreenshot");
    TelephoneAutoClose = node.ReadAttributeBool("TelephoneAutoClose");
    TelephoneAutoScroll = node.ReadAttributeBool("TelephoneAutoScroll");
    ClicableSignals = node.ReadAttributeBool("ClicableSignals");
    SoundClick = node.ReadAttributeBool("SoundClick");
    ShowClock = node.ReadAttributeBool("ShowClock");

    // Tasks are read before the subscribers exist: they come back without their start step.
    PultObject->LoadFromXml(node.RequiredNode("Pult"));
    TrackLayoutObject->LoadFromXml(node.RequiredNode("TrackLayout"));
    TaskListObject->LoadFromXml(node.RequiredNode("Tasks"));
    LoadServicePoints(node.RequiredNode("ServicePoints"));
    TelephoneObject->LoadFromXml(node.RequiredNode("Telephone"));
    TimeTableObject->LoadFromXml(node.RequiredNode("TimeTable"));
    LoadWorkers(node.RequiredNode("Workers"));
}

void TGame::SaveToXml(TXmlNode& node)
{
    // A sink that has no chat to offer returns false, and the text already kept in the telephone
    // is saved instead. This possible update of the telephone is why saving is not const.
    std::string chat;
    if (TelephoneSinkObject->GetChatText(chat))
        TelephoneObject->ChatText = chat;

    node.WriteAttributeString("Build", Build);
    node.WriteAttributeString("Name", Name);
    node.WriteAttributeString("Version", Version);
    node.WriteAttributeFloat("StartDateTime", StartDateTime);
    node.WriteAttributeFloat("CurrentDateTime", CurrentDateTime);
    node.WriteAttributeFloat("CheckDateTime", CheckDateTime);
    node.WriteAttributeFloat("StopDateTime", StopDateTime);
    node.WriteAttributeBool("ShowDebugInfo", ShowDebugInfo);
    node.WriteAttributeBool("ToggleByAdmin", ToggleByAdmin);
    node.WriteAttributeInteger("AutoPauseInterval", AutoPauseInterval);
    node.WriteAttributeString("NotebookText", NotebookText);
    node.WriteAttributeBool("ShowPultGrid", ShowPultGrid);
    node.WriteAttributeBool("ColoredBoard", ColoredBoard);
    node.WriteAttributeBool("RandomCellColors", RandomCellColors);
    node.WriteAttributeBool("ShowJoints", ShowJoints);
    node.WriteAttributeBool("ShowPultLabels", ShowPultLabels);
    node.WriteAttributeHex("PultColor", PultColor, 6);
    node.WriteAttributeBool("ActiveOnly", ActiveOnly);
    node.WriteAttributeBool("AutoPause", AutoPause);
    node.WriteAttributeBool("HourBeeps", HourBeeps);
    node.WriteAttributeBool("AutoSaveOnExit", AutoSaveOnExit);
    node.WriteAttributeBool("NotebookAutoOpen", NotebookAutoOpen);
    node.WriteAttributeBool("PNGScreenshot", PNGScreenshot);
    node.WriteAttributeBool("TelephoneAutoClose", TelephoneAutoClose);
    node.WriteAttributeBool("TelephoneAutoScroll", TelephoneAutoScroll);
    node.WriteAttributeBool("ClicableSignals", ClicableSignals);
    node.WriteAttributeBool("SoundClick", SoundClick);
    node.WriteAttributeBool("ShowClock", ShowClock);

    // These child names must match the RequiredNode names in LoadFromXml, since loading asks for
    // all seven of them.
    PultObject->SaveToXml(*node.NodeNew("Pult"));
    TrackLayoutObject->SaveToXml(*node.NodeNew("TrackLayout"));
    TaskListObject->SaveToXml(*node.NodeNew("Tasks"));
    hv::WriteOwnedList(*node.NodeNew("ServicePoints"), "ServicePoint", ServicePoints);
    TelephoneObject->SaveToXml(*node.NodeNew("Telephone"));
    TimeTableObject->SaveToXml(*node.NodeNew("TimeTable"));
    hv::WriteOwnedList(*node.NodeNew("Workers"), "Worker", Workers);
}

void TGame::LoadServicePoints(const TXmlNode& node)
{
    ServicePoints = hv::ReadOwnedList<TServicePoint>(node);
    AdoptServicePoints();
}

void TGame::AdoptServicePoints()
{
    // Goes over the whole list rather than the new entries only, so callers need not work out
    // which points changed. It relies on the list holding no null entries.
    for (const auto& point : ServicePoints)
        point->SetPult(PultObject.get());
}

void TGame::LoadWorkers(const TXmlNode& node) { Workers = hv::ReadOwnedList<TWorker>(node); }

void TGame::Tick()
{
    // With the cap at 0.2 s, a tick 0.05 s after the previous one adds 0.05 s of game time, while
    // one after a 3 s stall adds 0.2 s. After SetRunning(false) the previous moment is 0, so the
    // cap is also what bounds a tick made then.
    const TDateTime now = Clock();
    TDateTime step = now - LastRealTime;
    // A clock set back moves game time back by as much; only a forward jump is capped.
    if (step > MaxTickStep)
        step = MaxTickStep;
    CurrentDateTime += step;
    // Takes the real moment, not the capped one, so time beyond the cap is dropped and not caught
    // up by later ticks. Game time is already moved on when the panel and the tasks run.
    LastRealTime = now;
    PultObject->Step();
    TaskListObject->Tick();
}

// Starting takes the present moment as the previous tick, so the time spent stopped is not added
// to game time.
void TGame::SetRunning(bool running) { LastRealTime = running ? Clock() : 0; }

void TGame::SetClockSource(TClockSource source) { Clock = source ? std::move(source) : TClockSource(hv::MonotonicNowDays); }

// The sink is not owned: whoever installs one must keep it alive until it is replaced or the game
// is gone.
void TGame::SetTelephoneSink(ITelephoneSink* sink) { TelephoneSinkObject = sink ? sink : &SilentTelephone; }

int32_t TGame::GetAdminNumber() const
{
    // The digest is taken over the scenario's 8-bit text, so the number is the same for every copy
    // of one scenario.
    const std::string bytes = hv::Utf8ToCp1251(Build + Name + Version);
    unsigned char digest[EVP_MAX_MD_SIZE] = {};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1 || length != 16)
        return -1;
    // The 16 digest bytes are read as four little-endian 32-bit words and added. Bytes 01 02 00
    // 00, for example, give 513. The sum is unsigned so that overflow simply wraps modulo 2^32.
    uint32_t sum = 0;
    for (int word = 0; word < 4; ++word)
        for (int b = 0; b < 4; ++b)
            sum += static_cast<uint32_t>(digest[word * 4 + b]) << (8 * b);
    const int32_t signedSum = static_cast<int32_t>(sum);
    // The most negative sum has no positive counterpart and stays negative.
    const int32_t magnitude = signedSum == INT32_MIN ? signedSum : (signedSum < 0 ? -signedSum : signedSum);
    // Keeps the last eight decimal digits, so 2147483647 becomes 47483647; smaller results simply
    // have fewer digits. The remainder keeps the sign, so the one negative magnitude gives
    // -47483648.
    return magnitude % 100000000;
}

TServicePoint* TGame::GetServicePoint(int index) const { return hv::OwnedListItem(ServicePoints, index); }

void TGame::SetServicePointCount(int count)
{
    // Growing the list makes fresh points that know no panel yet, hence the binding that follows.
    hv::ResizeOwnedList(ServicePoints, count);
    AdoptServicePoints();
}

void TGame::SetServicePoint(int index, std::unique_ptr<TServicePoint> item)
{
    hv::StoreOwnedListItem(ServicePoints, index, std::move(item));
    AdoptServicePoints();
}

TWorker* TGame::GetWorker(int index) const { return hv::OwnedListItem(Workers, index); }

void TGame::SetWorkerCount(int count) { hv::ResizeOwnedList(Workers, count); }

void TGame::SetWorker(int index, std::unique_ptr<TWorker> item) { hv::StoreOwnedListItem(Workers, index, std::move(item)); }

int32_t TGame::FindWorker(const std::string& text) const
{
    // The name is compared as GetFullName joins it, with both spaces present even when a part is
    // empty: a worker with only a surname matches that surname followed by two spaces.
    for (size_t i = 0; i < Workers.size(); ++i)
        if (Workers[i]->GetFullName() == text)
            return static_cast<int32_t>(i);
    return -1;
}

// HasGame is asked before Game() is touched, and the pointer form of dynamic_cast gives nullptr,
// not an exception, for a context of another type.
TGame* OpenGame() { return HasGame() ? dynamic_cast<TGame*>(&Game()) : nullptr; }
