// OpenGL contexts over OSMesa: each context owns the buffer it renders into, sized to its
// window's client area whenever it becomes current.
#include "Platform/OpenGL/GlContext.h"

#include "Platform/DeviceContext.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <GL/osmesa.h>
#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform
{
namespace
{

// One context with the memory it renders into. OSMesa keeps the raw address of pixels while the
// context is current, so the vector may be resized only when OSMesaMakeCurrent follows with the
// new address. Width and height stay 0 until the context first becomes current, which forces the
// first allocation.
struct CGlContextRecord
{
    OSMesaContext context = nullptr;
    WindowHandle window = kNoWindow;
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
};

// State shared by all threads; lock guards every other member. A record pointer from FindContext
// is valid only while the lock is held, since DeleteGlContext can remove the record from another
// thread.
struct CGlRegistry
{
    std::mutex lock;
    std::map<std::uint64_t, std::unique_ptr<CGlContextRecord>> contexts;
    std::map<WindowHandle, int> formats;
    // Only counts up, so the handle of a deleted context does not come to mean a newer one.
    std::uint64_t nextContext = 1;
    PixelFormatChooser chooser = nullptr;
};

CGlRegistry& Registry()
{
    static CGlRegistry registry;
    return registry;
}

// Kept per thread, as OSMesa's own current context is. It holds a handle rather than a pointer, so
// SwapBuffers looks the record up again and fails if it is gone.
thread_local GlContextHandle currentContext = kNoGlContext;

// Forgets the formats of windows that are gone; registry locked.
void PruneDeadWindows(CGlRegistry& registry)
{
    // erase returns the following entry, so the iterator is advanced in only one of the two
    // branches.
    for (auto entry = registry.formats.begin(); entry != registry.formats.end();)
        entry = IsWindow(entry->first) ? std::next(entry) : registry.formats.erase(entry);
}

CGlContextRecord* FindContext(CGlRegistry& registry, GlContextHandle context)
{
    const auto found = registry.contexts.find(static_cast<std::uint64_t>(context));
    return found != registry.contexts.end() ? found->second.get() : nullptr;
}

} // namespace

int ChoosePixelFormat(DcHandle dc, const CPixelFormatDescriptor& descriptor)
{
    // Only a window's context with the OpenGL flag qualifies; the other descriptor fields do not
    // affect the choice.
    if (WindowFromDC(dc) == kNoWindow || (descriptor.flags & Pfd::SupportOpenGL) == 0)
        return 0;
    return kPlainPixelFormat;
}

bool SetPixelFormat(DcHandle dc, int format, const CPixelFormatDescriptor& /*descriptor*/)
{
    const WindowHandle window = WindowFromDC(dc);
    if (window == kNoWindow || format < 1 || format > kPixelFormatCount)
        return false;
    CGlRegistry& registry = Registry();
    const std::lock_guard<std::mutex> guard(registry.lock);
    PruneDeadWindows(registry);
    // emplace leaves an existing entry alone, so a window's format is fixed by the first call:
    // setting 1 again succeeds, setting another value afterwards answers false and changes
    // nothing.
    const auto [entry, isNew] = registry.formats.emplace(window, format);
    return isNew || entry->second == format;
}

int GetPixelFormat(DcHandle dc)
{
    const WindowHandle window = WindowFromDC(dc);
    CGlRegistry& registry = Registry();
    const std::lock_guard<std::mutex> guard(registry.lock);
    const auto found = registry.formats.find(window);
    // Entries of dead windows remain until the next SetPixelFormat prunes them, hence the IsWindow
    // test.
    return found != registry.formats.end() && IsWindow(window) ? found->second : 0;
}

GlContextHandle CreateGlContext(DcHandle dc)
{
    // SetPixelFormat must have succeeded for the window first. GetPixelFormat takes the registry
    // lock itself, so it is called before the lock below.
    if (GetPixelFormat(dc) == 0)
        return kNoGlContext;
    auto record = std::make_unique<CGlContextRecord>();
    // RGBA colour with 24 depth bits, no stencil or accumulation buffer, and no context to share
    // objects with.
    record->context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (record->context == nullptr)
        return kNoGlContext;
    record->window = WindowFromDC(dc);
    CGlRegistry& registry = Registry();
    const std::lock_guard<std::mutex> guard(registry.lock);
    const std::uint64_t id = registry.nextContext++;
    registry.contexts.emplace(id, std::move(record));
    return static_cast<GlContextHandle>(id);
}

bool DeleteGlContext(GlContextHandle context)
{
    std::unique_ptr<CGlContextRecord> record;
    {
        CGlRegistry& registry = Registry();
        const std::lock_guard<std::mutex> guard(registry.lock);
        const auto found = registry.contexts.find(static_cast<std::uint64_t>(context));
        if (found == registry.contexts.end())
            return false;
        // Taken out of the map under the lock, so no other thread can find it any more; the record
        // and its pixels are freed when this function returns.
        record = std::move(found->second);
        registry.contexts.erase(found);
    }
    // Released first when current on this thread, so that OSMesa does not keep pointing at a
    // buffer about to be freed.
    if (currentContext == context)
    {
        OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
        currentContext = kNoGlContext;
    }
    OSMesaDestroyContext(record->context);
    return true;
}

bool MakeGlCurrent(DcHandle dc, GlContextHandle context)
{
    // Both null means release. A null dc with a real context goes on to the window test below
    // instead.
    if (dc == kNoDc && context == kNoGlContext)
    {
        if (currentContext != kNoGlContext)
            OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
        currentContext = kNoGlContext;
        return true;
    }
    const WindowHandle window = WindowFromDC(dc);
    CRect client;
    if (window == kNoWindow || !GetClientRect(window, client))
        return false;
    CGlRegistry& registry = Registry();
    const std::lock_guard<std::mutex> guard(registry.lock);
    CGlContextRecord* const record = FindContext(registry, context);
    // A context works only with the window it was created for.
    if (record == nullptr || record->window != window)
        return false;
    // An empty client area still gets a 1 by 1 buffer, because OSMesa rejects sizes below 1.
    const int width = std::max(1, client.GetWidth());
    const int height = std::max(1, client.GetHeight());
    if (width != record->width || height != record->height)
    {
        // Four bytes per pixel, so 640 by 480 takes 1,228,800 bytes; the cast makes the whole
        // product size_t, out of int's range limits. A resize clears the picture, while an
        // unchanged size keeps it.
        record->pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
        record->width = width;
        record->height = height;
    }
    if (!OSMesaMakeCurrent(record->context, record->pixels.data(), GL_UNSIGNED_BYTE, width,
            height))
        return false;
    // Set only after OSMesa accepted the context, so a failure leaves the previous handle in
    // place.
    currentContext = context;
    return true;
}

GlContextHandle GetCurrentGlContext()
{
    return currentContext;
}

bool SwapBuffers(DcHandle dc)
{
    const WindowHandle window = WindowFromDC(dc);
    if (window == kNoWindow || currentContext == kNoGlContext)
        return false;
    // Completes pending drawing, so the buffer holds the whole frame before it is copied.
    glFinish();
    CGlRegistry& registry = Registry();
    // A unique_lock, so that it can be released once the pixels are copied, before the slower
    // drawing to the window.
    std::unique_lock<std::mutex> guard(registry.lock);
    const CGlContextRecord* const record = FindContext(registry, currentContext);
    if (record == nullptr || record->window != window)
        return false;
    const int width = record->width;
    const int height = record->height;
    cairo_surface_t* const image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS)
    {
        // Cairo returns an error surface rather than null, and that too is released with destroy.
        cairo_surface_destroy(image);
        return false;
    }
    // Cairo requires a flush before its pixels are written directly and mark_dirty afterwards.
    cairo_surface_flush(image);
    unsigned char* const data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    // Flips the picture: with a height of 480, image row 0 is read from buffer row 479.
    for (int row = 0; row < height; ++row)
    {
        // The buffer's first row is the bottom one.
        const std::uint8_t* source =
            record->pixels.data() + static_cast<std::size_t>(height - 1 - row) * width * 4;
        // The stride is in bytes and may exceed width * 4, so rows are located through it before
        // the cast to 32-bit pixels.
        auto* const target = reinterpret_cast<std::uint32_t*>(data + row * stride);
        // Repacks the bytes R, G, B, A into one 32-bit value: 0x11, 0x22, 0x33 become 0xFF112233.
        // The source alpha is dropped.
        for (int column = 0; column < width; ++column, source += 4)
            target[column] = 0xFF000000u | (std::uint32_t{source[0]} << 16) |
                             (std::uint32_t{source[1]} << 8) | source[2];
    }
    guard.unlock();
    cairo_surface_mark_dirty(image);
    cairo_t* const cairo = CreateDcCairoContext(dc);
    if (cairo == nullptr)
    {
        cairo_surface_destroy(image);
        return false;
    }
    // Replaces what the window shows instead of blending over it.
    cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cairo, image, 0, 0);
    cairo_paint(cairo);
    cairo_destroy(cairo);
    cairo_surface_destroy(image);
    return true;
}

void* GlGetProcAddress(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // This one name is answered with the registered chooser, or null while none is set; other
    // names go to OSMesa.
    if (std::strcmp(name, "wglChoosePixelFormatARB") == 0)
    {
        CGlRegistry& registry = Registry();
        const std::lock_guard<std::mutex> guard(registry.lock);
        return reinterpret_cast<void*>(registry.chooser);
    }
    return reinterpret_cast<void*>(OSMesaGetProcAddress(name));
}

void SetPixelFormatChooser(PixelFormatChooser chooser)
{
    CGlRegistry& registry = Registry();
    const std::lock_guard<std::mutex> guard(registry.lock);
    registry.chooser = chooser;
}

} // namespace Platform
