// The cursor shown over our windows on the server: a loaded cursor's picture and hot spot, and
// no cursor at all.
#include "X11TestSupport.h"

#include <cstring>

namespace Platform::X11::Testing
{

namespace X11CursorTestDetail
{

// Cairo hands over the PNG in pieces, so each call adds to the end of the vector passed as
// closure. The success status lets cairo go on to the next piece.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* const bytes = static_cast<std::vector<unsigned char>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Appends the low size bytes of value, lowest byte first: 22 in four bytes becomes 22, 0, 0, 0.
void PutWord(std::vector<unsigned char>& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A cursor file of a square of the colour (one corner clear), with a PNG picture.
std::vector<unsigned char> MakeCursorFile(int side, std::uint32_t argb, int hotX, int hotY)
{
    cairo_surface_t* const image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* const context = cairo_create(image);
    cairo_set_source_rgb(context, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                         (argb & 0xFF) / 255.0);
    cairo_paint(context);
    // A clear corner keeps the picture's alpha in the file (an opaque one is written as RGB).
    cairo_set_operator(context, CAIRO_OPERATOR_CLEAR);
    // The clear pixel is the bottom right one, so the top left one, which the test compares, keeps
    // the full colour.
    cairo_rectangle(context, side - 1, side - 1, 1, 1);
    cairo_fill(context);
    cairo_destroy(context);
    std::vector<unsigned char> png;
    cairo_surface_write_to_png_stream(image, &AppendBytes, &png);
    cairo_surface_destroy(image);
    std::vector<unsigned char> file;
    PutWord(file, 0, 2);
    PutWord(file, 2, 2);
    PutWord(file, 1, 2);
    // Width and height take one byte each, so a side above 255 would not fit.
    file.push_back(static_cast<unsigned char>(side));
    file.push_back(static_cast<unsigned char>(side));
    file.push_back(0);
    file.push_back(0);
    PutWord(file, static_cast<std::uint32_t>(hotX), 2);
    PutWord(file, static_cast<std::uint32_t>(hotY), 2);
    PutWord(file, static_cast<std::uint32_t>(png.size()), 4);
    // Where the PNG starts: 6 bytes of header and 16 of the single entry precede it. A field added
    // above would move this offset.
    PutWord(file, 22, 4);
    file.insert(file.end(), png.begin(), png.end());
    return file;
}

} // namespace X11CursorTestDetail

using namespace X11CursorTestDetail;

class X11CursorTest : public CX11Test
{
};

TEST_F(X11CursorTest, ShowsALoadedCursorsPictureAndNoCursor)
{
    int eventBase = 0;
    int errorBase = 0;
    ASSERT_TRUE(XFixesQueryExtension(other, &eventBase, &errorBase));
    const WindowHandle window = MakeWindow(Style::Popup | Style::Visible, {200, 200, 400, 400});
    // The pointer is moved only once the window is viewable; before that the server would show the
    // cursor of whatever lies there instead.
    ASSERT_TRUE(RunUntil(
        [&]
        {
            XWindowAttributes attributes{};
            return XGetWindowAttributes(other, GetXWindow(window), &attributes) &&
                   attributes.map_state == IsViewable;
        }));
    XTestFakeMotionEvent(other, DefaultScreen(other), 300, 300, CurrentTime);
    const std::vector<unsigned char> file = MakeCursorFile(32, 0xFFC81E1E, 2, 3);
    const CursorHandle cursor = LoadCursorFromMemory(file.data(), file.size());
    ASSERT_NE(cursor, kNoCursor);

    const struct
    {
        CursorHandle shown;
        int side;
        int hotX;
        int hotY;
        // The first pixel as ARGB. With no cursor set, a single fully clear pixel is expected.
        unsigned long pixel;
    } cases[] = {{cursor, 32, 2, 3, 0xFFC81E1E}, {kNoCursor, 1, 0, 0, 0}};
    for (const auto& c : cases)
    {
        SetCursor(c.shown);
        RunUntil([] { return true; });
        // The image is read over another connection, and the server keeps no order between the
        // two. Without this sync it could still report the previous cursor.
        XSync(GetDisplay(), False);
        XFixesCursorImage* const image = XFixesGetCursorImage(other);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, c.side);
        EXPECT_EQ(image->height, c.side);
        EXPECT_EQ(image->xhot, c.hotX);
        EXPECT_EQ(image->yhot, c.hotY);
        // The pixels are unsigned longs, which may be 64 bits wide, while only the low 32 hold the
        // colour.
        EXPECT_EQ(image->pixels[0] & 0xFFFFFFFF, c.pixel);
        XFree(image);
    }
    // The arrow replaces the empty cursor of the last case before the loaded one is destroyed.
    SetCursor(LoadCursor(nullptr, Idc::Arrow));
    RunUntil([] { return true; });
    DestroyCursor(cursor);
}

} // namespace Platform::X11::Testing
