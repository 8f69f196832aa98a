// The widgets of a loaded skin found by the model object their control is bound to.
#include "tools/mixer-peer/BoundWidgets.h"

#include "Mirren/AppEngine/GUISkinWidget.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Containers/Iterator.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamButton.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamDropDownList.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamKnob.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamToggleSwitch.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamButton.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamDropDownList.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamKnob.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamLinearSlider.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamToggleSwitch.h"
#include "Mirren/DataModel/GUIWidgets/GUIParamTextControl.h"
#include "Mirren/DataModel/GUIWidgets/GUIStringEditableViewer.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamCheckBox.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamDropDownList.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamTextEditBox.h"
#include "Mirren/DataModel/GUIWidgets/GUISysStringEditBox.h"
#include "Mirren/DataModel/GUIWidgets/SkinLinearParamSlider.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/GUI/LightWidgetAdapter.h"
#include "Mirren/GUI/WindowProperties.h"
#include "Platform/Styles.h"
#include "Platform/WindowTree.h"

#include <memory>

namespace Corvex::MixerPeer
{
namespace
{
namespace Widgets = Mirren::DataModel::GUIWidgets;
using Mirren::GUI::ILightWidget;
using Mirren::GUI::IWidgetBase;
using Param = Mirren::AppEngine::ISkinModel::Param;
using String = Mirren::AppEngine::ISkinModel::String;

// The parameter of a widget whose control is its binding (GetBinding), or its parameter control
// (GetParamControl); null for a widget of another kind.
template<typename TWidget>
Param* GetBindingParam(IWidgetBase& widget)
{
    // The cast doubles as the test of the kind: it gives null for any other widget class, which
    // lets IsBound try every entry of the table on a widget without knowing its type.
    auto* const found = dynamic_cast<TWidget*>(&widget);
    return found != nullptr ? found->GetBinding().GetParam() : nullptr;
}

template<typename TWidget>
Param* GetControlParam(IWidgetBase& widget)
{
    auto* const found = dynamic_cast<TWidget*>(&widget);
    return found != nullptr ? found->GetParamControl().GetParam() : nullptr;
}

// The string counterpart of the two probes above. It answers with the writable string of the
// control, which IsBound compares by address with the object looked up in the model.
template<typename TWidget>
String* GetControlString(IWidgetBase& widget)
{
    auto* const found = dynamic_cast<TWidget*>(&widget);
    return found != nullptr ? found->GetStringControl().GetWritableString() : nullptr;
}

// The widgets a user changes a parameter or a string with, by the way each holds its control.
constexpr Param* (*kParamWidgets[])(IWidgetBase&) = {
    &GetBindingParam<Widgets::CGUIImageParamButton>,
    &GetBindingParam<Widgets::CGUIInvisibleParamButton>,
    &GetBindingParam<Widgets::CGUIImageParamToggleSwitch>,
    &GetBindingParam<Widgets::CGUIInvisibleParamToggleSwitch>,
    &GetBindingParam<Widgets::CGUIImageParamKnob>,
    &GetBindingParam<Widgets::CGUIInvisibleParamKnob>,
    &GetBindingParam<Widgets::CGUIInvisibleParamLinearSlider>,
    &GetBindingParam<Widgets::CSkinLinearParamSlider>,
    &GetBindingParam<Widgets::CGUIParamTextControl>,
    &GetControlParam<Widgets::CGUIImageParamDropDownList>,
    &GetControlParam<Widgets::CGUIInvisibleParamDropDownList>,
    &GetControlParam<Widgets::CGUISysParamCheckBox>,
    &GetControlParam<Widgets::CGUISysParamDropDownList>,
    &GetControlParam<Widgets::CGUISysParamTextEditBox>,
};
// A widget kind that edits a string is found only if it is listed here, just as a parameter's must
// be in kParamWidgets. A new kind needs an entry whose probe matches the way it holds its control.
constexpr String* (*kStringWidgets[])(IWidgetBase&) = {
    &GetControlString<Widgets::CGUIStringEditableViewer>,
    &GetControlString<Widgets::CGUISysStringEditBox>,
};

// The walk of one skin's widgets for those bound to one object (a parameter or a string).
class CBindingSearch
{
public:
    // Either pointer may be null, which switches off that half of IsBound. The objects are
    // borrowed from the skin model and must outlive the search.
    CBindingSearch(const Param* param, const String* string) : param(param), string(string) {}

