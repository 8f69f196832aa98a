// A font described by value.
#include "Mirren/Graphics/FontDescription.h"

#include "Mirren/Core/StringFunctions.h"

#include <cstring>

namespace Mirren::Graphics
{
namespace
{

// 64-bit FNV-1a.
constexpr std::uint64_t kFnvOffsetBasis = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// Stores value into field; true when it changed.
template<class T>
bool Store(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

CFontDescription::CFontDescription(const CFontDescription& other)
    : face(other.face.c_str()), size(other.size), quality(other.quality), weight(other.weight),
      italic(other.italic), underline(other.underline), strikeOut(other.strikeOut),
      sizeMode(other.sizeMode)
{
}

// The fields start at their defaults and CopyFrom replaces them; its notification reaches nobody,
// as no listener can be registered yet.
CFontDescription::CFontDescription(const IFontDescription& other)
{
    CopyFrom(other);
}

void CFontDescription::SetFace(const char* newFace)
{
    const char* const text = newFace != nullptr ? newFace : "";
    // Comparing first also covers a pointer to this object's own face: the call returns before the
    // string is replaced.
    if (Core::StringEquals(face.c_str(), text))
        return;
    face = Core::CCharString(text);
    changed.Notify();
}

void CFontDescription::SetSize(int newSize, int newSizeMode)
{
    // Both values must be stored before the one notification. Store(sizeMode) stands first in the
    // condition because || would skip it after a changed size, leaving the old mode in place.
    const bool isSizeChanged = Store(size, newSize);
    if (Store(sizeMode, newSizeMode) || isSizeChanged)
        changed.Notify();
}

// The number is not checked against the named qualities; SystemQualityOf turns an unknown one into
// the default when the font is made.
void CFontDescription::SetQuality(int newQuality)
{
    if (Store(quality, newQuality))
        changed.Notify();
}

void CFontDescription::SetWeight(int newWeight)
{
    if (Store(weight, newWeight))
        changed.Notify();
}

void CFontDescription::SetItalic(bool isItalic)
{
    if (Store(italic, isItalic))
        changed.Notify();
}

void CFontDescription::SetUnderline(bool isUnderline)
{
    if (Store(underline, isUnderline))
        changed.Notify();
}

void CFontDescription::SetStrikeOut(bool isStrikeOut)
{
    if (Store(strikeOut, isStrikeOut))
        changed.Notify();
}

void CFontDescription::CopyFrom(const CFontDescription& other)
{
    // The cast selects the interface overload; without it this function would call itself
    // endlessly.
    CopyFrom(static_cast<const IFontDescription&>(other));
}

void CFontDescription::CopyFrom(const IFontDescription& other)
{
    // Besides saving a notification, this ends a copy from itself before the face is rebuilt.
    if (Equals(other))
        return;
    // The fields are written directly, not through the setters, so listeners hear once and find
    // every field already new.
    face = Core::CCharString(other.GetFace());
    size = other.GetSize();
    sizeMode = other.GetSizeMode();
    quality = other.GetQuality();
    weight = other.GetWeight();
    italic = other.IsItalic();
    underline = other.IsUnderline();
    strikeOut = other.IsStrikeOut();
    changed.Notify();
}

void CFontDescription::Reset()
{
    CopyFrom(CFontDescription());
}

// The font manager's map tells its keys apart with this, so a field left out would let different
// descriptions share one font.
bool CFontDescription::Equals(const IFontDescription& other) const
{
    return Core::StringEquals(face.c_str(), other.GetFace()) && size == other.GetSize() &&
        sizeMode == other.GetSizeMode() && weight == other.GetWeight() &&
        quality == other.GetQuality() && strikeOut == other.IsStrikeOut() &&
        underline == other.IsUnderline() && italic == other.IsItalic();
}

// Equal descriptions have equal faces, so hashing the face alone agrees with Equals. One face in
// sizes 12 and 14 gives the same hash, and Equals separates the two.
std::uint64_t CFontDescription::Hash() const
{
    std::uint64_t hash = kFnvOffsetBasis;
    const char* const text = face.c_str();
    const std::size_t length = std::strlen(text);
    for (std::size_t i = 0; i < length; ++i)
    {
        // The cast keeps a byte above 0x7F from being sign-extended into the upper bits where char
        // is signed.
        hash ^= static_cast<unsigned char>(text[i]);
        hash *= kFnvPrime;
    }
    return hash;
}

} // namespace Mirren::Graphics
