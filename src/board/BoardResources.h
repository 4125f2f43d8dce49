#pragma once

#include <memory>

#include <QByteArray>
#include <QImage>
#include <QString>

#include "BoardBitmap.h"
#include "CellBanks.h"

// The program's own art, sounds and font, embedded by the build under their resource names:
// "PICTURES" (the panel bank's stream), "COUNTERDIGITS", "KEYSTAFF", "CLOCK", "SIGNALSPRITE0" to
// "SIGNALSPRITE20", "SOUND0" to "SOUND11" and "LCDFONT".
namespace hv {

// The family the LCD-style font registers under.
inline const char* const LcdFontFamily = "Liquid Crystal Display";

// ":/holvastrin/NAME".
QString ResourcePath(const QString& name);
// The resource's bytes; empty when there is none of that name.
QByteArray LoadResourceData(const QString& name);
// A bitmap resource as a 24-bit picture, not transparent; a null picture when there is none.
TBoardBitmap LoadResourceBitmap(const QString& name);
// A bitmap resource drawn with white as its fixed transparent colour (key staff, clock, signals).
TBoardBitmap LoadTransparentBitmap(const QString& name);

// The panel's bank of 93 states, read from its embedded stream: left and top aligned, not waved.
std::unique_ptr<TBitmapCellBank> LoadPultBank();

// Makes "LCDFONT" usable by this process under LcdFontFamily; the id to remove it again, or -1
// when the resource is missing or the font is refused. Installing twice gives the same id.
int InstallLcdFont();
void UninstallLcdFont();

}  // namespace hv
