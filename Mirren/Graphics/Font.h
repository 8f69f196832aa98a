// Fonts as the drawing code sees them: a description by value (face, size and how it is
// measured, quality, weight, style) and its realisation as a window-system font handle.
#pragma once

#include <cstdint>

namespace Platform
{
enum class DcHandle : std::uint64_t;
enum class GdiHandle : std::uint64_t;
}

namespace Mirren::Graphics
{

// Quality values of a description.
inline constexpr int kFontQualityDefault = 0;
inline constexpr int kFontQualityAntialiased = 1;
inline constexpr int kFontQualityClearType = 2;
inline constexpr int kFontQualityNonAntialiased = 3;

// Size modes: the size is the character height (without internal leading); any other value
// measures the cell height.
inline constexpr int kFontSizeCharacterHeight = 1;
inline constexpr int kFontSizeCellHeight = 0;

// Every setter compares first: an unchanged value does nothing, a change stores and notifies the
// description's listeners once.
class IFontDescription
{
public:
    // Null reads as empty.
    virtual void SetFace(const char* face) = 0;
    // Never null.
    [[nodiscard]] virtual const char* GetFace() const = 0;
    // Size in pixels (any display scale already applied) and its mode; one notification when
    // either differs.
    virtual void SetSize(int size, int sizeMode) = 0;
    [[nodiscard]] virtual int GetSize() const = 0;
    [[nodiscard]] virtual int GetSizeMode() const = 0;
    virtual void SetQuality(int quality) = 0;
    [[nodiscard]] virtual int GetQuality() const = 0;
    // 400 normal, 700 bold.
    virtual void SetWeight(int weight) = 0;
    [[nodiscard]] virtual int GetWeight() const = 0;
    virtual void SetItalic(bool isItalic) = 0;
    [[nodiscard]] virtual bool IsItalic() const = 0;
    virtual void SetUnderline(bool isUnderline) = 0;
    [[nodiscard]] virtual bool IsUnderline() const = 0;
    virtual void SetStrikeOut(bool isStrikeOut) = 0;
    [[nodiscard]] virtual bool IsStrikeOut() const = 0;
    virtual ~IFontDescription() {}
};

// A description realised as a font handle, made when first asked for after a change.
class IFont
{
public:
    [[nodiscard]] virtual const IFontDescription& GetDescription() const = 0;
    // Changes through it make the handle be made again.
    [[nodiscard]] virtual IFontDescription& GetDescription() = 0;
    // The character height of the handle's font in dc: the size in character-height mode, the
    // size less the internal leading otherwise.
    [[nodiscard]] virtual double GetCharacterHeight(Platform::DcHandle dc) const = 0;
    // A new font of the same kind with a copy of the description, owned by the caller.
    [[nodiscard]] virtual IFont* Clone() const = 0;
    // The null handle when none can be made.
    [[nodiscard]] virtual Platform::GdiHandle GetHandle() const = 0;
    [[nodiscard]] virtual Platform::GdiHandle GetHandle() = 0;
    virtual ~IFont() {}
};

} // namespace Mirren::Graphics
