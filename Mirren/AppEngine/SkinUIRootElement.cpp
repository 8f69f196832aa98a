// The SKIN root element of the full pass: what the skin tells its host about itself, the
// background and size of its root, and the widgets the UI is built into.
#include "Mirren/AppEngine/SkinUIFactory.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/ConnectCommand.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinUI.h"
#include "Mirren/AppEngine/SkinWidget.h"
#include "Mirren/AppEngine/SkinWidgetExposure.h"
#include "Mirren/AppEngine/WidgetOpenList.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/Color.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/GUI/LightWidgets/GraphicsLightWidget.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/Graphics/2DEmptyGraphics.h"
#include "Mirren/Graphics/ColorDrawer.h"
#include "Mirren/Graphics/ImageGraphics.h"
#include "Mirren/Graphics/SharedImageResource.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/TypedObjectLookup.h"

#include <cmath>
#include <memory>

namespace Mirren::AppEngine
{

namespace
{

// The engine version the skin language of this engine declares.
constexpr const char* kSkinEngineVersion = "2.7.4";

// Rounds half away from zero after scaling: a width of 250 at scale 1.25 gives 312.5 and becomes
// 313.
int32_t ScaleRootDimension(double value, double scale)
{
    return static_cast<int32_t>(std::round(value * scale));
}

// Counts an attribute as set when it is present and not empty. Tests for null alone treat an empty
// value as given, so the two are not interchangeable: background_color="" counts as no colour,
// while background_image="" still selects the image branch.
bool IsRootAttributeSet(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    const char* const value = attributes.GetValue(name);
    return value != nullptr && value[0] != '\0';
}

// The skin's information, message settings and refresh priority, for its host.
void PassSkinInformation(ISkinWidget& host, const Containers::IConstNamedAttributes& attributes)
{
    // A flag missing from the skin leaves the host's setting alone. A value that is neither true
    // nor false turns information off but warnings and messages on, because the first is tested
    // with IsTrue and the other two with !IsFalse.
    if (attributes.GetValue("show_info") != nullptr)
        host.SetShowInfo(attributes.IsTrue("show_info"));
    if (attributes.GetValue("show_warnings") != nullptr)
        host.SetShowWarnings(!attributes.IsFalse("show_warnings"));
    if (attributes.GetValue("show_messages") != nullptr)
        host.SetShowMessages(!attributes.IsFalse("show_messages"));
    if (const char* const path = attributes.GetValue("log_file_path"))
        host.SetLogFilePath(path);
    // Turns a missing text into an empty string, so the fields below are overwritten for each skin
    // and keep nothing from one loaded into the same host before.
    const auto text = [&](const char* name)
    {
        const char* const value = attributes.GetValue(name);
        return value != nullptr ? value : "";
    };
    host.SetName(text("name"));
    host.SetAuthor(text("author"));
    host.SetComment(text("comment"));
    host.SetLanguageVersion(text("language_version"));
    host.SetEngineVersion(kSkinEngineVersion);
    // An absent priority leaves the host's value alone. Once the attribute is present, any word
    // other than "normal" or "high" gives 0.
    if (attributes.GetValue("refresh_priority") != nullptr)
        host.SetRefreshPriority(attributes.IsValue("refresh_priority", "normal") ? 1
                                : attributes.IsValue("refresh_priority", "high") ? 2
                                                                                 : 0);
}

// The skin's right-click command in its host: set to the skin's action when it is linked, and
// cleared when the skin is disconnected.
class CSkinRightClickConnection final : public Core::IDisconnect
{
public:
    explicit CSkinRightClickConnection(ISkinWidget& host) : host(host) {}
    void SetAction(DataModel::Objects::IConstAction* action) { host.SetRightClickCommand(action); }
    void Disconnect() override { host.SetRightClickCommand(nullptr, true); }

private:
    // Held by reference, so the host must outlive the connection, whose Disconnect still calls it.
    ISkinWidget& host;
};

// right_click_action: empty, a command that does nothing; an id, that action once linked; absent,
// none of the skin's own.
void ApplyRightClickAction(ISkinWidget& host, ISkinUI* skinUI, CSkinModelFactory& modelFactory,
                           const Containers::IConstNamedAttributes& attributes)
{
    const char* const actionId = attributes.GetValue("right_click_action");
    // Without a skin UI there is nothing to hold the connection or to look the action up in, so a
    // given id is treated like an absent one.
    if (actionId == nullptr || skinUI == nullptr)
    {
        host.SetRightClickCommand(nullptr, true);
        return;
    }
    // Registered before the empty and the named case part ways, so that disconnecting the skin
    // clears the host's command in both.
    auto* const connection = new CSkinRightClickConnection(host);
    skinUI->AddConnection(connection);
    if (actionId[0] == '\0')
    {
        host.SetRightClickCommand(new DataModel::Objects::CAction(nullptr, false), true);
        return;
    }
    // The lookup is queued rather than done here because the root element is read before the
    // elements inside it, so the action may not exist yet.
    modelFactory.AddLinkCommand(
        new TConnectCommand<CSkinRightClickConnection, DataModel::Objects::IConstAction>(
            &skinUI->GetSkinModel()->GetObjects(), connection,
            &CSkinRightClickConnection::SetAction, actionId, true));
}

// background_image: the picture as is, tiled ("repeat") or stretched ("stretch", which wins).
Graphics::I2DGraphics*
CreateRootBackgroundImage(CSkinUIElementsHandler& handler,
                          const Containers::IConstNamedAttributes& attributes)
{
    auto* const drawer = new Graphics::CImageGraphics();
    static const char* const kBackgroundName[] = {"background_image"};
    Graphics::ISharedImageResource* image = nullptr;
    // LoadImageAndMasks hands the picture back through the raw pointer, which stays null when
    // nothing is loaded. The drawer is returned in that case too, just without a picture.
    handler.LoadImageAndMasks(attributes, kBackgroundName, 1, &image, nullptr);
    std::unique_ptr<Graphics::ISharedImageResource> ownedImage(image);
    // Ownership passes to the drawer once SetImage has accepted the picture. If it refuses, the
    // unique_ptr still holds the picture and frees it on return.
    if (ownedImage != nullptr && drawer->SetImage(ownedImage.get(), nullptr))
        (void)ownedImage.release();
    if (attributes.IsTrue("repeat"))
        drawer->SetMode(Graphics::CImageGraphics::kTile);
    // Tested after "repeat" so that it overwrites the tile mode when both are true.
    if (attributes.IsTrue("stretch"))
        drawer->SetMode(Graphics::CImageGraphics::kStretch);
    return drawer;
}

} // namespace

// Works in a fixed order: model, open list and text state, host settings, background, size, and
// last the root widgets. A step that fails turns the result false but does not stop the ones after
// it, so the skin is built as far as it can be before false is returned.
bool CSkinUIFactory::OnSkinStart(const Containers::IConstNamedAttributes& attributes)
{
    CSkinModelFactory& modelFactory = handler.GetModelFactory();
    ISkinUI* const skinUI = handler.GetSkinUI();
    // No group cell in the base state means that no enclosing layout is being filled. This decides
    // below whether the background may default to a solid colour and whether the base state is
    // replaced.
    const bool isTopLevel = handler.GetBaseState().groupCell == nullptr;
    handler.SetPrologueWindowFlag(isTopLevel);
    GUI::IWidget* hostingWidget = nullptr;
    if (skinUI != nullptr)
    {
        // Looks up the widget in the model's objects before CreateModel runs. The pointer stays
        // null when there is no skin UI or no such object, and that null is passed on as well.
        if (Runtime::IDynamicObject* const object =
                skinUI->GetSkinModel()->GetObjects().GetObject("mirrenUI.widget"))
            hostingWidget =
                static_cast<GUI::IWidget*>(object->GetInterface(Runtime::kWidgetInterfaceId));
    }
    handler.SetHostingWidget(hostingWidget);
    bool result = modelFactory.CreateModel(attributes);
    if (skinUI != nullptr)
    {
        // The list is marked closed while the widgets are being built, and a worker model does not
        // push it at all.
        skinUI->GetWidgetOpenList()->SetOpen(false);
        if (!handler.IsWorkerModel())
            handler.PushOpenList(skinUI->GetWidgetOpenList());
        // A skin inside another refreshes as the enclosing one does.
        if (const ISkinUI* const parentSkinUI = handler.GetParentSkinUI())
            skinUI->SetRefreshPriority(parentSkinUI->GetRefreshPriority());
    }
    handler.PushTextState(attributes, isTopLevel);

    // Without a host there is no root to dress or size, so the outcome of creating the model is
    // the whole result.
    if (host == nullptr)
        return result;
    PassSkinInformation(*host, attributes);
    // The root answers the mouse by default when a right click has something to run.
    const bool isRootInteractive = IsRootAttributeSet(attributes, "right_click_action") ||
                                   host->GetRightClickCommand() != nullptr;
    // Must follow the computation of isRootInteractive, which asks the host for its present
    // command: this call replaces or clears that command.
    ApplyRightClickAction(*host, skinUI, modelFactory, attributes);

    // The background.
    if (attributes.GetValue("background_image") != nullptr)
        host->SetBackgroundGraphics(CreateRootBackgroundImage(handler, attributes));
    else if (!IsRootAttributeSet(attributes, "background_color") &&
             (!isTopLevel || attributes.IsTrue("transparent")))
        host->SetBackgroundGraphics(new Graphics::C2DEmptyGraphics(true, true));
    else
        host->SetBackgroundGraphics(new Graphics::CColorDrawer(
            attributes.GetColorValue("background_color", Core::CColor(0, 0, 0)), true));

    // The root's size, at the pixel scale.
    GUI::IWidget* const systemWidget = host->GetSystemWidget();
    GUI::ILightWidget* const lightWidget = host->GetLightWidget();
    const double scale = handler.GetPixelScaleFactor();
    // Truncation comes before the comparison with -1.0, the mark for "not given", so 300.9 counts
    // as 300 and -1.5 also reads as not given.
    const double width = std::trunc(attributes.GetStrictDoubleValue("width", -1.0));
    const double height = std::trunc(attributes.GetStrictDoubleValue("height", -1.0));
    const Core::C2DSize current = lightWidget != nullptr    ? lightWidget->GetSize()
                                  : systemWidget != nullptr ? systemWidget->GetSize()
                                                            : Core::C2DSize{};
    // Starts from the current size so that a dimension the skin leaves out keeps its value. With a
    // current size of 400 by 300 at scale 1.5, no attributes give 600 by 450, while width="200"
    // alone gives 300 by 300: the current size is scaled only when both are missing.
    Core::C2DSize size = current;
    if (width == -1.0 && height == -1.0)
    {
        size = {ScaleRootDimension(current.width, scale),
                ScaleRootDimension(current.height, scale)};
    }
    else
    {
        if (width != -1.0)
            size.width = ScaleRootDimension(width, scale);
        if (height != -1.0)
            size.height = ScaleRootDimension(height, scale);
    }

    // The root the UI is built into.
    CSkinUIElementsHandler::CHandlerState rootState;
    rootState.isLightWidgets = !attributes.IsValue("light_mode", "false");
    // A nested skin leaves the enclosing base state in place, because its elements are laid out
    // within that state.
    if (isTopLevel)
        handler.SetBaseState(rootState);
    const Containers::CNamedAttributes noAttributes;
    // Clears the root of an earlier build. Only the light branch below sets it again, and tooltips
    // compare their container with it.
    handler.SetLightRoot(nullptr, nullptr);
    // The host's own widget serves as the root when light widgets are off, when the skin asks for
    // a system widget, or when the host has no system widget to put a light root into.
    if (!rootState.isLightWidgets || attributes.IsTrue("system_widget") || systemWidget == nullptr)
    {
        if (systemWidget != nullptr)
        {
            // The size is set before the attributes are applied and the widget is added, so both
            // steps see the final dimensions.
            systemWidget->SetSize(size);
            // The call stands left of && so that it runs even after an earlier failure. The same
            // order is kept for every step that updates the result.
            result = handler.ApplyWidgetAttributes(*systemWidget, attributes, isRootInteractive) &&
                     result;
            result = (lightWidget != nullptr
                          ? handler.AddWidgetWithContent(systemWidget, lightWidget, attributes,
                                                         true, true, true, false, true)
                          : handler.AddWidget(systemWidget, attributes, true, true, true, false,
                                              true)) &&
                     result;
        }
        else if (lightWidget != nullptr)
        {
            lightWidget->SetSize(size);
            result = handler.AddLightWidget(lightWidget, attributes, isRootInteractive, true, true,
                                            true, false) &&
                     result;
        }
        SetSecondLevels(false, false);
    }
    else
    {
        // The host's widgets are added with an empty attribute set because the skin's attributes
        // go to the new light root below; passing them here would apply them twice.
        result = handler.AddWidgetWithContent(systemWidget, lightWidget, noAttributes, true, true,
                                              true, false, true) &&
                 result;
        auto* const root = new GUI::LightWidgets::CGraphicsLightWidget(
            new Graphics::C2DEmptyGraphics(true, false), 1);
        root->SetSize(size);
        result =
            handler.AddLightWidget(root, attributes, isRootInteractive, true, true, true, true) &&
            result;
        // Records the root together with the light widget beneath it, so that a tooltip on the
        // root can also cover the places where the pointer falls through.
        handler.SetLightRoot(root, lightWidget);
        SetSecondLevels(true, true);
    }

    // The window's opacity and loaded state, unless the skin is a sub-skin of an enclosing one.
    // (Every skin widget names itself "mirrenUI.widget" before its skin is read, so the hosting
    // widget cannot tell a sub-skin.)
    result = ExposeSkinWindowValues(modelFactory, *host, attributes,
                                    handler.GetParentSkinUI() == nullptr) &&
             result;
    return result;
}

} // namespace Mirren::AppEngine
