// Font descriptions to window-system fonts and back.
#include "Mirren/Graphics/FontConversion.h"

#include "Mirren/Graphics/Font.h"
#include "Platform/DeviceContext.h"
#include "Platform/Font.h"
#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"
#include "Platform/GdiTypes.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace Mirren::Graphics
{
namespace
{

// A quality with no case here maps to the system's default, so a number the description stored
// unchecked does not reach the font structure.
std::uint8_t SystemQualityOf(int quality)
{
    switch (quality)
    {
    case kFontQualityAntialiased:
        return Platform::FontQuality::Antialiased;
    case kFontQualityClearType:
        return Platform::FontQuality::ClearType;
    case kFontQualityNonAntialiased:
        return Platform::FontQuality::NonAntialiased;
    default:
        return Platform::FontQuality::Default;
    }
}

// The system's other qualities all read back as kFontQualityDefault, so a font read into a
// description and made again can lose a quality without a name here.
int QualityOfSystem(std::uint8_t quality)
{
    switch (quality)
    {
    case Platform::FontQuality::Antialiased:
        return kFontQualityAntialiased;
    case Platform::FontQuality::ClearType:
        return kFontQualityClearType;
    case Platform::FontQuality::NonAntialiased:
        return kFontQualityNonAntialiased;
    default:
        return kFontQualityDefault;
    }
}

// The bytes of face that the system's face field takes with its terminating zero, cut before
// the character that would not fit whole: a broken character would reach font matching.
std::size_t FaceBytesThatFit(const char* face)
{
    constexpr auto kFieldBytes = static_cast<std::size_t>(Platform::kFaceNameBytes);
    std::size_t length = std::strlen(face);
    if (length < kFieldBytes)
        return length;
    // With a 32-byte field, length starts at 31 and face[31] is the first byte left out. If that
    // is a UTF-8 continuation byte, the cut moves back to the character's lead byte, which is left
    // out too: a two-byte character at bytes 30 and 31 gives length 30.
    length = kFieldBytes - 1;
    while (length > 0 && (static_cast<unsigned char>(face[length]) & 0xC0u) == 0x80u)
        --length;
    return length;
}

// Anything but a completely filled structure counts as failure, so callers do not go on with
// partly read fields.
bool ReadLogFont(Platform::GdiHandle font, Platform::CLogFont& logFont)
{
    return font != Platform::kNoGdiObject &&
        Platform::GetObject(font, sizeof(logFont), &logFont) == sizeof(logFont);
}

} // namespace

Platform::GdiHandle CreateFontFromDescription(const IFontDescription& description)
{
    Platform::CLogFont logFont;
    // The sign carries the size mode: negative asks for a character height, positive for a cell
    // height. Size 12 becomes -12 in character-height mode and 12 otherwise; GetFontDescription
    // reads the sign back the same way.
    logFont.height = description.GetSizeMode() == kFontSizeCharacterHeight
        ? -description.GetSize()
        : description.GetSize();
    logFont.weight = description.GetWeight();
    logFont.italic = description.IsItalic() ? 1 : 0;
    logFont.underline = description.IsUnderline() ? 1 : 0;
    logFont.strikeOut = description.IsStrikeOut() ? 1 : 0;
    logFont.quality = SystemQualityOf(description.GetQuality());
    // The field is zero-filled: the cut face keeps its terminating zero.
    const char* const face = description.GetFace();
    std::memcpy(logFont.faceName, face, FaceBytesThatFit(face));
    return Platform::CreateFontIndirect(logFont);
}

// Each setter notifies by itself, so a listener can be called up to seven times and see a partly
// filled description in between.
bool GetFontDescription(Platform::GdiHandle font, IFontDescription& description)
{
    Platform::CLogFont logFont;
    if (!ReadLogFont(font, logFont))
        return false;
    // SetFace reads up to a zero, so the field is terminated even if the name fills it.
    logFont.faceName[Platform::kFaceNameBytes - 1] = '\0';
    description.SetFace(logFont.faceName);
    // A height of -16 gives size 16 as a character height, 16 gives size 16 as a cell height; 0
    // counts as a character height.
    description.SetSize(std::abs(logFont.height),
                        logFont.height <= 0 ? kFontSizeCharacterHeight : kFontSizeCellHeight);
    description.SetQuality(QualityOfSystem(logFont.quality));
    description.SetWeight(logFont.weight);
    description.SetItalic(logFont.italic == 1);
    description.SetUnderline(logFont.underline == 1);
    description.SetStrikeOut(logFont.strikeOut == 1);
    return true;
}

double GetFontPixelSize(Platform::GdiHandle font, Platform::DcHandle dc)
{
    Platform::CLogFont logFont;
    if (!ReadLogFont(font, logFont))
        return 0.0;
    // A negative height already is the character height, so -16 returns 16 without a device
    // context.
    if (logFont.height <= 0)
        return -logFont.height;
    // A cell height needs the font's metrics: height 20 with an internal leading of 4 gives 16. If
    // the context or the metrics cannot be had, the cell height itself is returned.
    const Platform::DcHandle memoryDc = Platform::CreateCompatibleDC(dc);
    if (memoryDc == Platform::kNoDc)
        return logFont.height;
    const Platform::GdiHandle previous = Platform::SelectObject(memoryDc, font);
    Platform::CTextMetrics metrics;
    const bool hasMetrics = Platform::GetTextMetrics(memoryDc, metrics);
    // The font must be out of the context before this returns, since GDI does not delete a font
    // that is still selected.
    Platform::SelectObject(memoryDc, previous);
    Platform::DeleteDC(memoryDc);
    return hasMetrics ? logFont.height - metrics.internalLeading : logFont.height;
}

} // namespace Mirren::Graphics
