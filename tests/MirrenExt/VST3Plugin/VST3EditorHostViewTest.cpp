// What a host reads of the parameters after the editor replaced them: a preset from the editor's
// list and a reverted preset each ask the host, on its main thread and before the editor's
// command returns, to read every value again, and the host then reads the values the plug-in
// plays; neither reaches the host as an edit of the user's. An undo and a redo step tell it, as
// an edit, of the one value they change, and ask it to read nothing more.
#include "tests/MirrenExt/VST3Plugin/EditorPictureSupport.h"
#include "tests/MirrenExt/VST3Plugin/HostParamView.h"

#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/Audio/Plugin/AudioPluginPresets.h"
#include "Mirren/Audio/Plugin/AudioPluginStaticSettings.h"
#include "Mirren/Audio/Plugin/StateContext.h"
#include "Mirren/Audio/PluginGUI/PluginSkinEditorActions.h"
#include "Mirren/DataModel/Action.h"

#include "tests/Platform/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace MirrenExt::VST3Plugin::Testing
{
namespace
{

using VST3EditorHostViewTest = Platform::Testing::CWindowTest;

TEST_F(VST3EditorHostViewTest, WhatTheEditorReplacesTheHostReadsBeforeTheCommandReturns)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("vst3-editor-host-view-" + std::to_string(getpid()));
    CStructuredEditorSkin::WriteInto(folder);
    {
        CHeadlessEditor editor((folder / "default.xml").string());
        ASSERT_TRUE(editor.IsReady());
        CVST3Plug& plug = editor.GetPlug();
        CVST3Controller& controller = editor.GetController();
        CHostView host(controller);
        ASSERT_EQ(controller.setComponentHandler(&host), Steinberg::kResultOk);
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 64,
                                           48000.0};
        ASSERT_EQ(plug.setupProcessing(setup), Steinberg::kResultOk);
        ASSERT_TRUE(editor.Open());
        Mirren::Audio::Plugin::CAudioPluginSkinGUI& gui = editor.GetEditor();
        CVST3ParamAdapter& gain = controller.GetInputAdapters().GetAdapter(1);
        // The user's moves of the gain, as the skin's knob makes them.
        const auto move = [&](double value)
        {
            gain.BeginCapture();
            gain.SetValue(value);
            gain.EndCapture();
            gui.RecordHistoryStep();
        };
        move(0.25);
        const std::string userFolder =
            plug.GetStaticSettings().GetFilePaths().GetUserPresetsFolderPath();
        std::filesystem::create_directories(userFolder);
        const std::string quiet = userFolder + "/Quiet.preset";
        ASSERT_TRUE(
            plug.GetPresets().SavePreset(quiet.c_str(), Mirren::Audio::Plugin::kContextPreset));
        ASSERT_EQ(plug.GetPresets().GetUserPresets().GetCount(), 1);
        move(1.5);
        static_cast<void>(host.Take());
        ASSERT_EQ(FindMisreadValues(host, controller), "");

        // The editor's Undo and Redo, as its menu runs them: posted to its thread.
        const auto runAction = [&](const char* name)
        {
            Mirren::DataModel::Objects::IConstAction* action =
                gui.GetEditorActions()->FindAction(name);
            ASSERT_NE(action, nullptr) << name;
            action->Execute();
            CHeadlessEditor::Refresh();
        };
        const std::vector<std::string> reread = {"restart 4"};
        // An undo or redo step tells the host of the one value it changed, as an edit.
        const std::vector<std::string> gainEdit = {"begin 1", "perform 1", "end 1"};
        const struct
        {
            const char* name;
            std::function<void()> run;
            double gain;
            const std::vector<std::string>& calls;
        } kSteps[] = {
            {"a user preset from the editor's list",
             [&]
             {
                 gui.LoadPresetItem(&plug.GetPresets().GetUserPresets().GetAt(0));
                 gui.RecordHistoryStep();
             },
             0.25, reread},
            {"undo", [&] { runAction("Undo"); }, 1.5, gainEdit},
            {"redo", [&] { runAction("Redo"); }, 0.25, gainEdit},
            {"revert after a move",
             [&]
             {
                 move(1.75);
                 static_cast<void>(host.Take());
                 gui.SetCurrentPresetAbsolutePath(quiet.c_str());
                 gui.RevertCurrentPreset();
             },
             0.25, reread},
        };
        for (const auto& step : kSteps)
        {
            SCOPED_TRACE(step.name);
            step.run();
            EXPECT_EQ(gain.GetValue(), step.gain);
            // Without the processor's timer: the host heard of it before the command returned.
            EXPECT_EQ(host.Take(), step.calls);
            EXPECT_EQ(FindMisreadValues(host, controller), "");
        }
        EXPECT_TRUE(host.isOnMainThreadOnly);
        ASSERT_EQ(controller.setComponentHandler(nullptr), Steinberg::kResultOk);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace MirrenExt::VST3Plugin::Testing
