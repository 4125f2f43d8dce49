/*
 * Checks the coders behind "aesz" and "zlib" data: AES in ECB mode, zlib compression, the Adler-32
 * sum and the reading of key text. An aesz payload is compressed, filled with zeros to whole
 * 16-byte blocks and then enciphered; decoding goes the other way and needs the plain size from
 * the caller. The helpers wrap both directions for the tests and turn a thrown coder error into a
 * text that can be compared. Expected values come from a published AES example, from zlib itself
 * and from streams damaged on purpose. The tests share no state except the process environment,
 * which a scope guard puts back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "simulation/Coders.h"

#include <zlib.h>

namespace {

const std::string KeyA = "00112233445566778899AABBCCDDEEFF";
// Differs from KeyA in the last bit only (FE against FF), so a refusal with it shows that a single
// key bit matters.
const std::string KeyB = "00112233445566778899AABBCCDDEEFE";

std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (const int v : values)
        out += static_cast<char>(v);
    return out;
}

// The output of mt19937 for a given seed is fixed by the C++ standard, so the bytes are the same
// on every platform. With one seed, a longer string begins with the shorter one.
std::string RandomBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (char& c : out)
        c = static_cast<char>(random() & 0xFF);
    return out;
}

// The plain size handed over is the payload's own length. EXPECT is used because ASSERT cannot
// stand in a function that returns a value.
std::string Encode(const std::string& key, std::string_view payload)
{
    std::string coded;
    std::string name;
    hv::AeszCoderEncode(key, payload, coded, name, static_cast<uint32_t>(payload.size()));
    EXPECT_EQ(name, "aesz");
    return coded;
}

std::string Decode(const std::string& key, std::string_view coded, uint32_t plainSize)
{
    std::string plain;
    std::string name = "zlib";   // a decoder names itself whatever the file said
    hv::AeszCoderDecode(key, coded, plain, name, plainSize);
    EXPECT_EQ(name, "aesz");
    return plain;
}

// The message of the coder error a call throws, or nothing when it does not throw.
template <class F>
std::optional<std::string> ErrorOf(F&& f)
{
    // Only ECoderError is caught. Any other exception passes through and fails the test instead of
    // counting as a refusal.
    try {
        f();
    } catch (const hv::ECoderError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// Sets or unsets a variable for the length of a scope. The name is kept as a pointer and used
// again in the destructor, so it must outlive the object; a string literal does.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : Name(name)
    {
        // The old value is copied before the change, because setenv and unsetenv may invalidate
        // the pointer getenv returned.
        if (const char* old = std::getenv(name))
            Old = old;
        // Null removes the variable, while "" leaves it present but empty; the two are different
        // cases for the key test.
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        // An empty optional means the variable did not exist, so it is removed rather than set to
        // "".
        if (Old)
            ::setenv(Name, Old->c_str(), 1);
        else
            ::unsetenv(Name);
    }

private:
    const char* Name;
    std::optional<std::string> Old;
};

}  // namespace

TEST(Aes, KnownAnswerOfTheStandard)
{
    const hv::TAesKey key = hv::AesKeyFromText("009e604a6e419cd6a010ed980eea3d8a");
    const std::string plain = Bytes({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff});
    const std::string cipher = Bytes({0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30, 0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a});
    // The AES-128 example of FIPS 197, checked in both directions: a cipher that merely undid
    // itself would pass a round trip but not this.
    EXPECT_EQ(hv::AesEcbEncode(plain, key), cipher);
    EXPECT_EQ(hv::AesEcbDecode(cipher, key), plain);
    // ECB: equal blocks give equal blocks, each on its own.
    EXPECT_EQ(hv::AesEcbEncode(plain + plain, key), cipher + cipher);
    EXPECT_EQ(hv::AesEcbEncode("", key), "");
}

TEST(Aes, PartialBlockIsFilledWithZeros)
{
    const hv::TAesKey key = hv::AesKeyFromText(KeyA);
    const std::string part = "abc";
    EXPECT_EQ(hv::AesEcbEncode(part, key), hv::AesEcbEncode(part + std::string(13, '\0'), key));
    // 17 bytes go up to two blocks, but 32 are already whole and get no extra block. The filling
    // therefore leaves no mark of its own length.
    EXPECT_EQ(hv::AesEcbEncode(std::string(17, 'x'), key).size(), 32u);
    EXPECT_EQ(hv::AesEcbEncode(std::string(32, 'x'), key).size(), 32u);
    EXPECT_EQ(ErrorOf([&] { hv::AesEcbDecode(std::string(17, 'x'), key); }), "Invalid buffer size for decryption");
}

TEST(Aesz, ThirtyTwoCompressedBytesStayThirtyTwoAndThirtyThreeBecomeFortyEight)
{
    // Random bytes do not compress: find the payload lengths whose stream is 32 and 33 bytes.
    std::optional<std::string> payload32, payload33;
    // Lengths are searched for rather than written down, since the compressed size depends on how
    // zlib packs these bytes.
    for (size_t n = 1; n < 64 && !(payload32 && payload33); ++n) {
        const std::string payload = RandomBytes(n, 7);
        const size_t compressed = hv::ZlibCompress(payload).size();
        if (compressed == 32)
            payload32 = payload;
        if (compressed == 33)
            payload33 = payload;
    }
    // Must stop the test here: reading an empty optional below would be undefined.
    ASSERT_TRUE(payload32 && payload33);
    const hv::TAesKey key = hv::AesKeyFromText(KeyA);

    const std::string coded32 = Encode(KeyA, *payload32);
    EXPECT_EQ(coded32.size(), 32u);
    EXPECT_EQ(hv::AesEcbDecode(coded32, key), hv::ZlibCompress(*payload32));

    const std::string coded33 = Encode(KeyA, *payload33);
    ASSERT_EQ(coded33.size(), 48u);
    // 33 bytes need three blocks, 48 - 33 = 15 zeros of filling.
    EXPECT_EQ(hv::AesEcbDecode(coded33, key), hv::ZlibCompress(*payload33) + std::string(15, '\0'));

    EXPECT_EQ(Decode(KeyA, coded32, static_cast<uint32_t>(payload32->size())), *payload32);
    EXPECT_EQ(Decode(KeyA, coded33, static_cast<uint32_t>(payload33->size())), *payload33);
}

TEST(Aesz, PayloadsComeBackWithTheirKeyAndNotWithAnother)
{
    const std::string cases[] = {
        "",
        "x",
        std::string(15, 'a'),
        RandomBytes(16, 1),
        RandomBytes(1000, 2),
        std::string(100000, 'z') + RandomBytes(5000, 3),
    };
    for (const std::string& payload : cases) {
        const auto size = static_cast<uint32_t>(payload.size());
        const std::string coded = Encode(KeyA, payload);
        EXPECT_EQ(coded.size() % 16, 0u);
        EXPECT_EQ(Encode(KeyA, payload), coded) << "not deterministic";
        EXPECT_EQ(Decode(KeyA, coded, size), payload) << size;
        // ECB has no check of its own and deciphers with any key, so the refusal has to come from
        // reading the resulting garbage as a zlib stream.
        EXPECT_TRUE(ErrorOf([&] { Decode(KeyB, coded, size); })) << size;

        std::string zlib, name;
        hv::ZlibCoderEncode(payload, zlib, name, size);
        EXPECT_EQ(name, "zlib");
        std::string back;
        // Starts with the other coder's name to prove that the decoder overwrites it.
        name = "aesz";
        hv::ZlibCoderDecode(zlib, back, name, size);
        EXPECT_EQ(name, "zlib");
        EXPECT_EQ(back, payload);
    }
}

TEST(Aesz, DamagedOrMismatchedDataIsRefused)
{
    const std::string payload = "<Game Name=\"Станция\"/>" + std::string(300, ' ');
    const auto size = static_cast<uint32_t>(payload.size());
    const std::string coded = Encode(KeyA, payload);
    const hv::TAesKey key = hv::AesKeyFromText(KeyA);
    const std::string compressed = hv::ZlibCompress(payload);
    // A byte that is not filling after the stream, enciphered with the right key.
    const std::string withJunk = hv::AesEcbEncode(compressed + "\x01", key);
    // Sixteen zeros always make one block more than the stream needs. Filling is at most 15 bytes,
    // so this is refused although the extra bytes are zeros.
    const std::string longJunk = hv::AesEcbEncode(compressed + std::string(16, '\0'), key);
    const auto ZlibDecode = [&](const std::string& stream) {
        std::string out, name;
        hv::ZlibCoderDecode(stream, out, name, size);
    };
    // The stream with its two header bytes replaced; the check bits are made to fit the first
    // five bits of the flags unless they are meant to be wrong.
    const auto WithHeader = [&](int method, int flags) {
        // The two header bytes, read as a big-endian number, must divide by 31. For 0x78, 0xE0
        // that is 30944, remainder 6, so 25 is added and the flags become 0xF9 (30969 = 31 * 999).
        // The addend is 1 to 31 and fits the five empty bits, so OR works as addition. 0xDB has
        // low bits set already and is left alone, giving remainder 1 and a failing check.
        if ((flags & 0x1F) == 0)
            flags |= 31 - (method << 8 | flags) % 31;
        // The rest of the stream stays intact, so only the header can cause the refusal.
        return Bytes({method, flags}) + compressed.substr(2);
    };

    struct TCase {
        const char* What;
        std::function<void()> Call;
        const char* Message;
    };
    // Each case expects its own piece of message, so a refusal for the wrong reason fails too. A
    // plain size one too large is found only by comparing with the decoded length, whereas
    // 0x0FFFFFFF is far more than so few coded bytes could inflate to.
    const TCase cases[] = {
        {"length not a multiple of 16", [&] { Decode(KeyA, coded.substr(0, coded.size() - 1), size); },
         "Invalid buffer size for decryption"},
        {"a block short", [&] { Decode(KeyA, coded.substr(0, coded.size() - 16), size); }, "decompression failed"},
        {"plain size too small", [&] { Decode(KeyA, coded, size - 1); }, "more than the plain size"},
        {"plain size too large", [&] { Decode(KeyA, coded, size + 1); }, "plain size mismatch"},
        {"plain size beyond any inflation", [&] { Decode(KeyA, coded, 0x0FFFFFFF); }, "coded bytes can hold"},
        {"non-zero after the stream", [&] { Decode(KeyA, withJunk, size); }, "data after the end"},
        {"a whole block after the stream", [&] { Decode(KeyA, longJunk, size); }, "data after the end"},
        {"zlib with bytes after the stream",
         [&] {
             // Plain zlib data has no block filling, so even a single zero after the stream is
             // refused here.
             std::string out, name;
             hv::ZlibCoderDecode(compressed + std::string(1, '\0'), out, name, size);
         },
         "data after the end"},
        {"zlib stream with a bad header check", [&] { ZlibDecode(WithHeader(0x78, 0xDB)); }, "incorrect header check"},
        {"zlib stream of another method", [&] { ZlibDecode(WithHeader(0x79, 0xC0)); }, "unknown compression method"},
        {"zlib stream with a window over 32 KB", [&] { ZlibDecode(WithHeader(0x88, 0xC0)); }, "invalid window size"},
        {"zlib stream with a preset dictionary", [&] { ZlibDecode(WithHeader(0x78, 0xE0)); }, "preset dictionary"},
        {"zlib stream of one byte", [&] { ZlibDecode(compressed.substr(0, 1)); }, "no header"},
        {"zlib stream cut inside the data", [&] { ZlibDecode(compressed.substr(0, compressed.size() / 2)); },
         "decompression failed"},
        {"zlib stream cut inside its sum", [&] { ZlibDecode(compressed.substr(0, compressed.size() - 2)); },
         "check sum is cut short"},
        {"zlib stream with a wrong sum",
         [&] {
             std::string damaged = compressed;
             // The last byte belongs to the Adler-32 sum that ends a zlib stream; the data before
             // it still inflates correctly.
             damaged.back() ^= 0x01;
             ZlibDecode(damaged);
         },
         "incorrect data check"},
        {"zlib stream damaged",
         [&] {
             std::string damaged = compressed;
             damaged[damaged.size() / 2] ^= 0x55;
             std::string out, name;
             hv::ZlibCoderDecode(damaged, out, name, size);
         },
         "decompression failed"},
    };
    for (const TCase& c : cases) {
        const auto message = ErrorOf(c.Call);
        // The message is dereferenced next, so a case that did not throw has to end the test.
        ASSERT_TRUE(message) << c.What;
        EXPECT_NE(message->find(c.Message), std::string::npos) << c.What << ": " << *message;
    }
}

// The sum is worked out in blocks of 64-byte units; the lengths straddle a unit and a block, and
// bytes of 0xFF are the largest lanes the block sizes must hold.
TEST(Adler32, AgreesWithZlibOnEveryLengthStartAndContent)
{
    const std::string random = RandomBytes(70000, 7);
    const std::string full(70000, '\xFF');
    // 5504 is 86 units of 64 bytes and 11008 is twice that. The longest length from the furthest
    // start ends at 69997, inside the 70000 bytes, so substr never shortens a piece.
    const size_t lengths[] = {0, 1, 63, 64, 65, 127, 5503, 5504, 5505, 5567, 5568, 11008, 11073, 69990};
    for (const std::string* content : {&random, &full}) {
        // Starts of 1 and 7 move the data off the buffer's own alignment.
        for (const size_t start : {0, 1, 7}) {
            for (const size_t length : lengths) {
                const std::string_view data = std::string_view(*content).substr(start, length);
                const auto expected = adler32_z(1, reinterpret_cast<const Bytef*>(data.data()), data.size());
                EXPECT_EQ(hv::Adler32(1, data), expected) << length << " from " << start;
                // Continued from a sum that is not the first one.
                const size_t half = length / 2;
                // Odd lengths split unevenly, 65 into 32 and 33, so the second part also begins
                // off a unit boundary.
                EXPECT_EQ(hv::Adler32(hv::Adler32(1, data.substr(0, half)), data.substr(half)), expected) << length;
            }
        }
    }
    // Nothing added, even from no buffer at all, leaves a sum as it is.
    EXPECT_EQ(hv::Adler32(0x12345678, std::string_view()), 0x12345678u);
}

TEST(KeyText, SpellingsOfOneKeyGiveOneKeyAndBadOnesAreRefused)
{
    const hv::TAesKey expected = hv::AesKeyFromText(KeyA);
    const std::string same[] = {
        "00112233445566778899aabbccddeeff",
        "00112233445566778899AaBbCcDdEeFf",
        " 0011 2233\t4455\r\n6677 8899 AABB CCDD EEFF \n",
        KeyA + "77",   // digits after the 32nd do not count
    };
    for (const std::string& text : same)
        EXPECT_EQ(hv::AesKeyFromText(text), expected) << text;
    EXPECT_EQ(hv::HexKeyToBytes("0aF1"), (std::vector<uint8_t>{0x0A, 0xF1}));
    // The byte conversion keeps all 34 digits as 17 bytes; it is AesKeyFromText that uses just the
    // first 32.
    EXPECT_EQ(hv::HexKeyToBytes(KeyA + "77").size(), 17u);

    struct TCase {
        std::string Text;
        const char* Message;
    };
    // An odd count is reported before a short one: 31 digits are both and give the streamlength
    // message, while 30 digits are only too few.
    const TCase bad[] = {
        {KeyA + "7", "error while calculating streamlength"},   // 33 digits
        {KeyA.substr(1), "error while calculating streamlength"},
        {KeyA.substr(2), "fewer than 32"},
        {"", "fewer than 32"},
        {KeyA.substr(0, 30) + "G0", "not a hexadecimal digit"},
        {KeyA.substr(0, 30) + "-0", "not a hexadecimal digit"},
    };
    for (const TCase& c : bad) {
        const auto message = ErrorOf([&] { hv::AesKeyFromText(c.Text); });
        ASSERT_TRUE(message) << c.Text;
        EXPECT_NE(message->find(c.Message), std::string::npos) << c.Text << ": " << *message;
        // The key is never part of a message.
        if (c.Text.size() >= 8) {
            // The length condition also keeps out the empty text, whose empty prefix would be
            // found in any message.
            EXPECT_EQ(message->find(c.Text.substr(0, 8)), std::string::npos);
        }
    }
    // The encoder refuses a bad key as well.
    std::string out, name;
    EXPECT_TRUE(ErrorOf([&] { hv::AeszCoderEncode(KeyA + "7", "payload", out, name, 7); }));
}

TEST(KeyText, TheEnvironmentMayReplaceTheProgramsKey)
{
    std::string builtIn;
    {
        // Removes a value the developer's own environment may hold, so that the built-in key is
        // what gets read.
        const ScopedEnvironment unset("HOLVASTRIN_KEY_TEXT", nullptr);
        builtIn = hv::ProgramKeyText();
        EXPECT_EQ(hv::HexKeyToBytes(builtIn).size(), 16u);
        EXPECT_EQ(hv::ProgramKeyText(), builtIn);
    }
    {
        const ScopedEnvironment set("HOLVASTRIN_KEY_TEXT", KeyB.c_str());
        // The same process has already read the built-in key, so this holds only if the variable
        // is looked up on each call.
        EXPECT_EQ(hv::ProgramKeyText(), KeyB);
    }
    {
        const ScopedEnvironment empty("HOLVASTRIN_KEY_TEXT", "");
        // An empty variable counts as unset and does not become an empty key.
        EXPECT_EQ(hv::ProgramKeyText(), builtIn);
    }
}
