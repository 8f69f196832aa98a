// The skin of parameter controls that the picture tests show in their states (in a headless
// window and in a real window on an X server): a film-strip knob whose strips the tests draw, the
// text of the same parameter and a zoom selector, side by side on black. Their pictures are the
// references in tests/fixtures/skins/controls.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Mirren::AppEngine::Testing
{

constexpr int kControlPictureKnobSide = 24;
constexpr int kControlPictureKnobFrames = 3;
// The skin's size: the knob, the 48-pixel text and the 40-pixel selector in one row.
constexpr int kControlPictureWidth = 112;
constexpr int kControlPictureHeight = 24;
// Where the selector starts, after the knob and the text.
constexpr int kControlPictureSelectorLeft = kControlPictureKnobSide + 48;

// A film strip of three discs, one under the other, growing from a dot to the whole frame, in
// the colour of its state, on a transparent ground.
inline void WriteControlPictureKnobStrip(const std::filesystem::path& path, double red,
                                         double green, double blue)
{
    constexpr int side = kControlPictureKnobSide;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side * kControlPictureKnobFrames);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, red, green, blue);
    for (int frame = 0; frame < kControlPictureKnobFrames; ++frame)
    {
        const double radius = 4.0 + 4.0 * frame;
        cairo_arc(cr, side / 2.0, frame * side + side / 2.0, radius, 0.0,
                  2.0 * 3.14159265358979);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

// Writes the knob's normal, hover and pushed strips (blue, orange, green) into the folder.
inline void WriteControlPictureKnobStrips(const std::filesystem::path& folder)
{
    WriteControlPictureKnobStrip(folder / "knob.png", 0.2, 0.4, 0.9);
    WriteControlPictureKnobStrip(folder / "knob_hover.png", 0.9, 0.6, 0.1);
    WriteControlPictureKnobStrip(folder / "knob_pushed.png", 0.1, 0.7, 0.2);
}

// The skin, over the strips written into the folder: the knob and the text show "gain" (0 to 10,
// white text, red when hovered, green when focused), the selector zooms "zoom" (1 to 4).
inline std::string ControlPictureSkin(const std::filesystem::path& folder)
{
    const std::string knob = (folder / "knob.png").string();
    return "<SKIN background_color='#000000'><MODEL><PARAM id='gain' max='10'/>"
           "<PARAM id='zoom' min='1' max='4'/></MODEL><ROW spacing='0'>"
           "<IMAGE_PARAM_KNOB param_id='gain' images_count='3' image='" +
           knob +
           "'/>"
           "<PARAM_TEXT_CONTROL param_id='gain' width='48' height='24' font_size='12' "
           "text_color='#FFFFFF' text_color_hover='#FF0000' text_color_focus='#00FF00' "
           "value_format='.1'/>"
           "<XY_ZOOM_SELECT_PAD x_zoom_param_id='zoom' width='40' height='24'/>"
           "</ROW></SKIN>";
}

} // namespace Mirren::AppEngine::Testing
