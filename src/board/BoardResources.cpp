/*
 * Reads the program's embedded resources and turns their bytes into pictures, a filled cell bank
 * or a registered font. The loaders build on one another, from path to bytes to bitmap. The
 * installed font's id is state for the whole process, kept without locking.
 */
#include "BoardResources.h"

#include <QFile>
#include <QFontDatabase>

namespace {
// Qt also answers -1 for a refused font, so a failed install leaves this unset and the next call
// tries again.
int InstalledFontId = -1;
}

namespace hv {

QString ResourcePath(const QString& name)
{
    return QStringLiteral(":/holvastrin/") + name;
}

QByteArray LoadResourceData(const QString& name)
{
    QFile f(ResourcePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

TBoardBitmap LoadResourceBitmap(const QString& name)
{
    const QByteArray data = LoadResourceData(name);
    if (data.isEmpty())
        return {};
    size_t used = 0;
    return TBoardBitmap::FromBmp(reinterpret_cast<const uint8_t*>(data.constData()),
                                 static_cast<size_t>(data.size()), used);
}

TBoardBitmap LoadTransparentBitmap(const QString& name)
{
    TBoardBitmap b = LoadResourceBitmap(name);
    b.SetTransparentColor(0xFFFFFF);
    b.SetTransparent(true);
    return b;
}

std::unique_ptr<TBitmapCellBank> LoadPultBank()
{
    auto bank = std::make_unique<TBitmapCellBank>();
    const QByteArray data = LoadResourceData(QStringLiteral("PICTURES"));
    // A missing resource arrives as zero bytes, so ReadPictures raises EBankStreamError at its
    // first integer and no bank is returned.
    bank->ReadPictures(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size()));
    return bank;
}

int InstallLcdFont()
{
    if (InstalledFontId >= 0)
        return InstalledFontId;
    const QByteArray data = LoadResourceData(QStringLiteral("LCDFONT"));
    if (data.isEmpty())
        return -1;
    InstalledFontId = QFontDatabase::addApplicationFontFromData(data);
    return InstalledFontId;
}

void UninstallLcdFont()
{
    if (InstalledFontId >= 0)
        QFontDatabase::removeApplicationFont(InstalledFontId);
    InstalledFontId = -1;
}

}  // namespace hv
