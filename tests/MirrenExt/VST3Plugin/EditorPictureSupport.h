// The test module's editor as the headless desktop shows it: an instance of the test module's
// processor and controller with the real skin editor over a skin file of the test's, opened in a
// host window of ours as the editor view opens it, its picture captured; and a skin with some
// structure (a film-strip knob, a label and the gain's value in a font of its own, colours) that
// the editor tests show both here and in a real host, and one whose button counts into a value of
// its own.
#pragma once

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsParams.h"
#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "MirrenExt/VST3Plugin/VST3Plug.h"
#include "Platform/Headless/Capture.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Input.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/MirrenExt/VST3Plugin/VST3TestCore.h"
#include "tests/Support/HeadlessEditorHost.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace MirrenExt::VST3Plugin::Testing
{

// The structured skin: a knob of kKnobFrames pictures bound to the gain, the label "Gain" and the
// gain's value in the fixture font, on a background and in colours of their own.
struct CStructuredEditorSkin
{
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 120;
    static constexpr int kKnobSide = 48;
    static constexpr int kKnobFrames = 9;
    // The VST3 id of the gain (the test core's second input parameter).
    static constexpr unsigned kGainId = 1;

    static std::string GetText()
    {
        return "<SKIN width='240' height='120' background_color='#203040'>"
               "<LOAD_FONT file='mono.ttf'/>"
               "<ROW spacing='12' h_margin='16' v_margin='36'>"
               "<IMAGE_PARAM_KNOB param_id='dsp.input1' image='knob.png' images_count='9'/>"
               "<COLUMN spacing='4'>"
               "<TEXT value='Gain' font_face='Corvex Fixture Mono' font_size='14' "
               "text_color='#F0D060' width='140' height='18'/>"
               "<PARAM_TEXT param_id='dsp.input1' font_face='Corvex Fixture Mono' "
               "font_size='14' text_color='#80E0B0' width='140' height='18'/>"
               "</COLUMN></ROW></SKIN>";
    }

    // A skin of the same font whose left half is a button counting into a value of the skin's
    // own model, which its right half shows.
    static std::string GetCounterText()
    {
        return "<SKIN width='240' height='120' background_color='#203040'>"
               "<LOAD_FONT file='mono.ttf'/>"
               "<MODEL><PARAM id='clicks' type='integer' max='9'/></MODEL><ROW spacing='0'>"
               "<INVISIBLE_PARAM_BUTTON param_id='clicks' width='120' height='120'/>"
               "<PARAM_TEXT param_id='clicks' font_face='Corvex Fixture Mono' font_size='20' "
               "text_color='#F0D060' width='120' height='120'/></ROW></SKIN>";
    }

    // Writes the skin text as default.xml into folder with the pictures and the font it names.
    static void WriteInto(const std::filesystem::path& folder, const std::string& text = GetText())
    {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "default.xml") << text;
        std::filesystem::copy_file(std::string(CORVEX_FIXTURES_DIR) +
                                       "/fonts/private/CorvexFixtureMono.ttf",
                                   folder / "mono.ttf",
                                   std::filesystem::copy_options::overwrite_existing);
        WriteKnobStrip((folder / "knob.png").string());
    }

    // A vertical film strip: a dark disc with a light pointer turning from -135 to 135 degrees,
    // drawn antialiased, so that its edges carry the blends a real knob has.
    static void WriteKnobStrip(const std::string& path)
    {
        cairo_surface_t* const strip = cairo_image_surface_create(
            CAIRO_FORMAT_ARGB32, kKnobSide, kKnobSide * kKnobFrames);
        cairo_t* const cr = cairo_create(strip);
        const double centre = kKnobSide / 2.0;
        for (int frame = 0; frame < kKnobFrames; ++frame)
        {
            const double top = static_cast<double>(frame) * kKnobSide;
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.15);
            cairo_arc(cr, centre, top + centre, centre - 3.0, 0.0, 2.0 * M_PI);
            cairo_fill(cr);
            const double degrees = -135.0 + 270.0 * frame / (kKnobFrames - 1);
            const double radians = (degrees - 90.0) * M_PI / 180.0;
            cairo_set_source_rgb(cr, 0.95, 0.6, 0.2);
            cairo_set_line_width(cr, 4.0);
            cairo_move_to(cr, centre, top + centre);
            cairo_line_to(cr, centre + (centre - 8.0) * std::cos(radians),
                          top + centre + (centre - 8.0) * std::sin(radians));
            cairo_stroke(cr);
        }
        cairo_destroy(cr);
        EXPECT_EQ(cairo_surface_write_to_png(strip, path.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(strip);
    }
};

using Corvex::Testing::CHeadlessEditorHostWindow;

// One instance on the headless desktop, as the editor view drives it on the host's UI thread.
// The caller resets the desktop around it.
class CHeadlessEditor
{
public:
    // skinPath is the skin the editor shows in place of the data folder's default skin.
    explicit CHeadlessEditor(const std::string& skinPath)
    {
        if (!home.IsReady())
            return;
        Mirren::Audio::Plugin::CAudioPluginInternalsParams params;
        params.core = new CVST3TestCore();
        params.packageInfo = &package;
        editor = new Mirren::Audio::Plugin::CAudioPluginSkinGUI();
        params.gui = editor;
        plug = new CVST3Plug(params);
        if (plug->initialize(nullptr) != Steinberg::kResultOk)
            return;
        editor->GetSkinChoice().SetSkinFilePath(skinPath.c_str());
        editor->GetSkinChoice().SetUsingDefaultSkin(false);
        isReady = true;
    }
    ~CHeadlessEditor()
    {
        if (plug == nullptr)
            return;
        editor->Close();
        host.Destroy();
        plug->terminate();
        plug->release();
    }
    CHeadlessEditor(const CHeadlessEditor&) = delete;
    CHeadlessEditor& operator=(const CHeadlessEditor&) = delete;

    [[nodiscard]] bool IsReady() const { return isReady; }
    [[nodiscard]] CVST3Controller& GetController() { return plug->GetController(); }
    // The instance as the component of an editor view.
    [[nodiscard]] CVST3Plug& GetPlug() { return *plug; }
    [[nodiscard]] Mirren::Audio::Plugin::CAudioPluginSkinGUI& GetEditor() { return *editor; }

    // Opens the editor in a host window of ours at the screen's corner, as the view does in the
    // host's window (open, then shown), and lets its first paint happen.
    bool Open()
    {
        if (!Corvex::Testing::OpenEditorInHost(
                *editor, host, {CStructuredEditorSkin::kWidth, CStructuredEditorSkin::kHeight}))
            return false;
        Refresh();
        return editor->GetNativeHandle() != Platform::kNoWindow;
    }
    // Time for the editor's timers: what the next refreshes show.
    static void Refresh() { Corvex::Testing::AdvanceEditorTime(4); }
    // The editor's picture as its window presents it now; the caller destroys it.
    [[nodiscard]] cairo_surface_t* Capture() const
    {
        return Platform::Headless::Capture(editor->GetNativeHandle());
    }
    // The value the skin's model holds for id (-1 when it has none).
    [[nodiscard]] double GetShownValue(const char* id)
    {
        const auto* const param =
            editor->GetGUISkinWidget().GetSkinData().GetSkinModel()->GetObjects()
                .GetTypedObject<Mirren::AppEngine::ISkinModel::ConstParam>(id, false);
        return param != nullptr ? param->GetValue() : -1.0;
    }
    [[nodiscard]] double GetShownGain() { return GetShownValue("dsp.input1"); }
    // A left click at that point of the editor, which is at the screen's corner.
    static void ClickAt(int x, int y)
    {
        Corvex::Testing::LeftClickOnScreen(x, y);
        Refresh();
    }

private:
    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    const Mirren::Audio::Plugin::CPackageInfo package{"Halvern Audio", "VX Corvex Test",
                                                      "Picture"};
    Mirren::Audio::Plugin::CAudioPluginSkinGUI* editor = nullptr;
    CVST3Plug* plug = nullptr;
    CHeadlessEditorHostWindow host;
    bool isReady = false;
};

// Whether two captures have the same size and no pixel with a channel further apart than
// tolerance; where they differ, the first differing pixel in where.
inline bool AreSamePictures(cairo_surface_t* a, cairo_surface_t* b, int tolerance,
                            std::string* where = nullptr)
{
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int width = cairo_image_surface_get_width(a);
    const int height = cairo_image_surface_get_height(a);
    if (width != cairo_image_surface_get_width(b) || height != cairo_image_surface_get_height(b))
    {
        if (where != nullptr)
            *where = "sizes differ";
        return false;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto* const rowA = cairo_image_surface_get_data(a) +
                                     static_cast<std::ptrdiff_t>(y) *
                                         cairo_image_surface_get_stride(a);
            const auto* const rowB = cairo_image_surface_get_data(b) +
                                     static_cast<std::ptrdiff_t>(y) *
                                         cairo_image_surface_get_stride(b);
            for (int channel = 0; channel < 3; ++channel)
                if (std::abs(rowA[4 * x + channel] - rowB[4 * x + channel]) > tolerance)
                {
                    if (where != nullptr)
                        *where = std::to_string(x) + "," + std::to_string(y);
                    return false;
                }
        }
    return true;
}

} // namespace MirrenExt::VST3Plugin::Testing
