// The font of a text-showing skin element as four model values reached by id: its size in skin
// units, its style (upright or italic), its weight (normal or bold) and its face name.
#pragma once

#include "Mirren/AppEngine/ExposedValueIds.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinUIConstruction.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/ValueWrapperForms.h"

#include <memory>

namespace Mirren::Graphics
{
class CTextDrawer;
class IFont;
} // namespace Mirren::Graphics

namespace Mirren::GUI::Widgets
{
class CTextEditBoxBase;
} // namespace Mirren::GUI::Widgets

namespace Mirren::DataModel::GUIWidgets
{
class CGUIRulerGraphics;
class CGUISysActionButton;
class CGUISysParamDropDownList;
} // namespace Mirren::DataModel::GUIWidgets

namespace Mirren::AppEngine
{

// How the font of a target class is read and replaced, one specialisation per class:
//   static Graphics::IFont* Read(T& target);   the target's current font (null: none)
//   static void Replace(T& target, const Graphics::IFont& font);   the target keeps a copy
template<typename T>
struct TFontTargetAccess;

template<>
struct TFontTargetAccess<Graphics::CTextDrawer>
{
    static Graphics::IFont* Read(Graphics::CTextDrawer& target);
    // The drawer redraws its area and lays its text out again.
    static void Replace(Graphics::CTextDrawer& target, const Graphics::IFont& font);
};

template<>
struct TFontTargetAccess<DataModel::GUIWidgets::CGUIRulerGraphics>
{
    static Graphics::IFont* Read(DataModel::GUIWidgets::CGUIRulerGraphics& target);
    // The label drawer takes the font and the whole ruler redraws.
    static void Replace(DataModel::GUIWidgets::CGUIRulerGraphics& target,
                        const Graphics::IFont& font);
};

// The native controls answer the font they were given, in skin units times the element's scale;
// the control enlarges its own copy by its window's scale factor. Defined for the three classes
// below.
template<typename Control>
struct TNativeControlFontAccess
{
    static Graphics::IFont* Read(Control& target);
    static void Replace(Control& target, const Graphics::IFont& font);
};

template<>
struct TFontTargetAccess<GUI::Widgets::CTextEditBoxBase>
    : TNativeControlFontAccess<GUI::Widgets::CTextEditBoxBase>
{
};

template<>
struct TFontTargetAccess<DataModel::GUIWidgets::CGUISysActionButton>
    : TNativeControlFontAccess<DataModel::GUIWidgets::CGUISysActionButton>
{
};

template<>
struct TFontTargetAccess<DataModel::GUIWidgets::CGUISysParamDropDownList>
    : TNativeControlFontAccess<DataModel::GUIWidgets::CGUISysParamDropDownList>
{
};

namespace FontExposure
{

// The stored size h of font in skin units: h / scale rounded half away from zero, h itself for
// a scale of 0; 0 without a font.
[[nodiscard]] double ReadSize(const Graphics::IFont* font, double scale);
// 1 for an italic font, else 0 (also without a font).
[[nodiscard]] int ReadStyle(const Graphics::IFont* font);
// 1 for a weight of 700 or more, else 0 (also without a font).
[[nodiscard]] int ReadWeight(const Graphics::IFont* font);
// The face name; empty without a font.
[[nodiscard]] const char* ReadFace(const Graphics::IFont* font);

// A copy of font (of the default GUI font when null) with one value changed, every other value
// of its description kept: the size x times scale rounded half away from zero in the font's own
// size mode; italic for a non-zero style; weight 700 for a non-zero weight, else 400; the face
// (null: an empty name).
[[nodiscard]] std::unique_ptr<Graphics::IFont> WithSize(const Graphics::IFont* font, double size,
                                                        double scale);
[[nodiscard]] std::unique_ptr<Graphics::IFont> WithStyle(const Graphics::IFont* font, int style);
[[nodiscard]] std::unique_ptr<Graphics::IFont> WithWeight(const Graphics::IFont* font,
                                                          int weight);
[[nodiscard]] std::unique_ptr<Graphics::IFont> WithFace(const Graphics::IFont* font,
                                                        const char* face);

// The four properties in the order they are exposed.
enum class EProperty
{
    Size,
    Style,
    Weight,
    Face,
};

// The suffix of the property's id and the prefix of its description attributes ("font_size",
// "font_style", "font_weight", "font_face").
[[nodiscard]] const char* SuffixOf(EProperty property);

// The description of a number property: "Font Size" (real, 0 to 1638, shown without decimals),
// "Font Style" ("Normal;Italic") or "Font Weight" ("Normal;Bold"), both integer from 0 to 1,
// with defaultValue, then the element's "<suffix>.name" ... "<suffix>.default". The result of
// the attribute read.
bool DescribeNumber(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes,
                    EProperty property, double defaultValue, DataModel::Objects::CParamInfo& info);
// The description of the face: "Font Name" with defaultText, then "font_face.name" ... The
// result of the attribute read.
bool DescribeFace(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes,
                  const char* defaultText, DataModel::Objects::CStringInfo& info);

} // namespace FontExposure

// The font of one target as plain getters and setters in skin units. Every setter replaces the
// target's font by a changed copy, also when nothing changes. Holds the target by plain pointer:
// the target must outlive the values made over it. GUI thread only.
template<typename T>
class FontWrapper final
{
public:
    FontWrapper(T* target, double scale) noexcept : target(target), scale(scale) {}
    FontWrapper(const FontWrapper&) = delete;
    FontWrapper& operator=(const FontWrapper&) = delete;

