// The product as a host runs it, with the shipped default skin in its editor on the headless
// desktop: a VST3 instance of the mixer whose skin editor shows the skin from the build's staged
// data folder, opened in a host window of ours at the screen's corner, its picture captured, its
// loading messages collected, driven with injected mouse and keys.
#pragma once

#include "Mirren/Audio/Plugin/AudioPluginInternalsParams.h"
#include "Mirren/Audio/Plugin/ConstMTCaptureObjectFactories.h"
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactories.h"
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Mirren/DataModel/MTCaptureParam.h"
#include "Mirren/Serialization/HistoryManager.h"
#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"
#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "MirrenExt/VST3Plugin/VST3Plug.h"
#include "Platform/Controls.h"
#include "Platform/Headless/Capture.h"
#include "Platform/Headless/Controls.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/Headless/Input.h"
#include "Platform/WindowClass.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"
#include "PluginsFilters/ProductCustomWidgets.h"
#include "PluginsFilters/ProductPlugin.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/Support/HeadlessEditorHost.h"
#include "tests/Support/TestFonts.h"
#include "tests/Support/TranslatedKeys.h"

#include "pluginterfaces/base/funknown.h"
#include "public.sdk/source/common/memorystream.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace PluginsFilters::Testing
{

// The editor's size the skin declares.
inline constexpr int kDefaultSkinWidth = 1180;
inline constexpr int kDefaultSkinHeight = 720;

// The skin as the build stages it: the Skins folder of the bundle's data folder.
inline std::filesystem::path GetStagedSkinsFolder()
{
    return std::filesystem::path(CORVEX_PRODUCT_BUNDLE) / "Contents" / "Resources" / "Skins";
}

// One instance of the product with the default skin in its editor, on the headless desktop as
// the editor view drives it on the host's UI thread. The caller resets the desktop around it.
// Every message box the editor shows is recorded (and answered with OK); the skin widget
// reports every message of a load, information included, in such a box. The host's context, if
// any, is what the host gives initialize; it outlives the instance.
class CDefaultSkinEditor
{
public:
    explicit CDefaultSkinEditor(const Mirren::Audio::Plugin::Testing::CPluginTestHome& home,
                                Steinberg::FUnknown* hostContext = nullptr)
    {
        if (!home.IsReady())
            return;
        Mirren::Audio::Plugin::CAudioPluginInternalsParams params;
        params.core = PluginsFilters::CreateCoreFilter();
        params.packageInfo = &PluginsFilters::GetProductPackageInfo();
        PluginsFilters::InitProductSettings(params.options);
        editor = new Mirren::Audio::Plugin::CAudioPluginSkinGUI();
        PluginsFilters::RegisterProductCustomWidgets(*editor);
        params.gui = editor;
        plug = new MirrenExt::VST3Plugin::CVST3Plug(params);
        if (plug->initialize(hostContext) != Steinberg::kResultOk)
            return;
        const std::string skin = (GetStagedSkinsFolder() / "default.xml").string();
        editor->GetSkinChoice().SetSkinFilePath(skin.c_str());
        editor->GetSkinChoice().SetUsingDefaultSkin(false);
        Mirren::AppEngine::CGUISkinWidget& widget = editor->GetGUISkinWidget();
        widget.SetShowMessages(true);
        widget.SetShowWarnings(true);
        widget.SetShowInfo(true);
        Platform::Headless::CDialogResponder responder;
        responder.messageBox = [this](const Platform::CMessageBoxRequest& request)
        {
            messageBoxes.push_back(request.caption + "\n" + request.text);
            return 1;
        };
        Platform::Headless::SetDialogResponder(responder);
        isReady = true;
    }
    ~CDefaultSkinEditor()
    {
        Platform::Headless::SetDialogResponder({});
        if (plug == nullptr)
            return;
        editor->Close();
        host.Destroy();
        plug->terminate();
        plug->release();
    }
    CDefaultSkinEditor(const CDefaultSkinEditor&) = delete;
    CDefaultSkinEditor& operator=(const CDefaultSkinEditor&) = delete;

    [[nodiscard]] bool IsReady() const { return isReady; }
    [[nodiscard]] MirrenExt::VST3Plugin::CVST3Plug& GetPlug() { return *plug; }
    [[nodiscard]] Mirren::Audio::Plugin::CAudioPluginSkinGUI& GetEditor() { return *editor; }
    // The undo history the editor's Undo and Redo run; null without one.
    [[nodiscard]] Mirren::Serialization::IHistoryManager* GetHistory()
    {
        return editor->GetConnections().historyManager;
    }
    // The message boxes shown so far, each its caption, a line feed and its text.
    [[nodiscard]] const std::vector<std::string>& GetMessageBoxes() const { return messageBoxes; }

    // Opens the editor in a host window of ours at the screen's corner, as the view does in the
    // host's window (open, then shown), and lets its first refreshes happen.
    bool Open()
    {
        if (!Corvex::Testing::OpenEditorInHost(*editor, host,
                                               {kDefaultSkinWidth, kDefaultSkinHeight}))
            return false;
        Refresh();
        return editor->GetNativeHandle() != Platform::kNoWindow;
    }
    // Closes the editor and opens it again in the same host window, as a host does when the user
    // closes the editor's window and opens it again.
    bool Reopen()
    {
        editor->Close();
        if (!editor->Open(host.GetNativeHandle()))
            return false;
        editor->SetVisible(true);
        Refresh();
        return editor->GetNativeHandle() != Platform::kNoWindow;
    }
    // Gives the host's window the size of the editor's, as a host does when the editor asks for
    // another size (at another zoom), and lets the editor paint at it.
    void FitHostToEditor()
    {
        Platform::CRect frame;
        Platform::GetWindowRect(editor->GetNativeHandle(), frame);
        host.SetSize({frame.GetWidth(), frame.GetHeight()});
        Refresh();
    }
    // Time for the editor's timers and the model's refresh: what the next paints show.
    static void Refresh() { Corvex::Testing::AdvanceEditorTime(6); }
    // The editor's picture as its window presents it now; the caller destroys it.
    [[nodiscard]] cairo_surface_t* Capture() const
    {
        return Platform::Headless::Capture(editor->GetNativeHandle());
    }
    // A left click at that point of the editor, which is at the screen's corner.
    static void ClickAt(int x, int y)
    {
        Corvex::Testing::LeftClickOnScreen(x, y);
        Refresh();
    }
    // A left-button drag from one point of the editor to another, in steps.
    static void DragFromTo(int x, int y, int toX, int toY)
    {
        constexpr int kSteps = 8;
        Platform::Headless::MouseMove(x, y);
        Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, true);
        Platform::Headless::Pump();
        for (int step = 1; step <= kSteps; ++step)
        {
            Platform::Headless::MouseMove(x + (toX - x) * step / kSteps,
                                          y + (toY - y) * step / kSteps);
            Platform::Headless::Pump();
        }
        Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, false);
        Refresh();
    }
    // Clicks into the text box at that point, types the text over what it holds and takes it
    // with Return, delivered as a host's message loop delivers keys (translated to characters).
    static void TypeIntoBoxAt(int x, int y, const char* text)
    {
        using Corvex::Testing::HoldKeyTranslated;
        using Corvex::Testing::PressKeyTranslated;
        ClickAt(x, y);
        // The box's whole text selected (End, then Shift+Home), so that the typing replaces it.
        PressKeyTranslated(Platform::Vk::End);
        HoldKeyTranslated(Platform::Vk::Shift, true);
        PressKeyTranslated(Platform::Vk::Home);
        HoldKeyTranslated(Platform::Vk::Shift, false);
        Corvex::Testing::TypeTranslated(text);
        PressKeyTranslated(Platform::Vk::Return);
        Refresh();
    }

    // The texts of the editor's text boxes (native edit controls), in window order.
    [[nodiscard]] std::vector<std::string> GetTextBoxTexts() const
    {
        std::vector<std::string> texts;
        CollectTextBoxTexts(editor->GetNativeHandle(), texts);
        return texts;
    }
    // The mixer's input string of that index as the plug-in holds it.
    [[nodiscard]] std::string GetMixerString(int index)
    {
        const std::unique_ptr<const char[]> text(
            plug->GetInputStrings().GetFactory(index).CreateValue());
        return text != nullptr ? text.get() : "";
    }
    // Processing started as a host starts it, without audio buses, for blocks of up to
    // kBlockSamples samples at 48 kHz.
    bool StartProcessing()
    {
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32,
                                           kBlockSamples, 48000.0};
        return plug->setupProcessing(setup) == Steinberg::kResultOk &&
               plug->setActive(true) == Steinberg::kResultOk &&
               plug->setProcessing(true) == Steinberg::kResultOk;
    }
    // One block without buffers, as a host runs an instance whose outputs it does not use, with
    // the parameters' changes (parameter id, plain value) a host sends at its start.
    bool ProcessBlock(const std::vector<std::pair<int, double>>& plainChanges = {})
    {
        const auto count = static_cast<Steinberg::int32>(plainChanges.size());
        Mirren::Audio::VST3Boundary::CParameterChanges changes(std::max(count, 1), 1);
        for (const auto& [id, plain] : plainChanges)
        {
            const auto paramId = static_cast<Steinberg::Vst::ParamID>(id);
            changes.Add(paramId, 0, plug->GetController().plainParamToNormalized(paramId, plain));
        }
        Steinberg::Vst::ProcessData data{};
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = kBlockSamples;
        data.inputParameterChanges = count > 0 ? &changes : nullptr;
        return plug->process(data) == Steinberg::kResultOk;
    }
    // One block that carries a control change (channel 1 to 16, value 0 to 127), sent as hosts
    // send them: a change of the plug-in's parameter for that controller.
    bool SendControlChange(int channel, int number, int value)
    {
        const auto id = static_cast<Steinberg::Vst::ParamID>(
            plug->GetController().GetControllerBaseId() +
            MirrenExt::VST3Plugin::CVST3Controller::kControllersPerChannel * (channel - 1) +
            number);
        Mirren::Audio::VST3Boundary::CParameterChanges changes(1, 1);
        changes.Add(id, 0, value / 127.0);
        Steinberg::Vst::ProcessData data{};
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = kBlockSamples;
        data.inputParameterChanges = &changes;
        return plug->process(data) == Steinberg::kResultOk;
    }

    // The state a host saves, and the same state read into this instance.
    [[nodiscard]] bool SaveState(Steinberg::MemoryStream& stream)
    {
        return plug->getState(&stream) == Steinberg::kResultOk;
    }
    [[nodiscard]] bool LoadState(Steinberg::MemoryStream& stream)
    {
        stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        const bool isRead = plug->setState(&stream) == Steinberg::kResultOk;
        Refresh();
        return isRead;
    }

