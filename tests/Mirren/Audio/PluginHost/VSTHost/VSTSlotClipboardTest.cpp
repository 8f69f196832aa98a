// Copy and paste of slots holding real VST2 modules: Debian's dragonfly reverb copied in one
// plug-in instance and pasted in another of the same process (a plug-in of its own, with the
// copied settings and name), and the scripted test effect pasted into a slot whose editor window
// is open (the window stays and shows the new plug-in's editor).
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"
#include "Mirren/Audio/PluginHost/PluginEditorWindow.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginPropertyValue.h"
#include "Mirren/Containers/Vector.h"
#include "tests/Mirren/Audio/PluginHost/LoadActionTestSupport.h"
#include "tests/Mirren/Audio/PluginHost/VSTHost/TestEffectModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

namespace Mirren::Audio::VSTHost
{
namespace
{

using PluginHost::SlotTesting::CSlotSkin;

// Copies a slot with one action and pastes it with another, then compares the plug-ins behind both
// slots. ClipboardSlotPlugin fetches a slot's plug-in from the skin's model, so the checks see
// what the slot holds and not the value the test handed in. One test crosses two separate skins
// with a real module and follows a changed parameter and the custom name. The other stays in one
// skin with a scripted module whose record counts how often editors open and close.
constexpr const char* kClipboardReverbPath = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";

// Returns null when the id names no custom property or when its value is not a plug-in value. The
// lookup uses the class id of the common base, so it does not depend on the plug-in format. The
// returned pointer shares ownership and keeps the plug-in alive.
std::shared_ptr<Plugin::IAudioPlugin> ClipboardSlotPlugin(const CSlotSkin& skin, const char* id)
{
    auto* const property = Runtime::QueryInterface<DataModel::CustomPropertyObject>(
        const_cast<CSlotSkin&>(skin).model.GetObjects().GetObject(id));
    if (property == nullptr)
        return nullptr;
    const auto* const value = static_cast<const PluginHost::CAudioPluginPropertyValue*>(
        property->GetValue().GetInterface(PluginHost::CAudioPluginPropertyValue::kClassId));
    return value != nullptr ? value->GetPluginReference() : nullptr;
}

TEST(VSTSlotClipboardTest, TheReverbCopiedInOneInstanceLoadsInAnotherWithItsSettings)
{
    if (::access(kClipboardReverbPath, R_OK) != 0)
        GTEST_SKIP() << kClipboardReverbPath << " is not installed (dragonfly-reverb-vst)";
    // Each instance has its own skin model and GUI thread invoker; neither shows an editor.
    CSlotSkin first;
    CSlotSkin second;
    first.AddString("name", "Hall");
    auto source = first.MakeAction(
        {{"plugin_property_id", "slot"}, {"plugin_custom_name_string_id", "name"}}, nullptr, false);
    CVSTPluginPropertyValue value;
    ASSERT_TRUE(value.LoadPluginFromPath(kClipboardReverbPath, 0));
    source->SetSlotValue(value);
    ASSERT_TRUE(source->IsLoaded());
    const std::shared_ptr<Plugin::IAudioPlugin> original = ClipboardSlotPlugin(first, "slot");
    ASSERT_NE(original, nullptr);
    Plugin::IAudioProcessor::Parameters* const originalParams =
        original->GetAudioProcessor()->GetParameters();
    ASSERT_NE(originalParams, nullptr);
    // Index 1 is used below, so there must be at least two parameters.
    ASSERT_GT(originalParams->GetCount(), 1);
    // Moves the parameter by at least 0.3, so a pasted plug-in still at its starting value would
    // fail: 0.5 goes to 0.8, and 0.6 goes to 0.2.
    const double setting = originalParams->GetAt(1).GetValue() > 0.5 ? 0.2 : 0.8;
    originalParams->GetAt(1).SetValue(setting);
    // Read back because a plug-in may round what it is given. The pasted value is compared with
    // what was really stored.
    const double stored = originalParams->GetAt(1).GetValue();

    // The old title and the zero in loaded must both be overwritten by the paste, so the checks
    // below cannot pass on starting values.
    auto* const title = second.AddString("title", "Old");
    auto* const loaded = second.AddParam("loaded", 0.0);
    auto* const error = second.AddParam("error", 0.0);
    auto target = second.MakeAction({{"plugin_property_id", "slot"},
                                     {"plugin_custom_name_string_id", "title"},
                                     {"plugin_loaded_param_id", "loaded"},
                                     {"plugin_error_param_id", "error"}},
                                    nullptr, false);
    // Copied after the parameter was changed, so the clipboard carries the new setting.
    source->CopySlot();
    ASSERT_TRUE(target->HasClipboardSlot());
    target->PasteSlot();

    EXPECT_TRUE(target->IsLoaded());
    const std::shared_ptr<Plugin::IAudioPlugin> pasted = ClipboardSlotPlugin(second, "slot");
    ASSERT_NE(pasted, nullptr);
    EXPECT_NE(pasted, original) << "the other instance runs a plug-in of its own";
    Plugin::IAudioProcessor::Parameters* const pastedParams =
        pasted->GetAudioProcessor()->GetParameters();
    ASSERT_NE(pastedParams, nullptr);
    // Allows for rounding on the way through the saved state, while the original further down must
    // be exactly unchanged.
    EXPECT_NEAR(pastedParams->GetAt(1).GetValue(), stored, 1e-4);
    EXPECT_EQ(std::string(title->GetValue()), "Hall");
    EXPECT_EQ(loaded->GetValue(), 1.0);
    EXPECT_EQ(error->GetValue(), 0.0);
    EXPECT_TRUE(second.boxes.empty());
    EXPECT_EQ(original->GetAudioProcessor()->GetParameters()->GetAt(1).GetValue(), stored)
        << "the copied instance is untouched";
}

TEST(VSTSlotClipboardTest, PastingWhileTheEditorIsOpenKeepsTheWindow)
{
    Testing::CTestEffectModule effect;
    // Set before the module is loaded, so the plug-ins made from it below report an editor.
    effect.record->script.flags = effFlagsHasEditor;
    CSlotSkin skin;
    auto* const second = new DataModel::Objects::CCaptureCustomProperty();
    ASSERT_TRUE(skin.model.AddProperty("slot2", second, nullptr, true));
    // Just the target action is bound to this parameter, so a single window opens although two
    // slots hold plug-ins.
    auto* const show = skin.AddParam("show", 1.0);
    auto source = skin.MakeAction({{"plugin_property_id", "slot"}});
    auto target = skin.MakeAction(
        {{"plugin_property_id", "slot2"}, {"plugin_show_editor_param_id", "show"}});
    CVSTPluginPropertyValue copied;
    ASSERT_TRUE(copied.LoadPluginFromPath(effect.path.c_str(), 0));
    source->SetSlotValue(copied);
    CVSTPluginPropertyValue shown;
    ASSERT_TRUE(shown.LoadPluginFromPath(effect.path.c_str(), 0));
    target->SetSlotValue(shown);
    PluginHost::CPluginEditorWindow* const window = target->GetEditorControl().GetWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->IsVisible());
    // The record is shared by the plug-ins of this module, so a count of 1 also shows that the
    // source slot opened no editor.
    ASSERT_EQ(effect.record->editOpenCount, 1);
    // Holding the old plug-in keeps its address in use, so the pasted one cannot land there and
    // make the comparison below misleading.
    const std::shared_ptr<Plugin::IAudioPlugin> before = ClipboardSlotPlugin(skin, "slot2");

