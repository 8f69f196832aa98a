// The sub-skin elements TAVML_WIDGET and TAVML_WINDOW: a light widget that shows a further skin
// in the place of the element (or in a window of its own), its model objects and persistent
// value, and the pre-pass that lets the enclosing model build what the sub-skin refers to.
// Parse thread (the GUI thread).
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/AppEngine/GUISubSkinLightWidget.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinParserContext.h"
#include "Mirren/AppEngine/SkinUI.h"
#include "Mirren/AppEngine/SkinWidgetExposure.h"
#include "Mirren/AppEngine/SubSkinPersistentWrapper.h"
#include "Mirren/AppEngine/WindowContentAttributes.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"

#include <memory>

namespace Mirren::AppEngine
{

namespace
{

bool IsSubSkinTextGiven(const char* text)
{
    return text != nullptr && *text != 0;
}

// The element's persistent value: the sub-skin's source with its model's values, kept with the
// enclosing skin's values whether or not the skin refers to it.
bool RegisterSubSkinPersistentData(CSkinModelFactory& factory, CGUISubSkinLightWidget& subSkin,
                                   const Containers::IConstNamedAttributes& attributes,
                                   const char* id)
{
    auto* const wrapper = new CSubSkinPersistentWrapper(subSkin);
    bool result = factory.ReadObjectInfo(wrapper->GetWritableInfo(), attributes, nullptr);
    Core::CCharString name(id);
    name.Append(".persistent_data");
    ISkinModel& model = *factory.GetModel();
    result = model.AddProperty(name.c_str(), wrapper, nullptr, true) && result;
    model.AddDisconnect(wrapper, false);
    factory.AddPersistentId(name.c_str());
    return result;
}

} // namespace

bool CSkinUIElementsHandler::StartSubSkinWidget(const CAttributes& attributes)
{
    // The enclosing skin owns the widget: without one nothing is built.
    if (skinUI == nullptr || !StartWidget(attributes))
        return false;
    CHandlerState state;
    GetCurrentState(state);
    CSkinParserContext* const snapshot =
        parser != nullptr ? parser->SaveContext(ReadImportFlags(attributes)) : nullptr;
    auto* const subSkin = new CGUISubSkinLightWidget(
        parentSkinUI != nullptr ? parentSkinUI : skinUI, resources, state, snapshot);

    subSkin->SetShowInfo(attributes.IsTrue("show_info"));
    subSkin->SetShowWarnings(!attributes.IsFalse("show_warnings"));
    subSkin->SetShowMessages(!attributes.IsFalse("show_messages"));
    if (const char* const path = attributes.GetValue("log_file_path"))
        subSkin->SetLogFilePath(path);
    subSkin->SetFallbackToDefault(attributes.IsTrue("fallback_to_default"));
    subSkin->CopyActionFactories(modelFactory);
    subSkin->SetRootPath(attributes.GetValue("root_path"));

    const char* const file = attributes.GetValue("src");
    const char* const markup = attributes.GetValue("innerTAVML");
    if (IsSubSkinTextGiven(file) || IsSubSkinTextGiven(markup))
    {
        if (!IsSubSkinTextGiven(file))
        {
            subSkin->InitSource(markup, ESubSkinSourceKind::kInline);
        }
        else
        {
            subSkin->SetDefaultSource(file);
            subSkin->InitSource(file, ESubSkinSourceKind::kFile);
        }
        subSkin->SetLoadEnabled(!attributes.IsFalse("load_enabled"));
        AddPostOpenCommand(new Core::TReturnCommand<CGUISubSkinLightWidget, bool>(
            subSkin, &CGUISubSkinLightWidget::OnPostOpen));
    }

    ISkinModel& model = *modelFactory.GetModel();
    model.AddDisconnect(subSkin, false);
    bool result = ExposeSubSkinValues(modelFactory, *subSkin, attributes);
    const char* const id = attributes.GetValue("id");
    if (attributes.IsTrue("persistent") && id != nullptr && *id != 0)
        result = RegisterSubSkinPersistentData(modelFactory, *subSkin, attributes, id) && result;
    skinUI->AddOwnedLightWidget(subSkin);
    return result;
}

bool CSkinUIElementsHandler::StartSubSkinWindow(const CAttributes& attributes)
{
    Containers::CNamedAttributes content;
    OpenElementWindow(attributes, content);
    return StartSubSkinWidget(content);
}

bool CSkinUIElementsHandler::OnPrePassSubSkinWidget(const CAttributes& attributes)
{
    (void)OnPrePassDragDrop(attributes);
    const char* const file = attributes.GetValue("src");
    const char* const markup = attributes.GetValue("innerTAVML");
    if (!IsSubSkinTextGiven(file) && !IsSubSkinTextGiven(markup))
        return true;
    CHandlerState state;
    GetCurrentState(state);
    CSkinParserContext* const snapshot =
        parser != nullptr ? parser->SaveContext(ReadImportFlags(attributes)) : nullptr;
    // Only for the pre-pass: the full pass builds the sub-skin again with its creator.
    const auto subSkin = std::make_unique<CGUISubSkinLightWidget>(
        parentSkinUI != nullptr ? parentSkinUI : skinUI, resources, state, snapshot);
    subSkin->CopyActionFactories(modelFactory);
    subSkin->SetRootPath(attributes.GetValue("root_path"));
    const bool isFile = IsSubSkinTextGiven(file);
    const bool result = subSkin->PreParse(isFile ? file : markup, isFile ? 0 : 1, log);
    if (result && modelFactory.GetRequiredIds() != nullptr)
        subSkin->HandRequiredIds(*modelFactory.GetRequiredIds());
    return result;
}

bool CSkinUIElementsHandler::OnPrePassSubSkinWindow(const CAttributes& attributes)
{
    Containers::CNamedAttributes content;
    MakeWindowContentAttributes(content, attributes);
    return OnPrePassSubSkinWidget(content);
}

} // namespace Mirren::AppEngine
