#include "Coders.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

#include <openssl/evp.h>
#include <zlib.h>

// The vector sum needs a compiler that builds single functions for AVX2; the build without
// SSE2 takes zlib's sum, so that it is tested too.
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define HV_ADLER_AVX2 1
#include <immintrin.h>
#else
#define HV_ADLER_AVX2 0
#endif

namespace hv {
namespace {

// Chosen once for this program and kept: every scenario file written with it needs it to open.
constexpr std::string_view BuiltInKeyText = "7C2E91A4D05B3F68E1A94C27B83D5F06";

// Deflate cannot expand more than this: a 258-byte match costs at least two bits.
constexpr uint64_t MaxInflateRatio = 1032;

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

struct TCipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, TCipherContextFree>;

// One pass of AES-128 ECB without padding over whole blocks; in and out may be the same buffer.
void AesEcbBlocks(bool encrypt, const TAesKey& key, const unsigned char* in, unsigned char* out, size_t size)
{
    if (size == 0)
        return;
    if (size > static_cast<size_t>(INT_MAX) - 16)
        throw ECoderError("data too large for the cipher");
    TCipherContext ctx(EVP_CIPHER_CTX_new());
    int produced = 0;
    int finished = 0;
    const bool ok = ctx &&
                    EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) == 1 &&
                    EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
                    EVP_CipherUpdate(ctx.get(), out, &produced, in, static_cast<int>(size)) == 1 &&
                    EVP_CipherFinal_ex(ctx.get(), out + produced, &finished) == 1;
    if (!ok || static_cast<size_t>(produced) + static_cast<size_t>(finished) != size)
        throw ECoderError(encrypt ? "encryption failed" : "decryption failed");
}

struct TInflateEnd {
    void operator()(z_stream* stream) const { inflateEnd(stream); }
};

uint32_t ReadBigEndian32(std::string_view bytes)
{
    uint32_t value = 0;
    for (const char c : bytes.substr(0, 4))
        value = value << 8 | static_cast<unsigned char>(c);
    return value;
}

#if HV_ADLER_AVX2
constexpr uint32_t AdlerBase = 65521;

// Over a block of n units of 64 bytes, byte j of unit k adds 64 (n - 1 - k) + (64 - j) times
// itself to b: the first part follows from the running sums of whole units, the second is one
// multiply-add against the weights. Blocks of 86 units keep every lane far within 32 bits.
__attribute__((target("avx2"))) uint32_t Adler32Avx2(uint32_t sum, std::string_view data)
{
    uint64_t a = sum & 0xFFFF;
    uint64_t b = sum >> 16;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    size_t left = data.size();
    constexpr size_t Unit = 64;
    constexpr size_t BlockUnits = 86;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i firstWeights = _mm256_setr_epi8(64, 63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49,
                                                  48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33);
    const __m256i secondWeights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17,
                                                   16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    while (left >= Unit) {
        const size_t units = std::min(left / Unit, BlockUnits);
        __m256i sums = zero;      // the block's bytes so far, in four 64-bit lanes
        __m256i earlier = zero;   // for each unit, the sums of the units before it
        __m256i weighted = zero;
        for (size_t k = 0; k < units; ++k, p += Unit) {
            const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
            earlier = _mm256_add_epi32(earlier, sums);
            const __m256i unitSum = _mm256_add_epi32(_mm256_sad_epu8(first, zero), _mm256_sad_epu8(second, zero));
            sums = _mm256_add_epi32(sums, unitSum);
            // Each product pair stays below 32,767; two of them would not, so they widen apart.
            weighted = _mm256_add_epi32(
                weighted, _mm256_add_epi32(_mm256_madd_epi16(_mm256_maddubs_epi16(first, firstWeights), ones),
                                           _mm256_madd_epi16(_mm256_maddubs_epi16(second, secondWeights), ones)));
        }
        alignas(32) uint32_t lanes[3][8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[0]), sums);
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[1]), earlier);
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[2]), weighted);
        uint64_t blockSum = 0;
        uint64_t blockEarlier = 0;
        uint64_t blockWeighted = 0;
        for (int i = 0; i < 8; ++i) {
            // The sums' odd lanes are the high halves of 64-bit lanes, always zero.
            blockSum += lanes[0][i];
            blockEarlier += lanes[1][i];
            blockWeighted += lanes[2][i];
        }
        const uint64_t bytes = Unit * units;
        b = (b + bytes * a + Unit * blockEarlier + blockWeighted) % AdlerBase;
        a = (a + blockSum) % AdlerBase;
        left -= bytes;
    }
    for (; left > 0; --left, ++p) {
        a += *p;
        b += a;
    }
    return static_cast<uint32_t>((b % AdlerBase) << 16 | (a % AdlerBase));
}
#endif

}  // namespace

