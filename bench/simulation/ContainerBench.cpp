// Saves and loads two documents through the "aesz" container beside the bare codec the
// container rests on (compress2 at level 9 plus AES-128 ECB for saving, AES plus uncompress for
// loading): a station generated from the demo's own panel, as large as a big scenario and
// compressing as real files do, and a large document of random values that compresses poorly.
// Each repetition times the container and the bare codec in turn on the same data, and the
// program ends with the goals, computed from the medians over the repetitions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <zlib.h>

#include "BenchMedian.h"
#include "core/Format.h"
#include "simulation/BinaryXml.h"
#include "simulation/Coders.h"
#include "xml/NativeXml.h"
#include "xml/XmlText.h"

namespace {

// Any key serves for timing; the program's own stays in one place.
const std::string Key = "00112233445566778899AABBCCDDEEFF";

// Thousands of panel objects with the attribute mix the model writes (indexes, hex flags,
// coordinates, Cyrillic names, dates) and a long chat, every value drawn at random: a document far
// harder to compress than a real one (about 3.5:1).
std::unique_ptr<TNativeXml> MakeLargeGame()
{
    std::mt19937 random(20240601);
    auto number = [&](int bound) { return static_cast<int>(random() % static_cast<unsigned>(bound)); };
    auto doc = TNativeXml::CreateForSaving("Game");
    TXmlNode& game = *doc->Root();
    game.WriteAttributeString("Name", "Учебная станция «Северная»");
    game.WriteAttributeFloat("StartDateTime", 45000.25);
    game.WriteAttributeFloat("CurrentDateTime", 45000.3371527777);
    TXmlNode* pult = game.NodeNew("Pult");
    pult->WriteAttributeInteger("Width", 400);
    pult->WriteAttributeInteger("Height", 120);
    TXmlNode* cells = pult->NodeNew("Cells");
    for (int i = 0; i < 30000; ++i) {
        TXmlNode* c = cells->NodeNew("Cell");
        c->WriteAttributeInteger("X", number(400));
        c->WriteAttributeInteger("Y", number(120));
        c->WriteAttributeInteger("Picture", number(600));
        c->WriteAttributeHex("Flags", static_cast<uint32_t>(number(16)) << number(24), 8);
        c->WriteAttributeInteger("Object", number(3000) - 1);
    }
    const char* kinds[] = {"Section", "Signal", "Switch", "Route"};
    for (const char* kind : kinds) {
        TXmlNode* list = pult->NodeNew(std::string(kind) + "s");
        for (int i = 0; i < 3000; ++i) {
            TXmlNode* o = list->NodeNew(kind);
            o->WriteAttributeInteger("ID", i);
            o->WriteAttributeString("Name", std::to_string(number(40)) + (number(2) ? "СП" : "П") + std::to_string(i));
            o->WriteAttributeHex("Flags", static_cast<uint32_t>(random()), 8);
            o->WriteAttributeInteger("EC", number(4));
            o->WriteAttributeFloat("Timer", 45000.25 + number(100000) / 86400.0);
            o->WriteAttributeInteger("Counter", number(1000));
            o->WriteAttributeBool("Blocked", number(5) == 0);
            TXmlNode* links = o->NodeNew("Links");
            for (int k = 0; k < 3; ++k)
                links->NodeNew("Link")->WriteAttributeInteger("Index", number(3000));
        }
    }
    std::string chat;
    for (int i = 0; i < 4000; ++i)
        chat += "ДСП станции " + std::to_string(number(50)) + ": маршрут на путь " + std::to_string(number(9)) +
                " задан, сигнал открыт\r\n";
    game.NodeNew("Telephone")->WriteAttributeString("Chat", chat);
    return doc;
}

// Indexes into the panel's lists and coordinates: each copy of the station gets its own.
bool IsIndexAttribute(const std::string& name)
{
    return name == "ID" || name.ends_with("ID") || name == "X" || name.starts_with("Section") ||
           name.starts_with("Signal") || name == "Switch" || name == "Crossing" || name == "EC";
}

void CopyChildren(const TXmlNode& from, TXmlNode& to, int64_t shift)
{
    for (size_t i = 0; i < from.NodeCount(); ++i) {
        const TXmlNode& child = *from.Nodes(i);
        if (child.Kind() == TsdNodeKind::Attribute) {
            const std::string value = child.Value();
            int64_t number = 0;
            if (shift != 0 && IsIndexAttribute(child.Name()) && hv::ParseInteger(value, number) && number >= 0)
                to.WriteAttributeInteger(child.Name(), number + shift);
            else
                to.WriteAttributeString(child.Name(), value);
        } else if (child.Kind() == TsdNodeKind::Element) {
            CopyChildren(child, *to.NodeNew(child.Name()), shift);
        }
    }
}

// The demo station's panel laid out Copies times side by side (every list holds each copy's
// objects with their indexes shifted), with the demo's game settings, layout and timetable once.
constexpr int StationCopies = 12;

std::unique_ptr<TNativeXml> MakeStation(size_t& objects)
{
    const auto demo = hv::LoadXmlFile((std::filesystem::path(HOLVASTRIN_SOURCE_DIR) / "scenarios" / "demo.xml").string());
    const TXmlNode& game = *demo->Root();
    auto doc = TNativeXml::CreateForSaving("Game");
    TXmlNode& root = *doc->Root();
    objects = 0;
    for (size_t i = 0; i < game.NodeCount(); ++i) {
        const TXmlNode& part = *game.Nodes(i);
        if (part.Kind() == TsdNodeKind::Attribute) {
            root.WriteAttributeString(part.Name(), part.Value());
            continue;
        }
        if (part.Name() != "Pult") {
            CopyChildren(part, *root.NodeNew(part.Name()), 0);
            continue;
        }
        TXmlNode& pult = *root.NodeNew("Pult");
        for (size_t k = 0; k < part.NodeCount(); ++k) {
            const TXmlNode& list = *part.Nodes(k);
            if (list.Kind() == TsdNodeKind::Attribute) {
                pult.WriteAttributeString(list.Name(), list.Value());
                continue;
            }
            TXmlNode& copies = *pult.NodeNew(list.Name());
            CopyChildren(list, copies, 0);   // the list's own attributes and the first copy
            const size_t perCopy = list.ElementCount();
            copies.ReserveNodes(perCopy * StationCopies);
            for (int c = 1; c < StationCopies; ++c)
                for (const TXmlNode* object : list.ChildElements())
                    CopyChildren(*object, *copies.NodeNew(object->Name()), static_cast<int64_t>(c) * 1000);
            objects += perCopy * StationCopies;
        }
    }
    return doc;
}

struct TDocument {
    std::string Name;
    std::unique_ptr<TNativeXml> Doc;
    size_t Objects = 0;
    size_t Nodes = 0;
    std::string Payload;     // symbol table and node stream, as the container codes them
    std::string Container;   // "aesz"
    std::string Coded;       // the payload through compress2 and AES alone
    size_t TextSize = 0;
};

TDocument& Document(const std::string& name);

void Cipher(bool encrypt, const unsigned char* in, unsigned char* out, size_t size)
{
    const hv::TAesKey key = hv::AesKeyFromText(Key);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int produced = 0;
    int finished = 0;
    const bool ok = EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encrypt) == 1 &&
                    EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
                    EVP_CipherUpdate(ctx, out, &produced, in, static_cast<int>(size)) == 1 &&
                    EVP_CipherFinal_ex(ctx, out + produced, &finished) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        throw std::runtime_error("cipher failed");
}

