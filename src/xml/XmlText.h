#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "NativeXml.h"

// Text XML for tests, fixtures and scenario authors; the program's own files are the container.
namespace hv {

// Parses text XML into a new document; throws ELoadError with the parser's message and offset.
std::unique_ptr<TNativeXml> ParseXmlText(std::string_view text);
std::unique_ptr<TNativeXml> LoadXmlFile(const std::string& path);

// Indented text XML; the same document always gives the same text.
std::string ToXmlText(const TNativeXml& document);
// Written beside the target and renamed over it, so a failure leaves the old file; throws
// ESaveError.
void SaveXmlFile(const TNativeXml& document, const std::string& path);

// Whole-file helpers shared by the tools.
// A file larger than maxBytes is refused before it is read.
std::string ReadWholeFile(const std::string& path, size_t maxBytes = SIZE_MAX);   // throws ELoadError
// Saves bytes under a name the way an editor should: a symbolic link is followed and its target
// replaced; a target that is not a regular file (a device, a pipe) is written in place; a
// regular file is replaced in one step by a complete, flushed file of the same mode, and only
// when the user could write it (a file without any write permission is never replaced, even by
// the superuser). A failed or killed save leaves the old file whole and no temporary file
// behind. Throws ESaveError with the system's message.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace hv
