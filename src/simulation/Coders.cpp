#include "Coders.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

#include <openssl/evp.h>
#include <zlib.h>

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

}  // namespace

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
    std::string out(plainSize, '\0');
    uLongf produced = plainSize;
    uLong consumed = static_cast<uLong>(source.size());
    const int rc = uncompress2(reinterpret_cast<Bytef*>(out.data()), &produced,
                               reinterpret_cast<const Bytef*>(source.data()), &consumed);
    if (rc == Z_BUF_ERROR)
        throw ECoderError("the compressed data holds more than the plain size of " + std::to_string(plainSize) +
                          " bytes");
    if (rc != Z_OK)
        throw ECoderError(std::string("decompression failed: ") + zError(rc));
    if (produced != plainSize)
        throw ECoderError("plain size mismatch: " + std::to_string(plainSize) + " bytes expected, " +
                          std::to_string(produced) + " decoded");
    const std::string_view tail = source.substr(consumed);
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