std::string BareEncode(const std::string& payload)
{
    uLongf size = compressBound(payload.size());
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(payload.data()),
                  payload.size(), 9) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize((size + 15) / 16 * 16, '\0');
    auto* data = reinterpret_cast<unsigned char*>(out.data());
    Cipher(true, data, data, out.size());
    return out;
}

std::string BareDecode(const std::string& coded, size_t plainSize)
{
    std::string deciphered(coded.size(), '\0');
    Cipher(false, reinterpret_cast<const unsigned char*>(coded.data()),
           reinterpret_cast<unsigned char*>(deciphered.data()), coded.size());
    std::string out(plainSize, '\0');
    uLongf size = plainSize;
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(deciphered.data()),
                   deciphered.size()) != Z_OK ||
        size != plainSize)
        throw std::runtime_error("uncompress failed");
    return out;
}

TDocument Prepare(const std::string& name, std::unique_ptr<TNativeXml> doc, size_t objects)
{
    TDocument d;
    d.Name = name;
    d.Doc = std::move(doc);
    d.Objects = objects;
    d.TextSize = hv::ToXmlText(*d.Doc).size();
    d.Payload = hv::WriteBinaryData(*d.Doc, TsdCoderKind::None, {}).substr(10);
    d.Container = hv::WriteBinaryData(*d.Doc, TsdCoderKind::Aesz, Key);
    d.Coded = BareEncode(d.Payload);
    TNativeXml back;
    back.SetCoderKind(TsdCoderKind::Aesz);
    back.KeyText = Key;
    hv::ReadBinaryData(back, d.Container);
    d.Nodes = back.TotalNodeCount();
    return d;
}

