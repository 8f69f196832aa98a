// A temporary skin folder holding one plain skin with a bit of everything a skin's user
// interface is made of (nested rows, columns and a layer stack, a table with rows, coloured
// widgets, a picture, a nine-slice box, an SVG picture in the current colour, a text in the
// fixture font it loads itself, a collection of three items in a row and another of table rows,
// a custom swatch element, a hidden window and an unknown element), its pictures and its font.
// Removed with the object.
#pragma once

#include "tests/Mirren/AppEngine/SkinHalvesPictureSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace Corvex::Testing
{

class CEndToEndSkinFolder
{
public:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 100;

    // name tells the folders of concurrent tests apart.
    explicit CEndToEndSkinFolder(const std::string& name)
        : folder(std::filesystem::temp_directory_path() /
                 ("corvex-end-to-end-" + std::to_string(::getpid()) + "-" + name))
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "fonts");
        std::filesystem::copy_file(std::string(CORVEX_FIXTURES_DIR) +
                                       "/fonts/private/CorvexFixtureMono.ttf",
                                   folder / "fonts" / "mono.ttf");
        Mirren::AppEngine::Testing::WriteHalvesPng((folder / "halves.png").string(), 16, 8);
        WriteBoxPictures();
        std::ofstream(GetSkinPath()) << MakeSkin(GetLogPath());
    }
    ~CEndToEndSkinFolder() { std::filesystem::remove_all(folder); }
    CEndToEndSkinFolder(const CEndToEndSkinFolder&) = delete;
    CEndToEndSkinFolder& operator=(const CEndToEndSkinFolder&) = delete;

    [[nodiscard]] std::string GetSkinPath() const { return (folder / "skin.xml").string(); }
    // The loading report the skin asks for.
    [[nodiscard]] std::string GetLogPath() const { return (folder / "load.log").string(); }
    [[nodiscard]] std::string ReadLog() const
    {
        std::ifstream in(GetLogPath());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    // The nine pieces of "box": 4 x 4 each, corners dark, edges middle grey, centre light.
    void WriteBoxPictures() const
    {
        const char* const pieces[] = {"top_left",    "top",    "top_right",
                                      "left",        "center", "right",
                                      "bottom_left", "bottom", "bottom_right"};
        for (int piece = 0; piece < 9; ++piece)
        {
            const bool isCorner = piece % 2 == 0 && piece != 4;
            const double grey = piece == 4 ? 0.9 : (isCorner ? 0.2 : 0.5);
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
            cairo_t* cr = cairo_create(surface);
            cairo_set_source_rgb(cr, grey, grey, isCorner ? 0.6 : grey);
            cairo_paint(cr);
            cairo_destroy(cr);
            const std::string path =
                (folder / (std::string("box_") + pieces[piece] + ".png")).string();
            EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
            cairo_surface_destroy(surface);
        }
    }

    static std::string MakeSkin(const std::string& logPath)
    {
        return "<SKIN width='160' height='100' background_color='#F0F0F0' name='End to end' "
               "show_info='true' log_file_path='" +
               logPath +
               "'>\n"
               "  <LOAD_FONT file='fonts/mono.ttf'/>\n"
               "  <MODEL><PARAM id='gain' max='10' default='3' persistent='true'/></MODEL>\n"
               "  <COLUMN h_align='left' v_align='top' spacing='4' margin='4'>\n"
               "    <ROW spacing='2'>\n"
               "      <WIDGET width='20' height='20' background_color='#C03030'/>\n"
               "      <LAYER_STACK>\n"
               "        <WIDGET width='20' height='20' background_color='#30A030'/>\n"
               "        <IMAGE image='halves.png'/>\n"
               "      </LAYER_STACK>\n"
               "      <COLLECTION id='strip' count='3'>\n"
               "        <WIDGET width='8' height='20' background_color='#$item_index$030C0'/>\n"
               "      </COLLECTION>\n"
               "      <SWATCH width='24' height='20'/>\n"
               "    </ROW>\n"
               "    <TABLE spacing='2'>\n"
               "      <TABLE_ROW>\n"
               "        <WIDGET width='30' height='12' background_color='#606060'/>\n"
               "        <TEXT value='Gain' font_face='Corvex Fixture Mono' font_size='10' "
               "width='40' height='12'/>\n"
               "      </TABLE_ROW>\n"
               "      <COLLECTION id='rows' count='2'>\n"
               "        <TABLE_ROW>\n"
               "          <WIDGET width='30' height='8' background_color='#$item_index$08080'/>\n"
               "          <CELL width='40' height='8'/>\n"
               "        </TABLE_ROW>\n"
               "      </COLLECTION>\n"
               "    </TABLE>\n"
               "    <ROW spacing='4'>\n"
               "      <IMAGE_GROUP_BOX image='box.png' stretch='true' width='40' height='16'/>\n"
               "      <svg width='16' height='16' viewBox='0 0 16 16' currentcolor='#8040C0'>"
               "<rect x='0' y='0' width='16' height='16' fill='currentColor'/><circle cx='8' "
               "cy='8' r='4' fill='#20A020'/></svg>\n"
               "    </ROW>\n"
               "    <NOT_AN_ELEMENT/>\n"
               "  </COLUMN>\n"
               "  <WINDOW id='extra' visible='false' width='50' height='30' "
               "background_color='#000080'/>\n"
               "</SKIN>\n";
    }

    std::filesystem::path folder;
};

} // namespace Corvex::Testing