    // Visits the window's own widget, then the light widgets inside it, then each child window in
    // the same way. A window without a widget is not reported, but its children are still
    // searched.
    void SearchWindow(Platform::WindowHandle window)
    {
        if (IWidgetBase* const widget = Mirren::GUI::GetWidgetFromHandle(window))
        {
            CBoundWidget place;
            // Hidden widgets are recorded as well, with the flag cleared, so that a caller can
            // tell a hidden control from one that does not exist.
            place.isShown = widget->IsShown();
            if (IsBound(*widget) && Platform::GetWindowRect(window, place.rectangle))
                found.push_back(place);
            // Light widgets have no window of their own for the loop below to meet, so they are
            // reached through the adapter that hosts them. The search starts below the root, since
            // SearchLight tests the children of the widget it is given.
            if (auto* const adapter = dynamic_cast<Mirren::GUI::CLightWidgetAdapter*>(widget);
                adapter != nullptr && adapter->GetRootLightWidget() != nullptr)
                SearchLight(*adapter->GetRootLightWidget());
        }
        for (Platform::WindowHandle child = Platform::GetWindow(window, Platform::Gw::Child);
             child != Platform::kNoWindow;
             child = Platform::GetWindow(child, Platform::Gw::HwndNext))
            SearchWindow(child);
    }

    // Moves the list out, so it is called once, after the walk has ended.
    [[nodiscard]] std::vector<CBoundWidget> TakeFound() { return std::move(found); }

private:
    void SearchLight(ILightWidget& parent)
    {
        // The iterator is owned here and released when this level is done. Each level of the
        // recursion has its own, so the walk of a child does not disturb the position among its
        // siblings.
        const std::unique_ptr<Mirren::Containers::IIterator<ILightWidget>> children(
            parent.GetChildren());
        for (children->First(); !children->IsDone(); children->Next())
        {
            ILightWidget& child = *children->GetCurrent();
            if (IsBound(child))
                found.push_back(PlaceOf(child));
            // The descent goes on below a bound widget too, so a match nested in another match is
            // also listed, after its parent.
            SearchLight(child);
        }
    }

    // Objects are compared by address, so another object with an equal value does not match. The
    // null checks are essential: a probe returns null for every widget of another kind, and a null
    // param or string compared with that would make nearly every widget count as bound.
    [[nodiscard]] bool IsBound(IWidgetBase& widget) const
    {
        if (param != nullptr)
            for (const auto& paramOf : kParamWidgets)
                if (paramOf(widget) == param)
                    return true;
        if (string != nullptr)
            for (const auto& stringOf : kStringWidgets)
                if (stringOf(widget) == string)
                    return true;
        return false;
    }

    // The rectangle is put together from the screen position and the size, as there is no window
    // to ask for it. A widget of 30 by 20 at (100, 40) gives left 100, top 40, right 130, bottom
    // 60.
    [[nodiscard]] static CBoundWidget PlaceOf(ILightWidget& widget)
    {
        Mirren::Core::C2DPoint position;
        widget.GetScreenPosition(position);
        const Mirren::Core::C2DSize size = widget.GetSize();
        CBoundWidget place;
        place.rectangle = {position.x, position.y, position.x + size.width,
                           position.y + size.height};
        place.isShown = widget.IsShown();
        return place;
    }

    const Param* param;
    const String* string;
    std::vector<CBoundWidget> found;
};
} // namespace

std::vector<CBoundWidget> FindBoundWidgets(Mirren::AppEngine::CGUISkinWidget& skin,
                                           Platform::WindowHandle skinWindow, const std::string& id)
{
    const Mirren::AppEngine::ISkinModel* const model = skin.GetSkinData().GetSkinModel();
    const auto& objects = model->GetObjects();
    // The id is looked up once as a parameter and once as a string, because the caller does not
    // say which it names. A null result means there is no such object of that type.
    const Param* const param = objects.GetTypedObject<Param>(id.c_str(), false);
    const String* const string = objects.GetTypedObject<String>(id.c_str(), false);
    // With neither object nothing could match, so the window tree is not walked at all.
    if (param == nullptr && string == nullptr)
        return {};
    CBindingSearch search(param, string);
    search.SearchWindow(skinWindow);
    return search.TakeFound();
}

} // namespace Corvex::MixerPeer
