// The building steps the element creators call: the element prologue (the text state an element
// inherits) and the steps that attach a new cell, windowless widget, windowed widget or window at
// the current place of the document and push the level its children go into. Parse thread only.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/AppEngine/DoubleToText.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinUI.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Containers/Iterator.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Graphics/FontManager.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/GUI/LightWidgetAdapter.h"
#include "Mirren/GUI/LightWidgetLayoutCell.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/GUI/Window.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "Mirren/GUI/WidgetLayoutCell.h"
#include "Mirren/Layout/GroupLayoutCell.h"

#include <cmath>
#include <memory>

namespace Mirren::AppEngine
{

namespace
{

constexpr int kBuildingStepsWindowTextColor = 0;
constexpr const char* kPixelScaleFactorVariable = "PIXEL_SCALE_FACTOR";

Core::CColor BuildingStepsColorFromRGB(uint32_t rgb)
{
    return Core::CColor(uint8_t(rgb & 0xff), uint8_t((rgb >> 8) & 0xff),
                        uint8_t((rgb >> 16) & 0xff));
}

uint32_t BuildingStepsRGBFromColor(const Core::CColor& color)
{
    return uint32_t(color.red) | (uint32_t(color.green) << 8) | (uint32_t(color.blue) << 16);
}

// The font's size times factor, rounded half away from zero, in its own size unit.
void ScaleBuildingStepsFont(Graphics::IFontDescription& description, double factor)
{
    const long size = std::lround(double(description.GetSize()) * factor);
    description.SetSize(int(size), description.GetSizeMode());
}

} // namespace

void CSkinUIElementsHandler::PushTextState(const Containers::IConstNamedAttributes& attributes,
                                           bool isWindow)
{
    scaling = 1.0;
    // An invalid formula is reported by the parser and leaves the scaling at 1.
    if (parser != nullptr && !parser->GetDoubleAttribute(attributes, "scaling", scaling))
        scaling = 1.0;
    const double pixelScale = GetPixelScaleFactor();
    if (parser != nullptr)
    {
        Core::CCharString text;
        DoubleToText(pixelScale, text);
        parser->SetVariable(kPixelScaleFactorVariable, text.c_str());
    }

    Graphics::CSharedFont font(GetCurrentFont());
    int32_t sizeMode = GetCurrentFontSizeMode();
    if (isWindow)
    {
        // The pixel scale holds the element's scaling already: the size is scaled once.
        font.Set(Graphics::GetDefaultFontDescription());
        ScaleBuildingStepsFont(font.GetDescription(), pixelScale);
    }
    else if (scaling != 1.0)
    {
        ScaleBuildingStepsFont(font.GetDescription(), scaling);
    }
    ApplyFontAttributes(font, sizeMode, attributes);

    const uint32_t inherited =
        isWindow ? BuildingStepsRGBFromColor(GUI::GetSystemColor(kBuildingStepsWindowTextColor))
                 : GetCurrentTextColor();
    const uint32_t color = BuildingStepsRGBFromColor(
        attributes.GetColorValue("text_color", BuildingStepsColorFromRGB(inherited)));
    const double escapement =
        attributes.GetDoubleValue("font_escapement", GetCurrentFontEscapement());
    PushText(font, sizeMode, escapement, color);
}

bool CSkinUIElementsHandler::AddCell(Layout::IGroupLayoutCell* cell,
                                     const Containers::IConstNamedAttributes& attributes)
{
    const bool hasGroup = GetCurrentGroupCell() != nullptr;
    Layout::ILayoutOptions* const options = PlaceCell(cell);
    return !hasGroup || ApplyLayoutOptions(options, attributes);
}

namespace
{

// Adds child to parent as an owned child right after anchor, or first when anchor is null (the
// first element of a level, or of an item or sub-skin built where nothing precedes it).
void AddLightChildAfter(GUI::ILightWidget& parent, GUI::ILightWidget* child,
                        GUI::ILightWidget* anchor)
{
    GUI::ILightWidget* first = nullptr;
    if (anchor == nullptr)
    {
        const std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> children(
            parent.GetChildren());
        if (children != nullptr)
        {
            children->First();
            if (!children->IsDone())
                first = children->GetCurrent();
        }
    }
    if (first == nullptr)
    {
        parent.AddChild(child, 1, anchor);
        return;
    }
    // The list only inserts after a child: the new one goes after the first, which then moves
    // after it.
    parent.AddChild(child, 1, first);
    const int owned = parent.RemoveChild(first);
    parent.AddChild(first, owned, child);
}

} // namespace

bool CSkinUIElementsHandler::AddLightWidget(GUI::ILightWidget* widget,
                                            const Containers::IConstNamedAttributes& attributes,
                                            bool isInteractive, bool isAutoSize,
                                            bool isInitialWidth, bool isInitialHeight,
                                            bool isSkinOwned)
{
    GUI::ILightWidget* const parent = GetCurrentLevel().lightParent;
    if (parent == nullptr || !baseState.isLightWidgets || attributes.IsTrue("system_widget"))
    {
        // A window of its own, which owns the widget when the skin would.
        auto* const adapter = new GUI::CLightWidgetAdapter(widget, isSkinOwned ? 1 : 0);
        if (skinUI != nullptr)
            skinUI->AddOwnedWidget(adapter);
        const bool isApplied = ApplyWidgetAttributes(*adapter, attributes, true);
        const bool isAdded = AddWidgetWithContent(adapter, widget, attributes, isAutoSize,
                                                  isInitialWidth, isInitialHeight, true, true);
        return isApplied && isAdded;
    }

    const bool isApplied = ApplyLightWidgetAttributes(*widget, attributes, isInteractive);
    const GUI::CLightWidgetLayoutCell* const cell =
        CreateLightWidgetCell(widget, attributes, isAutoSize, isInitialWidth, isInitialHeight);
    const CSkinWidgetLevel& level = GetCurrentLevel();
    AddLightChildAfter(*parent, widget, GetCurrentAnchors().lastLightWidget);
    if (isSkinOwned && skinUI != nullptr)
        skinUI->AddOwnedLightWidget(widget);
    CSkinZOrderAnchors anchors = GetCurrentAnchors();
    anchors.lastLightWidget = nullptr;
    PushWidgetLevel({level.window, level.widget, widget, level.tooltip}, anchors);
    return isApplied && cell != nullptr;
}

bool CSkinUIElementsHandler::AddWidgetWithContent(
    GUI::IWidget* widget, GUI::ILightWidget* content,
    const Containers::IConstNamedAttributes& attributes, bool isAutoSize, bool isInitialWidth,
    bool isInitialHeight, bool isQueued, bool isResizable)
{
    GUI::CWidgetLayoutCell* const cell =
        CreateWidgetCell(widget, attributes, isAutoSize, isInitialWidth, isInitialHeight);
    if (cell != nullptr)
        cell->SetBuilderContext(GetCurrentLevel().lightParent);
    // The element may have made the cell resizable already.
    if (cell != nullptr && isResizable)
        cell->SetResizable(true);
    if (isQueued && !widget->IsCreated())
        QueueOpenWidget(widget);
    CSkinZOrderAnchors anchors = GetCurrentAnchors();
    anchors.lastWidget = nullptr;
    anchors.lastLightWidget = nullptr;
    PushWidgetLevel({GetCurrentLevel().window, widget, content, nullptr}, anchors);
    return cell != nullptr;
}

bool CSkinUIElementsHandler::AddWidget(GUI::IWidget* widget,
                                       const Containers::IConstNamedAttributes& attributes,
                                       bool isAutoSize, bool isInitialWidth, bool isInitialHeight,
                                       bool isQueued, bool isResizable)
{
    // A widget the skin opens is the skin's.
    if (isQueued && !widget->IsCreated() && skinUI != nullptr)
        skinUI->AddOwnedWidget(widget);
    return AddWidgetWithContent(widget, nullptr, attributes, isAutoSize, isInitialWidth,
                                isInitialHeight, isQueued, isResizable);
}

bool CSkinUIElementsHandler::OpenWindow(GUI::IWindow* window,
                                        const Containers::IConstNamedAttributes& attributes)
{
    // The window's own open list becomes current here, so that its opening is the first entry
    // of that list; a failed attribute does not fail the element.
    (void)ApplyWindowAttributes(*window, attributes);
    (void)AddCell(nullptr, attributes);
    if (!window->IsCreated())
    {
        QueueOpenWindow(window);
        if (skinUI != nullptr)
            skinUI->AddOwnedSystemObject(window);
    }
    PushWidgetLevel({window, nullptr, nullptr, nullptr}, {});
    return true;
}

} // namespace Mirren::AppEngine
