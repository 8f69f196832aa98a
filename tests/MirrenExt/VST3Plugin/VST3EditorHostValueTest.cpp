// A value the host sets through the controller while the editor is open: the skin's knob and
// value text move to it on the editor's next refresh, on the headless desktop. Back at the value
// it had, the editor shows the very picture it opened with.
#include "tests/MirrenExt/VST3Plugin/EditorPictureSupport.h"

#include "tests/Platform/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace MirrenExt::VST3Plugin::Testing
{
namespace
{

using VST3EditorHostValueTest = Platform::Testing::CWindowTest;

TEST_F(VST3EditorHostValueTest, AValueTheHostSetsShowsOnTheNextRefresh)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("vst3-editor-host-value-" + std::to_string(getpid()));
    CStructuredEditorSkin::WriteInto(folder);
    {
        CHeadlessEditor editor((folder / "default.xml").string());
        ASSERT_TRUE(editor.IsReady());
        ASSERT_TRUE(editor.Open());
        // The gain's default, 1 of 0 to 2.
        EXPECT_DOUBLE_EQ(editor.GetShownGain(), 1.0);
        cairo_surface_t* const opened = editor.Capture();
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(cairo_image_surface_get_width(opened), CStructuredEditorSkin::kWidth);
        EXPECT_EQ(cairo_image_surface_get_height(opened), CStructuredEditorSkin::kHeight);

        const struct
        {
            double normalized;
            double gain;
        } kSteps[] = {{0.875, 1.75}, {0.0, 0.0}, {1.0, 2.0}, {0.5, 1.0}};
        cairo_surface_t* shown = cairo_surface_reference(opened);
        for (const auto& step : kSteps)
        {
            SCOPED_TRACE(step.normalized);
            ASSERT_EQ(editor.GetController().setParamNormalized(CStructuredEditorSkin::kGainId,
                                                                step.normalized),
                      Steinberg::kResultOk);
            CHeadlessEditor::Refresh();
            EXPECT_DOUBLE_EQ(editor.GetShownGain(), step.gain);
            cairo_surface_t* const refreshed = editor.Capture();
            ASSERT_NE(refreshed, nullptr);
            EXPECT_FALSE(AreSamePictures(shown, refreshed, 0)) << "the picture did not move";
            cairo_surface_destroy(shown);
            shown = refreshed;
        }
        std::string where;
        EXPECT_TRUE(AreSamePictures(opened, shown, 0, &where)) << where;
        cairo_surface_destroy(shown);
        cairo_surface_destroy(opened);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace MirrenExt::VST3Plugin::Testing
