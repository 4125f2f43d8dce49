#pragma once

#include <memory>
#include <string>

#include "xml/NativeXml.h"

// Opening and saving a scenario document, whatever its form on disk.
namespace hv {

// Reads a scenario file into a new document: the "$BXM" container when the file begins with its
// signature (decoded as "aesz" with the program's key text), text XML otherwise. A file of either
// form larger than the container's payload limit is refused unread. Throws ELoadError with what
// went wrong and where.
std::unique_ptr<TNativeXml> ReadScenarioFile(const std::string& path);

// Writes the "$BXM" container (coder "aesz", the program's key text) for a name ending in ".hvx"
// in any letter case, text XML otherwise. The file is written beside the target and renamed
// over it when complete, so a failure leaves the old file whole; throws ESaveError.
void WriteScenarioFile(const TNativeXml& document, const std::string& path);

}  // namespace hv