// zlib's own sum does about one byte a cycle, a quarter of the whole inflate; 64 bytes at a
// time it costs a tenth of that.
uint32_t Adler32(uint32_t sum, std::string_view data)
{
    // zlib answers 1 for a null buffer whatever the sum; nothing added leaves the sum as it is.
    if (data.empty())
        return sum;
#if HV_ADLER_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return Adler32Avx2(sum, data);
#endif
    return static_cast<uint32_t>(
        adler32_z(sum, reinterpret_cast<const Bytef*>(data.data()), static_cast<z_size_t>(data.size())));
}

std::vector<uint8_t> HexKeyToBytes(std::string_view keyText)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(keyText.size() / 2);
    int high = -1;
    for (const char c : keyText) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        const int digit = HexDigitValue(c);
        if (digit < 0)
            throw ECoderError("the key text holds a character that is not a hexadecimal digit");
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    if (high >= 0)
        throw ECoderError("error while calculating streamlength");
    return bytes;
}

TAesKey AesKeyFromText(std::string_view keyText)
{
    const std::vector<uint8_t> bytes = HexKeyToBytes(keyText);
    TAesKey key{};
    if (bytes.size() < key.size())
        throw ECoderError("the key text holds fewer than 32 hexadecimal digits");
    std::copy_n(bytes.begin(), key.size(), key.begin());
    return key;
}

std::string ProgramKeyText()
{
    const char* fromEnvironment = std::getenv("HOLVASTRIN_KEY_TEXT");
    if (fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return std::string(BuiltInKeyText);
}

std::string AesEcbEncode(std::string_view source, const TAesKey& key)
{
    std::string out(source);
    out.resize((out.size() + 15) / 16 * 16, '\0');
    auto* data = reinterpret_cast<unsigned char*>(out.data());
    AesEcbBlocks(true, key, data, data, out.size());
    return out;
}

std::string AesEcbDecode(std::string_view source, const TAesKey& key)
{
    if (source.size() % 16 != 0)
        throw ECoderError("Invalid buffer size for decryption");
    std::string out(source.size(), '\0');
    AesEcbBlocks(false, key, reinterpret_cast<const unsigned char*>(source.data()),
                 reinterpret_cast<unsigned char*>(out.data()), source.size());
    return out;
}

std::string ZlibCompress(std::string_view source)
{
    uLongf size = compressBound(static_cast<uLong>(source.size()));
    std::string out(size, '\0');
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                             reinterpret_cast<const Bytef*>(source.data()), static_cast<uLong>(source.size()), 9);
    if (rc != Z_OK)
        throw ECoderError(std::string("compression failed: ") + zError(rc));
    out.resize(size);
    return out;
}

