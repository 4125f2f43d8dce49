#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "xml/NativeXml.h"

// The "$BXM" container in which scenario documents leave memory: a short header naming the
// coder, then the shared symbols and the nodes in document order, compressed and enciphered by
// the coder. Symbols are code page 1251 in the container and UTF-8 in the document.

// A coder of the container: the source data, the destination (filled by the coder), the coder
// name (the coder sets its own) and the size of the plain payload. Throws on failure.
using TsdCoderEvent = std::function<void(std::string_view source, std::string& destination, std::string& coderName,
                                         uint32_t plainSize)>;

// Made for one read or one write of one document.
class TsdBinaryXml {
public:
    // Reads into the document; it can also write it.
    explicit TsdBinaryXml(TNativeXml& document);
    // Writes the document only.
    explicit TsdBinaryXml(const TNativeXml& document);
    virtual ~TsdBinaryXml() = default;
    TsdBinaryXml(const TsdBinaryXml&) = delete;
    TsdBinaryXml& operator=(const TsdBinaryXml&) = delete;

    TsdCoderEvent OnEncode;
    TsdCoderEvent OnDecode;
    // Bytes of decoded payload the reader accepts; the node count is bounded by this over
    // PayloadBytesPerNode.
    size_t MaxPayload;

    // Installs the coder pair of a coder kind (TsdCoderKind); "aesz" keeps a copy of the key text. Any other kind installs none and reports it.
    void InstallCoders(uint8_t coderKind, const std::string& keyText);

    // The whole container. The document is not changed, so the same document always gives the
    // same bytes. Throws ESaveError when the document cannot be stored as it stands.
    virtual std::string WriteDocument() const;
    // Replaces the document's symbols and nodes by the container's. Anything that would leave a
    // tree other than the one the data describes throws ELoadError with the report's text, and
    // the document keeps what it held.
    virtual void ReadDocument(std::string_view data);

private:
    void Report(TsdWarnStyle level, const std::string& text) const { Source.DebugOut(level, text); }

    const TNativeXml& Source;
    TNativeXml* Target;
};

namespace hv {

constexpr std::string_view BinarySignature = "$BXM";
constexpr uint32_t BinaryVersion = 2;
// The largest value a four-byte varint holds: the node stream's numbers and the plain size.
constexpr uint32_t MaxNodeCardinal = 0x0FFFFFFF;

// Sorts symbol IDs by use count, highest first (useCount is indexed by ID), with the container's
// quick sort; the order it leaves among equal counts decides which IDs the stored symbols get.
void RankByUse(std::vector<uint32_t>& ids, const std::vector<uint32_t>& useCount);

// The largest decoded payload a container may hold: 64 MB, or the number of megabytes in the
// environment variable HOLVASTRIN_PAYLOAD_LIMIT_MB when it is set to a positive number. A claimed
// size above it is refused before any memory is taken for it.
size_t PayloadLimit();
// The most nodes a payload of that limit may build: every node costs some tens of bytes in
// memory while its record may be two bytes, so the count is bounded on its own.
constexpr size_t PayloadBytesPerNode = 16;

bool HasBinarySignature(std::string_view data);
// The four bytes that name the coder of a container, or empty when the data is no container.
std::string BinaryCoderName(std::string_view data);
// The TsdCoderKind of a coder name; -1 for any other name.
int CoderKindByName(std::string_view name);

// The container of the document with its CoderKind and KeyText, or with those given.
std::string WriteBinaryData(const TNativeXml& document);
std::string WriteBinaryData(const TNativeXml& document, uint8_t coderKind, const std::string& keyText);
// Reads with the document's CoderKind and KeyText; throws ELoadError and leaves the document as
// it was on any failure.
void ReadBinaryData(TNativeXml& document, std::string_view data);

void ReadBinaryFile(TNativeXml& document, const std::string& path);           // throws ELoadError
// Built whole in memory, then written beside the target and renamed over it; throws ESaveError.
void WriteBinaryFile(const TNativeXml& document, const std::string& path);

}  // namespace hv