private:
    static void CollectTextBoxTexts(Platform::WindowHandle parent, std::vector<std::string>& texts)
    {
        for (Platform::WindowHandle child = Platform::GetWindow(parent, Platform::Gw::Child);
             child != Platform::kNoWindow;
             child = Platform::GetWindow(child, Platform::Gw::HwndNext))
        {
            if (Platform::GetClassName(child) == Platform::kEditClass)
                texts.push_back(Platform::Headless::GetControlSnapshot(child).text);
            CollectTextBoxTexts(child, texts);
        }
    }

public:
    // The host's block length at 48 kHz.
    static constexpr int kBlockSamples = 256;

private:

    MirrenExt::VST3Plugin::CVST3Plug* plug = nullptr;
    Mirren::Audio::Plugin::CAudioPluginSkinGUI* editor = nullptr;
    Corvex::Testing::CHeadlessEditorHostWindow host;
    std::vector<std::string> messageBoxes;
    bool isReady = false;
};

// The fixture of the tests that open the default skin: a fresh headless desktop with the tests'
// fonts around each test, and a private home.
class CDefaultSkinTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Headless::Reset();
        ASSERT_TRUE(Corvex::Testing::UseTestFonts());
        ASSERT_TRUE(home.IsReady());
    }
    void TearDown() override { Platform::Headless::Reset(); }

    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
};

} // namespace PluginsFilters::Testing
