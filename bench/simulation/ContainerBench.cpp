// Saves and loads a large generated "Game" document through the "aesz" container, and puts the
// same payload through compress2 (level 9) plus AES-128 ECB alone, and through AES plus
// uncompress alone. After the runs it prints how the container compares with the bare codec.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include <openssl/evp.h>
#include <zlib.h>

#include "simulation/BinaryXml.h"
#include "simulation/Coders.h"
#include "xml/NativeXml.h"
#include "xml/XmlText.h"

namespace {

// Any key serves for timing; the program's own stays in one place.
const std::string Key = "00112233445566778899AABBCCDDEEFF";

// A station of the size a large scenario reaches: thousands of panel objects with the attribute
// mix the model writes (indexes, hex flags, coordinates, Cyrillic names, dates), a long chat.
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

struct TFixture {
    std::unique_ptr<TNativeXml> Doc = MakeLargeGame();
    std::string Payload;     // symbol table and node stream, as the container codes them
    std::string Container;   // "aesz"
    std::string Coded;       // the payload through compress2 and AES alone
    size_t TextSize = 0;
    TFixture()
    {
        TextSize = hv::ToXmlText(*Doc).size();
        Payload = hv::WriteBinaryData(*Doc, TsdCoderKind::None, {}).substr(10);
        Container = hv::WriteBinaryData(*Doc, TsdCoderKind::Aesz, Key);
    }
};

TFixture& Fixture()
{
    static TFixture fixture;
    return fixture;
}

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

void SetCounters(benchmark::State& state)
{
    state.counters["text_MB"] = static_cast<double>(Fixture().TextSize) / 1e6;
    state.counters["payload_MB"] = static_cast<double>(Fixture().Payload.size()) / 1e6;
    state.counters["file_MB"] = static_cast<double>(Fixture().Container.size()) / 1e6;
}

void BM_ContainerSave(benchmark::State& state)
{
    const TNativeXml& doc = *Fixture().Doc;
    for (auto _ : state)
        benchmark::DoNotOptimize(hv::WriteBinaryData(doc, TsdCoderKind::Aesz, Key));
    SetCounters(state);
}

void BM_BareCompressAndCipher(benchmark::State& state)
{
    const std::string& payload = Fixture().Payload;
    for (auto _ : state)
        benchmark::DoNotOptimize(BareEncode(payload));
    SetCounters(state);
}

void BM_ContainerLoad(benchmark::State& state)
{
    const std::string& file = Fixture().Container;
    for (auto _ : state) {
        auto doc = TNativeXml::CreateForLoading();
        doc->SetCoderKind(TsdCoderKind::Aesz);
        doc->KeyText = Key;
        hv::ReadBinaryData(*doc, file);
        benchmark::DoNotOptimize(doc->Root());
        // Freeing the tree is the caller's business, not the reader's.
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    SetCounters(state);
}

void BM_BareDecipherAndUncompress(benchmark::State& state)
{
    const std::string coded = BareEncode(Fixture().Payload);
    const size_t plain = Fixture().Payload.size();
    for (auto _ : state)
        benchmark::DoNotOptimize(BareDecode(coded, plain));
    SetCounters(state);
}

BENCHMARK(BM_ContainerSave)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareCompressAndCipher)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ContainerLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareDecipherAndUncompress)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps the mean real time of each run beside the console output.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                Times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Times;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* a, const char* b) {
        const auto x = reporter.Times.find(a);
        const auto y = reporter.Times.find(b);
        return x == reporter.Times.end() || y == reporter.Times.end() ? -1.0 : x->second / y->second;
    };
    const double save = ratio("BM_ContainerSave/min_time:2.000", "BM_BareCompressAndCipher/min_time:2.000");
    const double load = ratio("BM_ContainerLoad/min_time:2.000", "BM_BareDecipherAndUncompress/min_time:2.000");
    if (save > 0)
        std::printf("save / bare compress2+AES: %.3f (goal 1.2)\n", save);
    if (load > 0)
        std::printf("load / bare AES+uncompress: %.3f (goal 1.5)\n", load);
    benchmark::Shutdown();
    return 0;
}
