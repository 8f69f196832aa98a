// The default skin's text boxes hold what their values can take: a paste of 100,000 characters
// into bus 1's TO HOST leaves the longest host name (253 bytes), into IN1's RECORDING FILE a name
// that leaves room within a file name's 255 bytes for the take's time stamp, number and ".wav"
// (200 bytes); the mixer receives the same, and the box answers at once.
#include "tests/PluginsFilters/DefaultSkinEditor.h"
#include "tests/PluginsFilters/DefaultSkinPlaces.h"

#include "Mirren/System/Clipboard.h"
#include "Mirren/System/ClipboardFormats.h"

#include <gtest/gtest.h>

#include <string>

namespace PluginsFilters
{
namespace DefaultSkinTextBoxTestLocal
{

using Testing::CDefaultSkinEditor;

class DefaultSkinTextBoxTest : public Testing::CDefaultSkinTestBase
{
};

TEST_F(DefaultSkinTextBoxTest, APastedLongTextIsCutToWhatTheValueTakes)
{
    struct CBox
    {
        const char* name;
        int page;
        Mirren::Core::C2DPoint place;
        // The mixer's input string the box edits.
        int string;
        std::size_t limit;
    };
    const CBox boxes[] = {
        {"bus 1's TO HOST", 1, Testing::kBusOneHostBox, 10, 253},
        {"IN1's RECORDING FILE", 0, {70, 623}, 0, 200},
    };
    std::string pasted;
    while (pasted.size() < 100'000)
        pasted += "studio-b" + std::to_string(pasted.size()) + ".";
    pasted.resize(100'000);
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    for (const CBox& box : boxes)
    {
        SCOPED_TRACE(box.name);
        auto* const clipboard = Mirren::System::GetSystemClipboard();
        ASSERT_TRUE(clipboard->Clear());
        ASSERT_TRUE(clipboard->SetData(pasted.c_str(), static_cast<int>(pasted.size() + 1),
                                       Mirren::Win32::GetUnicodeTextFormatName()));
        CDefaultSkinEditor::ClickAt(Testing::TabX(box.page), Testing::kTabsY);
        // The click selects the box's text, which the paste replaces.
        CDefaultSkinEditor::ClickAt(box.place.x, box.place.y);
        Corvex::Testing::PressKeyTranslated('V', true);
        Corvex::Testing::PressKeyTranslated(Platform::Vk::Return);
        CDefaultSkinEditor::Refresh();
        const std::string taken = editor.GetMixerString(box.string);
        EXPECT_EQ(taken.size(), box.limit);
        EXPECT_TRUE(taken == pasted.substr(0, box.limit)) << "not the paste's beginning";
    }
}

} // namespace DefaultSkinTextBoxTestLocal
} // namespace PluginsFilters