    // A value equal to the slot's own would change nothing: the copied slot runs oversampled.
    source->SetOversamplingRatio(2.0);
    source->CopySlot();
    target->PasteSlot();
    const std::shared_ptr<Plugin::IAudioPlugin> pasted = ClipboardSlotPlugin(skin, "slot2");
    ASSERT_NE(pasted, nullptr);
    // The paste makes a third plug-in, shared neither with the source slot nor with what the
    // target held before.
    EXPECT_NE(pasted, ClipboardSlotPlugin(skin, "slot"));
    EXPECT_NE(pasted, before) << "the slot holds the pasted plug-in";
    EXPECT_EQ(target->GetEditorControl().GetWindow(), window) << "the window stays";
    EXPECT_TRUE(window->IsCreated());
    EXPECT_TRUE(window->IsVisible());
    // Keeping the window is not enough: it must now point at the pasted plug-in's editor.
    EXPECT_EQ(window->GetEditor(), pasted->GetEditor());
    EXPECT_EQ(effect.record->editCloseCount, 1) << "the old editor closed once";
    EXPECT_EQ(effect.record->editOpenCount, 2) << "the new one opened once";
    EXPECT_EQ(show->GetValue(), 1.0);
    EXPECT_TRUE(skin.boxes.empty());
}

} // namespace
} // namespace Mirren::Audio::VSTHost
