// The editor's About box: the About skin of the plug-in's data folder in its own window, or a
// text box naming the plug-in, its skin and the maker's web site.
#include "Mirren/AppEngine/GUISkinAboutDialog.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Mirren/Audio/PluginGUI/MakerWebSite.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/System/FileSystem.h"

#include <utility>

namespace Mirren::Audio::Plugin
{

namespace
{

constexpr char kAboutTitlePrefix[] = "About ";
constexpr char kUnnamedPlugin[] = "This Plug-in";
constexpr char kNoSkinName[] = "No Name";
constexpr char kUnknownAuthor[] = "Unknown";

// Null and empty count as the same thing, so callers can pass a getter's result straight in and
// need only one test before using the text.
bool IsSet(const char* text)
{
    return text != nullptr && *text != '\0';
}

} // namespace

// Returns false when there is no data path object, no About path or no file at that path.
// Otherwise it returns whatever the modal run gives, so a false from the dialog itself also sends
// ShowAbout on to its text box.
bool CAudioPluginSkinGUI::ShowSkinAbout()
{
    const IAudioPluginDataPath* const paths = connections.dataPaths;
    if (paths == nullptr || !IsSet(paths->GetAboutFilePath()) ||
        !System::FileExists(paths->GetAboutFilePath()))
        return false;
    AppEngine::CGUISkinAboutDialog dialog(paths->GetAboutFilePath(),
                                          skinChoice.GetSizeFactor());
    // Without product info the dialog still runs, but none of these variables are set, not even
    // the three that come from the skin widget.
    if (const DSP::IConstFilterProductInfo* const info = connections.productInfo)
    {
        dialog.SetProductInfo(*info);
        const char* const name = skinWidget.GetName();
        const char* const author = skinWidget.GetAuthor();
        dialog.SetSkinVariable("SKIN_NAME", IsSet(name) ? name : kNoSkinName);
        dialog.SetSkinVariable("SKIN_AUTHOR", IsSet(author) ? author : kUnknownAuthor);
        dialog.SetSkinVariable("SKIN_ENGINE_VERSION", skinWidget.GetEngineVersion());
    }
    return RunAboutDialog(dialog);
}

bool CAudioPluginSkinGUI::RunAboutDialog(AppEngine::CGUISkinAboutDialog& dialog)
{
    return dialog.RunModal(&skinWidget);
}

// The text box is built only if the skin dialog reports false. Each optional part brings its own
// separator, so a missing one leaves no gap: name "Echo", version "2.1" and vendor "Acme" give
// "Echo (v2.1), by Acme", and without a version "Echo, by Acme".
void CAudioPluginSkinGUI::ShowAbout()
{
    if (ShowSkinAbout())
        return;
    const DSP::IConstFilterProductInfo* const info = connections.productInfo;
    const char* const name = info != nullptr ? info->GetProductName() : kUnnamedPlugin;
    Core::CCharString title(kAboutTitlePrefix);
    title.Append(name);
    Core::CCharString text(name);
    if (info != nullptr && IsSet(info->GetVersion()))
    {
        text.Append(" (v");
        text.Append(info->GetVersion());
        text.Append(")");
    }
    if (info != nullptr && IsSet(info->GetVendor()))
    {
        text.Append(", by ");
        text.Append(info->GetVendor());
    }
    if (connections.options.skinChoiceEnabled)
    {
        // The newline is part of each label, so an unset value drops its whole line instead of
        // leaving a bare label or a blank line.
        const std::pair<const char*, const char*> lines[] = {
            {"\nSkin: ", skinWidget.GetName()},
            {"\nSkin design: ", skinWidget.GetAuthor()},
            {"\nSkin comment: ", skinWidget.GetComment()},
        };
        for (const auto& [label, value] : lines)
        {
            if (IsSet(value))
            {
                text.Append(label);
                text.Append(value);
            }
        }
        // Unlike the lines above, this one is added whether or not the skin has set any text.
        text.Append("\nTAVML engine version: ");
        text.Append(skinWidget.GetEngineVersion());
    }
    if (info != nullptr && IsSet(info->GetCopyright()))
    {
        text.Append("\n");
        text.Append(info->GetCopyright());
    }
    text.Append("\n");
    text.Append(kMakerWebSite);
    // The box is owned by the skin's own window when it has one, and by the parent window while
    // the handle is kNoWindow.
    const Platform::WindowHandle window = skinWidget.GetNativeHandle();
    static_cast<void>(GUI::ShowInformationBox(
        window != Platform::kNoWindow ? window : parentWindow, text.c_str(), title.c_str()));
}

} // namespace Mirren::Audio::Plugin
