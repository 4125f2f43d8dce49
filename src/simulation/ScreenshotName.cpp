/*
 * Joins the cleaned scenario name, the decoded moment and the extension into a screenshot's file
 * name.
 */
#include "ScreenshotName.h"

#include <cstdio>
#include <string_view>

namespace hv {

std::string SafeFileNamePart(const std::string& text)
{
    static constexpr std::string_view Refused = "/\\:*?\"<>|";
    std::string safe;
    safe.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
        // characters.
        const auto byte = static_cast<unsigned char>(c);
        safe += byte < 0x20 || byte == 0x7F || Refused.find(c) != std::string_view::npos ? '_' : c;
    }
    return safe;
}

std::string ScreenshotFileName(const std::string& scenarioName, TDateTime moment, bool png)
{
    const TDecodedDateTime d = DecodeDateTime(moment);
    char time[32];
    // 7 March, 14:05:09 gives "0307 140509".
    std::snprintf(time, sizeof time, "%02d%02d %02d%02d%02d", d.Month, d.Day, d.Hour, d.Minute, d.Second);
    return SafeFileNamePart(scenarioName) + " " + time + (png ? ".png" : ".bmp");
}

}  // namespace hv
