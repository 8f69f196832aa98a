// A skin widget loading a generated skin of about 500 containers, texts and images (rows of
// columns, a table, cells, coloured widgets, literal texts and pictures), and its pre-pass alone,
// each as a ratio to a SAX2 reader with an empty handler reading the same file in the same run.
// The loads run without a window, on the headless desktop.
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

constexpr const char* kContainersLoad = "SkinContainersLoad";
constexpr const char* kContainersPrePass = "SkinContainersPrePass";
constexpr const char* kContainersSax = "SaxReader";
// Each group is a column of a widget, a text, an image and a cell: 5 elements, with the rows and
// the table rows around them about 500 in all.
constexpr int kGroups = 96;
constexpr int kGroupsPerRow = 8;

// A 16 x 16 picture of four coloured quarters.
void WriteQuartersPicture(const std::string& path)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    cairo_t* cr = cairo_create(surface);
    const double colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    for (int quarter = 0; quarter < 4; ++quarter)
    {
        cairo_set_source_rgb(cr, colours[quarter][0], colours[quarter][1], colours[quarter][2]);
        cairo_rectangle(cr, (quarter % 2) * 8, (quarter / 2) * 8, 8, 8);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

// Written once per run into a folder of the temporary folder, with its picture.
std::string ContainersSkinFile()
{
    static const std::string path = []
    {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / "corvex-skin-containers-bench";
        std::filesystem::create_directories(folder);
        WriteQuartersPicture((folder / "quarters.png").string());
        const std::string file = (folder / "containers.xml").string();
        std::ofstream out(file);
        out << "<SKIN background_color=\"#202020\">\n  <TABLE spacing=\"2\">\n";
        for (int row = 0; row < kGroups / kGroupsPerRow; ++row)
        {
            out << "    <TABLE_ROW>\n      <ROW spacing=\"1\">\n";
            for (int column = 0; column < kGroupsPerRow; ++column)
            {
                const int i = row * kGroupsPerRow + column;
                out << "        <COLUMN margin=\"1\">\n"
                    << "          <WIDGET width=\"24\" height=\"4\" background_color=\"#"
                    << (i % 2 == 0 ? "3060C0" : "C06030") << "\"/>\n"
                    << "          <TEXT value=\"Group " << i << "\" width=\"40\" height=\"12\"/>\n"
                    << "          <IMAGE image=\"quarters.png\"/>\n"
                    << "          <CELL layout_type=\"row\" width=\"24\" height=\"2\"/>\n"
                    << "        </COLUMN>\n";
            }
            out << "      </ROW>\n    </TABLE_ROW>\n";
        }
        out << "  </TABLE>\n</SKIN>\n";
        return file;
    }();
    return path;
}

void SkinContainersLoad(benchmark::State& state)
{
    BenchSupport::RunSkinWidgetLoads(state, ContainersSkinFile());
}

void SkinContainersPrePass(benchmark::State& state)
{
    Platform::Headless::Reset();
    const std::string file = ContainersSkinFile();
    {
        AppEngine::CGUISkinWidget widget;
        widget.SetShowMessages(false);
        for (auto _ : state)
        {
            if (widget.PreParse(file.c_str()) == nullptr)
            {
                state.SkipWithError("the skin was not pre-parsed");
                break;
            }
        }
    }
    Platform::Headless::Reset();
}

void ContainersSaxReader(benchmark::State& state)
{
    BenchSupport::RunSaxReads(state, ContainersSkinFile());
}

BENCHMARK(SkinContainersLoad)->Name(kContainersLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(SkinContainersPrePass)->Name(kContainersPrePass)->Unit(benchmark::kMillisecond);
BENCHMARK(ContainersSaxReader)->Name(kContainersSax)->Unit(benchmark::kMillisecond);

void PrintContainersRatios(const BenchSupport::CRatioReporter& reporter)
{
    const double load = reporter.GetRatio(kContainersLoad, kContainersSax);
    const double prePass = reporter.GetRatio(kContainersPrePass, kContainersSax);
    if (load > 0.0)
        std::printf("\nSkin of about 500 containers, texts and images loaded in a skin widget / "
                    "SAX2 reader of the same file: %.2f\n",
                    load);
    if (prePass > 0.0)
        std::printf("Its pre-pass alone / SAX2 reader of the same file: %.2f\n", prePass);
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWithRatios(argc, argv, PrintContainersRatios);
}
