#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The coders of the scenario container: "zlib" compresses the payload, "aesz" compresses it the
// same way and enciphers the result with AES-128 in ECB mode. Both work on whole buffers.
namespace hv {

// A coder that cannot do its work. The container turns it into the load or save error; its text
// never holds the key.
class ECoderError : public std::runtime_error {
public:
    explicit ECoderError(const std::string& message) : std::runtime_error(message) {}
};

using TAesKey = std::array<uint8_t, 16>;

// Hexadecimal digits in either case, two per byte, the first the high four bits; blanks, tabs,
// carriage returns and line feeds are ignored. An odd number of digits or any other character
// throws ECoderError.
std::vector<uint8_t> HexKeyToBytes(std::string_view keyText);
// The first 16 bytes of the key text; fewer throw ECoderError.
TAesKey AesKeyFromText(std::string_view keyText);

// The key text every scenario file is written and read with: the environment variable
// HOLVASTRIN_KEY_TEXT when it is set and not empty, otherwise the program's own. Files depend on
// it, so it is never shown, logged or written anywhere.
std::string ProgramKeyText();

// AES-128 ECB. Encoding fills a last partial block with zero bytes and adds no block to data of
// a length divisible by 16; decoding throws ECoderError for a length that is not.
std::string AesEcbEncode(std::string_view source, const TAesKey& key);
std::string AesEcbDecode(std::string_view source, const TAesKey& key);

// The Adler-32 sum of data continued from sum (1 for a new one), as a zlib stream checks it.
uint32_t Adler32(uint32_t sum, std::string_view data);

// One zlib stream at level 9 (window 15 bits, memory level 8, default strategy).
std::string ZlibCompress(std::string_view source);
// Exactly plainSize bytes inflated from the stream at the start of source. What follows the
// stream may be at most maxTail bytes, all zero (the cipher's filling); anything else, a stream
// that is damaged or gives a different size, throws ECoderError.
std::string ZlibDecompress(std::string_view source, uint32_t plainSize, size_t maxTail);

// The container's coder callbacks: source data, destination (filled), the coder name (set to
// the coder's own, whatever the file named) and the size of the plain payload.
void ZlibCoderEncode(std::string_view source, std::string& destination, std::string& coderName, uint32_t plainSize);
void ZlibCoderDecode(std::string_view source, std::string& destination, std::string& coderName, uint32_t plainSize);
void AeszCoderEncode(std::string_view keyText, std::string_view source, std::string& destination,
                     std::string& coderName, uint32_t plainSize);
void AeszCoderDecode(std::string_view keyText, std::string_view source, std::string& destination,
                     std::string& coderName, uint32_t plainSize);

}  // namespace hv