    [[nodiscard]] double GetFontSize() const { return FontExposure::ReadSize(Font(), scale); }
    void SetFontSize(double size) { Replace(FontExposure::WithSize(Font(), size, scale)); }
    [[nodiscard]] int GetFontStyle() const { return FontExposure::ReadStyle(Font()); }
    void SetFontStyle(int style) { Replace(FontExposure::WithStyle(Font(), style)); }
    [[nodiscard]] int GetFontWeight() const { return FontExposure::ReadWeight(Font()); }
    void SetFontWeight(int weight) { Replace(FontExposure::WithWeight(Font(), weight)); }
    // Valid until the target's font is next replaced (for a native control: next read).
    [[nodiscard]] const char* GetFontFace() const { return FontExposure::ReadFace(Font()); }
    void SetFontFace(const char* face) { Replace(FontExposure::WithFace(Font(), face)); }

private:
    [[nodiscard]] Graphics::IFont* Font() const { return TFontTargetAccess<T>::Read(*target); }
    void Replace(const std::unique_ptr<Graphics::IFont>& font)
    {
        TFontTargetAccess<T>::Replace(*target, *font);
    }

    T* const target;
    const double scale;
};

namespace FontExposure
{

// Registers one property under propertyId over fontWrapper with the factory's model. The result
// of the attribute read and the registration.
template<typename T>
bool RegisterProperty(CSkinModelFactory& factory,
                      const Containers::IConstNamedAttributes& attributes,
                      const Core::CCharString& propertyId, EProperty property,
                      FontWrapper<T>& fontWrapper)
{
    using Wrapper = FontWrapper<T>;
    ISkinModel& model = *factory.GetModel();
    if (property == EProperty::Face)
    {
        DataModel::Objects::CStringInfo info;
        const bool isRead = DescribeFace(factory, attributes, fontWrapper.GetFontFace(), info);
        auto* const wrapper =
            DataModel::CreateCaptureValueWrapper<DataModel::TStringValueWrapper<Wrapper>>(
                &fontWrapper, info, &Wrapper::GetFontFace, &Wrapper::SetFontFace, nullptr,
                nullptr);
        return model.AddString(propertyId.c_str(), wrapper, factory.GetRequiredIds(), true) &&
               isRead;
    }
    DataModel::Objects::CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0);
    ISkinModel::Param* wrapper = nullptr;
    bool isRead = true;
    if (property == EProperty::Size)
    {
        isRead = DescribeNumber(factory, attributes, property, fontWrapper.GetFontSize(), info);
        wrapper =
            DataModel::CreateCaptureValueWrapper<DataModel::TParamValueWrapper<Wrapper, double>>(
                &fontWrapper, info, &Wrapper::GetFontSize, &Wrapper::SetFontSize, nullptr,
                nullptr);
    }
    else
    {
        const bool isStyle = property == EProperty::Style;
        isRead = DescribeNumber(factory, attributes, property,
                                isStyle ? fontWrapper.GetFontStyle() : fontWrapper.GetFontWeight(),
                                info);
        wrapper = DataModel::CreateCaptureValueWrapper<DataModel::TParamValueWrapper<Wrapper, int>>(
            &fontWrapper, info, isStyle ? &Wrapper::GetFontStyle : &Wrapper::GetFontWeight,
            isStyle ? &Wrapper::SetFontStyle : &Wrapper::SetFontWeight, nullptr, nullptr);
    }
    return model.AddParam(propertyId.c_str(), wrapper, factory.GetRequiredIds(), true) && isRead;
}

} // namespace FontExposure

// Registers "<id>.font_size", ".font_style", ".font_weight" and ".font_face", those the skin
// refers to, over the font of target, with the factory's model, which owns them and the one
// FontWrapper they share (made only when one of them is). scale is the element's UI scale
// factor, which the stored size is divided by. Nothing for a null or empty id. True when every
// attribute read and registration succeeded; a failure does not stop the later properties.
// A RULER exposes its font once, through its ruler graphics. GUI thread only.
template<typename T>
bool ExposeFont(CSkinModelFactory& factory, double scale, const char* id,
                const Containers::IConstNamedAttributes& attributes, T& target)
{
    using FontExposure::EProperty;
    if (id == nullptr || *id == 0)
        return true;
    FontWrapper<T>* fontWrapper = nullptr;
    bool result = true;
    for (const EProperty property :
         {EProperty::Size, EProperty::Style, EProperty::Weight, EProperty::Face})
    {
        Core::CCharString propertyId(id);
        propertyId.Append(".");
        propertyId.Append(FontExposure::SuffixOf(property));
        if (!IsExposedValueReferred(factory, propertyId))
            continue;
        if (fontWrapper == nullptr)
        {
            fontWrapper = new FontWrapper<T>(&target, scale);
            (void)AdoptWithAdapter(*factory.GetModel(), fontWrapper);
        }
        result = FontExposure::RegisterProperty(factory, attributes, propertyId, property,
                                                *fontWrapper) &&
                 result;
    }
    return result;
}

} // namespace Mirren::AppEngine
