// The font values of text drawers, ruler graphics and native controls. Not RT: skin build time
// and GUI thread only.
#include "Mirren/AppEngine/FontExposure.h"

#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/GUIWidgets/GUISysActionButton.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamDropDownList.h"
#include "Mirren/DataModel/GUIWidgets/Ruler.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/Graphics/Font.h"
#include "Mirren/Graphics/FontManager.h"
#include "Mirren/Graphics/TextDrawer.h"
#include "Mirren/GUI/Widgets/TextEditBoxBase.h"

namespace Mirren::AppEngine
{
namespace
{

// Reads size, style, weight and face out of a font's description and makes changed copies of
// fonts. The With functions work on a clone, so the font a target holds is never edited in place;
// FontWrapper reads the font, asks for a changed copy and hands it back through TFontTargetAccess.
// Sizes are divided by the scale on reading and multiplied by it on writing. The Describe
// functions fill in built-in names and ranges first and then read the element's attributes into
// the same info.
constexpr int kNormalWeight = 400;
constexpr int kBoldWeight = 700;
// Bounds the described range only; WithSize does not clamp to it.
constexpr double kMaxFontSize = 1638.0;

// A scaled GUI quantity: rounded half away from zero.
int RoundScaled(double value)
{
    // The cast drops the fraction towards zero, so the half is added with the sign of the value:
    // 10.5 gives 11 and -10.5 gives -11.
    return static_cast<int>(value >= 0.0 ? value + 0.5 : value - 0.5);
}

std::unique_ptr<Graphics::IFont> CopyOf(const Graphics::IFont* font)
{
    // Cloning the default font keeps the shared one unchanged when a target has no font yet.
    return std::unique_ptr<Graphics::IFont>(
        (font != nullptr ? *font : Graphics::GetDefaultFont()).Clone());
}

} // namespace

Graphics::IFont* TFontTargetAccess<Graphics::CTextDrawer>::Read(Graphics::CTextDrawer& target)
{
    return target.GetFont();
}

void TFontTargetAccess<Graphics::CTextDrawer>::Replace(Graphics::CTextDrawer& target,
                                                      const Graphics::IFont& font)
{
    target.SetFont(font);
}

Graphics::IFont* TFontTargetAccess<DataModel::GUIWidgets::CGUIRulerGraphics>::Read(
    DataModel::GUIWidgets::CGUIRulerGraphics& target)
{
    return target.GetFont();
}

void TFontTargetAccess<DataModel::GUIWidgets::CGUIRulerGraphics>::Replace(
    DataModel::GUIWidgets::CGUIRulerGraphics& target, const Graphics::IFont& font)
{
    target.SetFont(font);
}

template<typename Control>
Graphics::IFont* TNativeControlFontAccess<Control>::Read(Control& target)
{
    return target.GetFont();
}

template<typename Control>
void TNativeControlFontAccess<Control>::Replace(Control& target, const Graphics::IFont& font)
{
    target.SetFont(&font);
}

// The template's members are defined in this source file, so a control class links only if it is
// instantiated here; a new one also needs its TFontTargetAccess specialisation in the header.
template struct TNativeControlFontAccess<GUI::Widgets::CTextEditBoxBase>;
template struct TNativeControlFontAccess<DataModel::GUIWidgets::CGUISysActionButton>;
template struct TNativeControlFontAccess<DataModel::GUIWidgets::CGUISysParamDropDownList>;

namespace FontExposure
{

double ReadSize(const Graphics::IFont* font, double scale)
{
    if (font == nullptr)
        return 0.0;
    const int size = font->GetDescription().GetSize();
    // Dividing by 0 would give a value that has no valid conversion to int, so the stored size is
    // returned as it is.
    if (scale == 0.0)
        return size;
    // A stored 15 at scale 1.5 reads as 10, and WithSize turns 10 back into 15. Rounding can lose
    // detail: a stored 10 reads as 7, which is written back as 11.
    return RoundScaled(size / scale);
}

int ReadStyle(const Graphics::IFont* font)
{
    return font != nullptr && font->GetDescription().IsItalic() ? 1 : 0;
}

int ReadWeight(const Graphics::IFont* font)
{
    // Weights between the two constants count as normal: 600 reads as 0, and writing that 0
    // through WithWeight stores 400.
    return font != nullptr && font->GetDescription().GetWeight() >= kBoldWeight ? 1 : 0;
}

const char* ReadFace(const Graphics::IFont* font)
{
    if (font == nullptr)
        return "";
    const char* const face = font->GetDescription().GetFace();
    return face != nullptr ? face : "";
}

std::unique_ptr<Graphics::IFont> WithSize(const Graphics::IFont* font, double size, double scale)
{
    std::unique_ptr<Graphics::IFont> copy = CopyOf(font);
    Graphics::IFontDescription& description = copy->GetDescription();
    // The size mode is passed back unchanged because SetSize takes both together.
    description.SetSize(RoundScaled(size * scale), description.GetSizeMode());
    return copy;
}

std::unique_ptr<Graphics::IFont> WithStyle(const Graphics::IFont* font, int style)
{
    std::unique_ptr<Graphics::IFont> copy = CopyOf(font);
    copy->GetDescription().SetItalic(style != 0);
    return copy;
}

std::unique_ptr<Graphics::IFont> WithWeight(const Graphics::IFont* font, int weight)
{
    std::unique_ptr<Graphics::IFont> copy = CopyOf(font);
    copy->GetDescription().SetWeight(weight != 0 ? kBoldWeight : kNormalWeight);
    return copy;
}

std::unique_ptr<Graphics::IFont> WithFace(const Graphics::IFont* font, const char* face)
{
    std::unique_ptr<Graphics::IFont> copy = CopyOf(font);
    copy->GetDescription().SetFace(face != nullptr ? face : "");
    return copy;
}

const char* SuffixOf(EProperty property)
{
    switch (property)
    {
    case EProperty::Size:
        return "font_size";
    case EProperty::Style:
        return "font_style";
    case EProperty::Weight:
        return "font_weight";
    case EProperty::Face:
        // Face leaves the switch for the shared return below, so the function has a result on
        // every path.
        break;
    }
    return "font_face";
}

bool DescribeNumber(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes,
                    EProperty property, double defaultValue, DataModel::Objects::CParamInfo& info)
{
    if (property == EProperty::Size)
    {
        info.SetName("Font Size");
        info.SetType(DataModel::Objects::kParamTypeReal);
        info.SetMax(kMaxFontSize);
        info.SetValueToText(new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"),
                            true);
    }
    else
    {
        // Everything but Size and Style is described as a weight here, so Face must go to
        // DescribeFace instead, as RegisterProperty does.
        const bool isStyle = property == EProperty::Style;
        info.SetName(isStyle ? "Font Style" : "Font Weight");
        info.SetType(DataModel::Objects::kParamTypeInteger);
        info.SetMax(1.0);
        // The texts stand in value order from 0, matching the 0 and 1 that ReadStyle and
        // ReadWeight return.
        info.SetValueToText(new DataModel::Objects::CEnumToText(
                                isStyle ? "Normal;Italic" : "Normal;Bold", 0, false),
                            true);
    }
    info.SetMin(0.0);
    info.SetDefault(defaultValue);
    // This read comes last so that the built-in description is already in place for attributes the
    // element leaves out.
    return factory.ReadSubParamInfo(info, attributes, SuffixOf(property));
}

bool DescribeFace(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes,
                  const char* defaultText, DataModel::Objects::CStringInfo& info)
{
    info.SetName("Font Name");
    info.SetDefault(defaultText);
    return factory.ReadSubObjectInfo(info, attributes, SuffixOf(EProperty::Face));
}

} // namespace FontExposure
} // namespace Mirren::AppEngine
