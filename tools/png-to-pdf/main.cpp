// corvex-png-to-pdf: writes a PNG picture as a PDF of one page, the picture's size at 96 pixels
// an inch, for the user manual, whose typesetter places PDF pictures only and reads a plain PDF
// (one image, no object streams, no comments), as this program writes it.
//
//   corvex-png-to-pdf IN.png OUT.pdf
//
// Exits 0 once the PDF is written, 1 when the picture cannot be read or the PDF written, 2 on a
// wrong command line.
#include <cairo.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// PDF points (1/72 inch) per pixel of a picture taken at 96 pixels an inch.
constexpr double kPointsPerPixel = 72.0 / 96.0;

// The picture's pixels as RGB bytes, row after row, on white where it is transparent.
std::vector<unsigned char> ReadRgb(cairo_surface_t* picture, int width, int height)
{
    cairo_surface_t* const flat = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* const context = cairo_create(flat);
    cairo_set_source_rgb(context, 1.0, 1.0, 1.0);
    cairo_paint(context);
    cairo_set_source_surface(context, picture, 0.0, 0.0);
    cairo_paint(context);
    cairo_destroy(context);
    cairo_surface_flush(flat);
    const unsigned char* const data = cairo_image_surface_get_data(flat);
    const int stride = cairo_image_surface_get_stride(flat);
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y)
    {
        const auto* const row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x)
        {
            rgb.push_back(static_cast<unsigned char>(row[x] >> 16));
            rgb.push_back(static_cast<unsigned char>(row[x] >> 8));
            rgb.push_back(static_cast<unsigned char>(row[x]));
        }
    }
    cairo_surface_destroy(flat);
    return rgb;
}

std::string Compress(const std::vector<unsigned char>& bytes)
{
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string compressed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, bytes.data(),
                  static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    compressed.resize(size);
    return compressed;
}

// A PDF of one page that shows the image (width x height pixels, its compressed RGB bytes) over
// the whole page.
std::string MakePdf(int width, int height, const std::string& image)
{
    const double pageWidth = width * kPointsPerPixel;
    const double pageHeight = height * kPointsPerPixel;
    std::ostringstream content;
    content << "q " << pageWidth << " 0 0 " << pageHeight << " 0 0 cm /Im0 Do Q\n";
    std::ostringstream page;
    page << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " << pageWidth << " " << pageHeight
         << "] /Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>";
    std::ostringstream imageHead;
    imageHead << "<< /Type /XObject /Subtype /Image /Width " << width << " /Height " << height
              << " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length "
              << image.size() << " >>\nstream\n";
    std::ostringstream contentHead;
    contentHead << "<< /Length " << content.str().size() << " >>\nstream\n";
    const std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        page.str(),
        imageHead.str() + image + "\nendstream",
        contentHead.str() + content.str() + "endstream",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t index = 0; index < std::size(objects); ++index)
    {
        offsets.push_back(pdf.size());
        pdf += std::to_string(index + 1) + " 0 obj\n" + objects[index] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t offset : offsets)
    {
        char entry[32];
        std::snprintf(entry, sizeof(entry), "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: corvex-png-to-pdf IN.png OUT.pdf\n";
        return kExitUsage;
    }
    cairo_surface_t* const picture = cairo_image_surface_create_from_png(argv[1]);
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS)
    {
        std::cerr << "corvex-png-to-pdf: cannot read " << argv[1] << ": "
                  << cairo_status_to_string(cairo_surface_status(picture)) << "\n";
        cairo_surface_destroy(picture);
        return kExitFailure;
    }
    const int width = cairo_image_surface_get_width(picture);
    const int height = cairo_image_surface_get_height(picture);
    const std::string image = Compress(ReadRgb(picture, width, height));
    cairo_surface_destroy(picture);
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    if (!image.empty())
        file << MakePdf(width, height, image);
    file.close();
    if (image.empty() || !file)
    {
        std::cerr << "corvex-png-to-pdf: cannot write " << argv[2] << "\n";
        return kExitFailure;
    }
    return 0;
}