std::string ZlibDecompress(std::string_view source, uint32_t plainSize, size_t maxTail)
{
    // Refused before allocating, so that a few damaged bytes cannot ask for a huge buffer.
    if (plainSize > source.size() * MaxInflateRatio)
        throw ECoderError("plain size " + std::to_string(plainSize) + " is more than " +
                          std::to_string(source.size()) + " coded bytes can hold");
    if (source.size() > UINT_MAX)
        throw ECoderError("decompression failed: the coded data is too large");
    // The stream's two-byte header and its closing sum are checked here and the deflate data
    // between them is inflated raw, so that the sum is worked out by Adler32 instead of zlib.
    constexpr size_t HeaderSize = 2;
    constexpr size_t SumSize = 4;
    if (source.size() < HeaderSize)
        throw ECoderError("decompression failed: the stream has no header");
    const auto method = static_cast<unsigned char>(source[0]);
    const auto flags = static_cast<unsigned char>(source[1]);
    if ((method << 8 | flags) % 31 != 0)
        throw ECoderError("decompression failed: incorrect header check");
    if ((method & 0x0F) != Z_DEFLATED)
        throw ECoderError("decompression failed: unknown compression method");
    if ((method >> 4) + 8 > MAX_WBITS)
        throw ECoderError("decompression failed: invalid window size");
    if (flags & 0x20)
        throw ECoderError("decompression failed: the stream needs a preset dictionary");

    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        throw ECoderError("decompression failed: out of memory");
    const std::unique_ptr<z_stream, TInflateEnd> end(&stream);
    std::string out(plainSize, '\0');
    const std::string_view deflated = source.substr(HeaderSize);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    stream.avail_in = static_cast<uInt>(deflated.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = plainSize;
    const int rc = inflate(&stream, Z_FINISH);
    if (rc == Z_BUF_ERROR && stream.avail_out == 0)
        throw ECoderError("the compressed data holds more than the plain size of " + std::to_string(plainSize) +
                          " bytes");
    if (rc != Z_STREAM_END)
        throw ECoderError(std::string("decompression failed: ") +
                          (stream.msg ? stream.msg : rc == Z_BUF_ERROR ? "the stream is cut short" : zError(rc)));
    const std::string_view rest = deflated.substr(deflated.size() - stream.avail_in);
    if (rest.size() < SumSize)
        throw ECoderError("decompression failed: the stream's check sum is cut short");
    if (ReadBigEndian32(rest) != Adler32(1, std::string_view(out).substr(0, stream.total_out)))
        throw ECoderError("decompression failed: incorrect data check");
    if (stream.total_out != plainSize)
        throw ECoderError("plain size mismatch: " + std::to_string(plainSize) + " bytes expected, " +
                          std::to_string(stream.total_out) + " decoded");
    const std::string_view tail = rest.substr(SumSize);
    if (tail.size() > maxTail || tail.find_first_not_of('\0') != std::string_view::npos)
        throw ECoderError("data after the end of the compressed stream");
    return out;
}

void ZlibCoderEncode(std::string_view source, std::string& destination, std::string& coderName, uint32_t)
{
    coderName = "zlib";
    destination = ZlibCompress(source);
}

void ZlibCoderDecode(std::string_view source, std::string& destination, std::string& coderName, uint32_t plainSize)
{
    coderName = "zlib";
    destination = ZlibDecompress(source, plainSize, 0);
}

void AeszCoderEncode(std::string_view keyText, std::string_view source, std::string& destination,
                     std::string& coderName, uint32_t)
{
    coderName = "aesz";
    // The key first: a bad key must fail before the costly compression.
    const TAesKey key = AesKeyFromText(keyText);
    destination = ZlibCompress(source);
    destination.resize((destination.size() + 15) / 16 * 16, '\0');
    auto* data = reinterpret_cast<unsigned char*>(destination.data());
    AesEcbBlocks(true, key, data, data, destination.size());
}

void AeszCoderDecode(std::string_view keyText, std::string_view source, std::string& destination,
                     std::string& coderName, uint32_t plainSize)
{
    coderName = "aesz";
    const TAesKey key = AesKeyFromText(keyText);
    const std::string deciphered = AesEcbDecode(source, key);
    // The last block may end in up to 15 zero bytes of filling.
    destination = ZlibDecompress(deciphered, plainSize, 15);
}

}  // namespace hv
