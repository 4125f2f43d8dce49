#pragma once

#include <string>

#include "core/DateTime.h"

namespace hv {

// A text made fit to stand as (part of) a file name in the current folder: path separators,
// control characters and the characters file systems refuse become "_", so that a scenario's name
// can neither lead the file elsewhere nor make the write fail. UTF-8 letters stay as they are.
std::string SafeFileNamePart(const std::string& text);

// "NAME mmdd hhmmss.png" (or ".bmp") for a screenshot of the game at `moment`, NAME made safe.
std::string ScreenshotFileName(const std::string& scenarioName, TDateTime moment, bool png);

}  // namespace hv
