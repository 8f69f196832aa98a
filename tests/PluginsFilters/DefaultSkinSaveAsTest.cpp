// The product's Save As as a musician meets it, with the default skin's editor on the headless
// desktop and the plug-in's own presets: a name it cannot write is refused before anything is
// written, saying why, and leaves the preset's name, mark and folder as they were; saving over
// a preset asks first, and No keeps the old file.
#include "tests/PluginsFilters/DefaultSkinEditor.h"
#include "tests/PluginsFilters/DefaultSkinPlaces.h"
#include "tests/Support/TranslatedKeys.h"

#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Platform/Dialog.h"
#include "Platform/Mouse.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace PluginsFilters
{
namespace DefaultSkinSaveAsTestLocal
{

using Testing::CDefaultSkinEditor;


std::string ReadFileText(const std::filesystem::path& path)
{
    std::ifstream input(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

class DefaultSkinSaveAsTest : public Testing::CDefaultSkinTestBase
{
protected:
    // The save dialog answers what is typed, after the folder it opens in, once (nothing typed,
    // as in a dialog opened again after a No to the overwrite question: cancelled); every
    // message box is recorded and answered with boxAnswer.
    void AnswerDialogs()
    {
        Platform::Headless::CDialogResponder responder;
        responder.file = [this](const Platform::CFileRequest& request)
        {
            requests.push_back(request);
            if (typed.empty())
                return Platform::CFileAnswer{};
            return Platform::CFileAnswer{request.initialFolder + "/" + std::exchange(typed, {}),
                                         0};
        };
        responder.messageBox = [this](const Platform::CMessageBoxRequest& request)
        {
            boxes.push_back(request.caption + ": " + request.text);
            return boxAnswer;
        };
        Platform::Headless::SetDialogResponder(responder);
    }
    // Types a new send port into bus 1's PORT field on the Network page: the preset is marked
    // changed.
    static void ChangeTheSetting(CDefaultSkinEditor&, double value)
    {
        CDefaultSkinEditor::ClickAt(Testing::TabX(1), Testing::kTabsY);
        Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
        CDefaultSkinEditor::ClickAt(Testing::kBusOnePortField.x, Testing::kBusOnePortField.y);
        Corvex::Testing::TypeTranslated(std::to_string(static_cast<int>(value)).c_str());
        Corvex::Testing::PressKeyTranslated(Platform::Vk::Return);
        CDefaultSkinEditor::Refresh();
        Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
    }
    static bool IsMarkedChanged(CDefaultSkinEditor& editor)
    {
        const auto* const mark = editor.GetEditor()
                                     .GetGUISkinWidget()
                                     .GetSkinData()
                                     .GetSkinModel()
                                     ->GetObjects()
                                     .GetTypedObject<Mirren::AppEngine::ISkinModel::ConstParam>(
                                         "current_preset.modified", false);
        EXPECT_NE(mark, nullptr);
        return mark != nullptr && mark->GetValue() != 0.0;
    }
    static std::string PresetName(CDefaultSkinEditor& editor)
    {
        return editor.GetEditor().GetCurrentPresetName().c_str();
    }
    // Save As... with the name typed, and the editor's refresh after it.
    void SaveAs(CDefaultSkinEditor& editor, const std::string& name)
    {
        typed = name;
        editor.GetEditor().SavePresetAs();
        CDefaultSkinEditor::Refresh();
    }

    std::string typed;
    std::vector<Platform::CFileRequest> requests;
    std::vector<std::string> boxes;
    int boxAnswer = Platform::DialogId::Ok;
};

TEST_F(DefaultSkinSaveAsTest, ARefusedNameLeavesThePresetAsItWasAndSaysWhy)
{
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    AnswerDialogs();
    const std::filesystem::path folder(
        editor.GetEditor().GetConnections().dataPaths->GetUserPresetsFolderPath());
    SaveAs(editor, "Half");
    ASSERT_TRUE(std::filesystem::exists(folder / "Half.preset"));
    ASSERT_EQ(PresetName(editor), "Half");
    ChangeTheSetting(editor, 9123.0);
    ASSERT_TRUE(IsMarkedChanged(editor));
    const std::string userPreset = editor.GetEditor().GetUserPresetPath().c_str();

    const struct
    {
        std::string name;
        std::string why;
    } kCases[] = {
        {"a/b", "A preset name cannot contain \"/\" or \"\\\": \"a/b.preset\"."},
        {"../Escaped", "A preset name cannot contain \"/\" or \"\\\": \"../Escaped.preset\"."},
        {std::string(300, 'n'),
         "The name is too long: 307 bytes, where the folder takes at most 255."},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name.substr(0, 12));
        boxes.clear();
        requests.clear();
        SaveAs(editor, c.name);
        EXPECT_EQ(boxes, std::vector<std::string>{"Save Preset Error: Could not save preset file. " +
                                                  c.why});
        EXPECT_EQ(PresetName(editor), "Half");
        EXPECT_TRUE(IsMarkedChanged(editor));
        EXPECT_EQ(editor.GetEditor().GetUserPresetPath().c_str(), userPreset);
        // The next Save As opens where this one did, with the preset's name; it is cancelled.
        SaveAs(editor, "");
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].initialFolder, requests[0].initialFolder);
        EXPECT_EQ(requests[1].fileName, "Half.preset");
    }
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "Escaped.preset"));
    EXPECT_FALSE(std::filesystem::exists(folder / "a"));
}

TEST_F(DefaultSkinSaveAsTest, SavingOverAPresetAsksAndNoKeepsTheOldFile)
{
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    AnswerDialogs();
    const std::filesystem::path half =
        std::filesystem::path(
            editor.GetEditor().GetConnections().dataPaths->GetUserPresetsFolderPath()) /
        "Half.preset";
    SaveAs(editor, "Half");
    const std::string saved = ReadFileText(half);
    ASSERT_FALSE(saved.empty());
    ChangeTheSetting(editor, 9124.0);

    boxes.clear();
    boxAnswer = Platform::DialogId::No;
    SaveAs(editor, "Half");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Save Preset As: " + half.string() +
                            " already exists.\nDo you want to replace it?");
    EXPECT_EQ(ReadFileText(half), saved);
    EXPECT_TRUE(IsMarkedChanged(editor));

    boxes.clear();
    boxAnswer = Platform::DialogId::Yes;
    SaveAs(editor, "Half");
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_NE(ReadFileText(half), saved);
    EXPECT_FALSE(IsMarkedChanged(editor));
}

} // namespace DefaultSkinSaveAsTestLocal
} // namespace PluginsFilters