TDocument& Document(const std::string& name)
{
    static std::map<std::string, TDocument> documents;
    auto it = documents.find(name);
    if (it == documents.end()) {
        size_t objects = 0;
        auto doc = name == "station" ? MakeStation(objects) : MakeLargeGame();
        if (name != "station")
            objects = 42000;   // cells and panel objects of the random document
        it = documents.emplace(name, Prepare(name, std::move(doc), objects)).first;
    }
    return it->second;
}

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point from) { return std::chrono::duration<double>(TClock::now() - from).count(); }

void SetCounters(benchmark::State& state, const TDocument& d, double container, double bare)
{
    state.counters["objects"] = static_cast<double>(d.Objects);
    state.counters["nodes"] = static_cast<double>(d.Nodes);
    state.counters["text_MB"] = static_cast<double>(d.TextSize) / 1e6;
    state.counters["payload_MB"] = static_cast<double>(d.Payload.size()) / 1e6;
    state.counters["file_MB"] = static_cast<double>(d.Container.size()) / 1e6;
    state.counters["compression"] = static_cast<double>(d.Payload.size()) / static_cast<double>(d.Container.size());
    state.counters["container_ms"] = container * 1e3 / static_cast<double>(state.iterations());
    state.counters["bare_ms"] = bare * 1e3 / static_cast<double>(state.iterations());
    state.counters["ratio"] = container / bare;
}

// Each iteration saves through the container, then codes the same payload bare; the time shown
// is the container's.
void BM_Save(benchmark::State& state, const std::string& name)
{
    const TDocument& d = Document(name);
    double container = 0;
    double bare = 0;
    for (auto _ : state) {
        auto start = TClock::now();
        benchmark::DoNotOptimize(hv::WriteBinaryData(*d.Doc, TsdCoderKind::Aesz, Key));
        const double once = Seconds(start);
        container += once;
        start = TClock::now();
        benchmark::DoNotOptimize(BareEncode(d.Payload));
        bare += Seconds(start);
        state.SetIterationTime(once);
    }
    SetCounters(state, d, container, bare);
}

// Each iteration opens the container into a new document, then decodes the same file bare.
// Freeing the tree is the caller's business, not the reader's, and is left out.
void BM_Load(benchmark::State& state, const std::string& name)
{
    const TDocument& d = Document(name);
    double container = 0;
    double bare = 0;
    for (auto _ : state) {
        auto doc = TNativeXml::CreateForLoading();
        doc->SetCoderKind(TsdCoderKind::Aesz);
        doc->KeyText = Key;
        auto start = TClock::now();
        hv::ReadBinaryData(*doc, d.Container);
        benchmark::DoNotOptimize(doc->Root());
        const double once = Seconds(start);
        container += once;
        start = TClock::now();
        benchmark::DoNotOptimize(BareDecode(d.Coded, d.Payload.size()));
        bare += Seconds(start);
        state.SetIterationTime(once);
    }
    SetCounters(state, d, container, bare);
}

constexpr int Repetitions = 5;

// Keeps the ratio of every repetition and prints the console output as usual.
class TGoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                if (const auto it = run.counters.find("ratio"); it != run.counters.end())
                    Ratios[run.run_name.function_name].push_back(it->second.value);
        ConsoleReporter::ReportRuns(runs);
    }
    // The median ratio of a benchmark's repetitions, or -1 when it did not run.
    double Median(const std::string& name) const
    {
        return hv::bench::MedianOf(Ratios, name);
    }
    std::map<std::string, std::vector<double>> Ratios;
};

}  // namespace

int main(int argc, char** argv)
{
    for (const std::string name : {"station", "random"}) {
        benchmark::RegisterBenchmark(("save/" + name).c_str(), BM_Save, name)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(Repetitions);
        benchmark::RegisterBenchmark(("load/" + name).c_str(), BM_Load, name)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(Repetitions);
    }
    benchmark::Initialize(&argc, argv);
    TGoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    struct TGoal {
        const char* Name;
        const char* Benchmark;
        double Target;
        const char* Against;
    };
    const TGoal goals[] = {
        {"load station", "load/station", 1.5, "bare AES + inflate"},
        {"save station", "save/station", 1.2, "bare zlib 9 + AES"},
        {"load random", "load/random", 1.5, "bare AES + inflate"},
        {"save random", "save/random", 1.2, "bare zlib 9 + AES"},
    };
    for (const TGoal& goal : goals) {
        const double measured = reporter.Median(goal.Benchmark);
        if (measured < 0)
            continue;
        std::printf("goal %s: %.2fx %s (target %.1fx) %s\n", goal.Name, measured, goal.Against, goal.Target,
                    measured <= goal.Target ? "met" : "missed");
    }
    benchmark::Shutdown();
    return 0;
}
