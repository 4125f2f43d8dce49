#pragma once

#include <memory>
#include <string>

#include "xml/NativeXml.h"

// Opening and saving a scenario document, whatever its form on disk.
namespace hv {

// Reads a scenario file into a new document; throws ELoadError with what went wrong and where.
std::unique_ptr<TNativeXml> ReadScenarioFile(const std::string& path);

// Writes the document beside the target and renames it over the target when complete, so a
// failure leaves the old file whole; throws ESaveError.
void WriteScenarioFile(const TNativeXml& document, const std::string& path);

}  // namespace hv
