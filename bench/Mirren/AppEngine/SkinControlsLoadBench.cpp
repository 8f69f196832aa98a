// A skin widget loading a generated skin of 256 image knobs and 256 parameter texts bound to 256
// parameters of its model (the pre-pass, the model, the widgets with their pictures, fonts and
// bindings), as a ratio to a SAX2 reader with an empty handler reading the same file in the same
// run. The load runs without a window, on the headless desktop.
#include "Mirren/AppEngine/GUISkinWidget.h"

#include "Platform/Headless/Desktop.h"
#include "bench/Support/RatioReport.h"
#include "bench/Support/SkinLoadBench.h"

#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using namespace Mirren;

constexpr const char* kSkinLoad = "SkinControlsLoad";
constexpr const char* kSaxReference = "SaxReader";
constexpr int kControls = 256;

// A film strip of 32 frames of 24 x 24 pixels, one under the other.
void WriteKnobStrip(const std::string& path)
{
    constexpr int kSide = 24;
    constexpr int kFrames = 32;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide * kFrames);
    cairo_t* cr = cairo_create(surface);
    for (int frame = 0; frame < kFrames; ++frame)
    {
        const double grey = static_cast<double>(frame) / (kFrames - 1);
        cairo_set_source_rgb(cr, grey, grey, 1.0 - grey);
        cairo_arc(cr, kSide / 2.0, frame * kSide + kSide / 2.0, kSide / 2.0 - 1.0, 0.0, 6.3);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

// Written once per run into a folder of the temporary folder, with its knob picture.
std::string SkinFile()
{
    static const std::string path = []
    {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / "corvex-skin-controls-bench";
        std::filesystem::create_directories(folder);
        WriteKnobStrip((folder / "knob.png").string());
        const std::string file = (folder / "controls.xml").string();
        std::ofstream out(file);
        out << "<SKIN background_color=\"#202020\">\n  <MODEL>\n";
        for (int i = 0; i < kControls; ++i)
            out << "    <PARAM id=\"p" << i << "\" name=\"Parameter " << i
                << "\" min=\"-24\" max=\"24\" default=\"0\" unit=\"dB\"/>\n";
        out << "  </MODEL>\n  <TABLE>\n";
        for (int row = 0; row < kControls / 16; ++row)
        {
            out << "    <TABLE_ROW>\n";
            for (int column = 0; column < 16; ++column)
            {
                const int i = row * 16 + column;
                out << "      <COLUMN>\n"
                    << "        <IMAGE_PARAM_KNOB id=\"knob" << i << "\" param_id=\"p" << i
                    << "\" image=\"knob.png\" images_count=\"32\"/>\n"
                    << "        <PARAM_TEXT id=\"text" << i << "\" param_id=\"p" << i
                    << "\" value_format=\".1\" width=\"40\" font_size=\"10\"/>\n"
                    << "      </COLUMN>\n";
            }
            out << "    </TABLE_ROW>\n";
        }
        out << "  </TABLE>\n</SKIN>\n";
        return file;
    }();
    return path;
}

void SkinControlsLoad(benchmark::State& state)
{
    BenchSupport::RunSkinWidgetLoads(state, SkinFile());
}

void SaxReader(benchmark::State& state)
{
    BenchSupport::RunSaxReads(state, SkinFile());
}

BENCHMARK(SkinControlsLoad)->Name(kSkinLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(SaxReader)->Name(kSaxReference)->Unit(benchmark::kMillisecond);

void PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    const double ratio = reporter.GetRatio(kSkinLoad, kSaxReference);
    if (ratio > 0.0)
        std::printf("\nSkin of 256 knobs and 256 parameter texts loaded in a skin widget / SAX2 "
                    "reader of the same file: %.2f\n",
                    ratio);
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWithRatios(argc, argv, PrintRatios);
}
