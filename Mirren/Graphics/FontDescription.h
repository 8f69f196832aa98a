// A font described by value: face, size and how it is measured, quality, weight and style, with
// a notifier that tells its holders of every effective change.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Graphics/Font.h"

#include <cstdint>

namespace Mirren::Graphics
{

// Not synchronised: one thread at a time (the GUI thread).
class CFontDescription : public virtual IFontDescription
{
public:
    static constexpr int kDefaultQuality = kFontQualityAntialiased;
    static constexpr int kDefaultWeight = 400;

    CFontDescription() = default;
    // All fields; the copy's notifier starts without listeners.
    CFontDescription(const CFontDescription& other);
    explicit CFontDescription(const IFontDescription& other);
    CFontDescription& operator=(const CFontDescription&) = delete;

    void SetFace(const char* face) override;
    [[nodiscard]] const char* GetFace() const override { return face.c_str(); }
    void SetSize(int size, int sizeMode) override;
    [[nodiscard]] int GetSize() const override { return size; }
    [[nodiscard]] int GetSizeMode() const override { return sizeMode; }
    void SetQuality(int quality) override;
    [[nodiscard]] int GetQuality() const override { return quality; }
    void SetWeight(int weight) override;
    [[nodiscard]] int GetWeight() const override { return weight; }
    void SetItalic(bool isItalic) override;
    [[nodiscard]] bool IsItalic() const override { return italic; }
    void SetUnderline(bool isUnderline) override;
    [[nodiscard]] bool IsUnderline() const override { return underline; }
    void SetStrikeOut(bool isStrikeOut) override;
    [[nodiscard]] bool IsStrikeOut() const override { return strikeOut; }

    // Copies every field and notifies once, unless other is equal already.
    virtual void CopyFrom(const CFontDescription& other);
    virtual void CopyFrom(const IFontDescription& other);
    // Back to the defaults (one notification when anything changed).
    void Reset();

    // Faces compare byte for byte (case matters), then every other field.
    [[nodiscard]] bool Equals(const IFontDescription& other) const;
    [[nodiscard]] bool operator==(const CFontDescription& other) const { return Equals(other); }
    // 64-bit FNV-1a of the face's bytes only.
    [[nodiscard]] std::uint64_t Hash() const;

    // Notified once after every change that alters a field.
    Core::CEventProvider changed;

private:
    Core::CCharString face;
    int size = 0;
    int quality = kDefaultQuality;
    int weight = kDefaultWeight;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int sizeMode = kFontSizeCharacterHeight;
};

// For hash maps keyed by descriptions.
struct CFontDescriptionHash
{
    [[nodiscard]] std::size_t operator()(const CFontDescription& description) const
    {
        return static_cast<std::size_t>(description.Hash());
    }
};

} // namespace Mirren::Graphics
