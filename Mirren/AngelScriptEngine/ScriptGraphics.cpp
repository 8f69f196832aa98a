// The graphics module: scripts draw through a context over a draw surface (the canvas's current
// surface, or one painting into a bitmap), load, create and save bitmaps, and make patterns.
#include "Mirren/AngelScriptEngine/ScriptModules.h"

#include "Mirren/AngelScriptEngine/ASRegistration.h"
#include "Mirren/AngelScriptEngine/GenericCall.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/Graphics/Bitmap.h"
#include "Mirren/Graphics/BitmapFunctions.h"
#include "Mirren/Graphics/CurrentDrawSurface.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Mirren/Graphics/ImageLoading.h"
#include "Platform/Types.h"

#include <angelscript.h>
#include <angelscript/aswrappedcall.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <initializer_list>
#include <string>
#include <utility>

namespace Mirren::AngelScriptEngine
{
namespace
{

namespace G = Mirren::Graphics;

// The script's value types, plain data with the framework's layout.
struct CScriptXY
{
    // The registration publishes the size and the offsets of these fields, and the result flags
    // promise floating-point members only; a member of another kind would break how results travel
    // back to scripts.
    double x;
    double y;
};

struct CScriptRectangle
{
    // Two pairs make 32 bytes, which is more than System V returns in registers, so a native that
    // answers this type writes it through a hidden return pointer.
    CScriptXY origin;
    CScriptXY size;
};

// Counted atomically: a handle can reach a script thread inside an any.
class CScriptCounted
{
public:
    CScriptCounted() = default;
    // A copy would carry its own count while sharing what the derived class owns, so copying is
    // ruled out.
    CScriptCounted(const CScriptCounted&) = delete;
    CScriptCounted& operator=(const CScriptCounted&) = delete;
    // Release deletes through this base class, so the destructor has to be virtual for the derived
    // wrappers to free what they hold.
    virtual ~CScriptCounted() = default;

    // Relaxed order is enough, as whoever adds a reference already holds one and the object cannot
    // vanish meanwhile.
    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        // fetch_sub answers the count before the subtraction, so 1 means this was the last
        // reference. The acquire and release order makes writes by other threads visible before
        // the object is destroyed.
        if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

private:
    // Starts at 1 for the creator. Functions that return a new wrapper pass that reference on to
    // the script as its handle, so they must not call AddRef as well.
    std::atomic<int32_t> refCount{1};
};

class DrawSurfaceWrapper;

class BitmapWrapper final : public CScriptCounted
{
public:
    // Takes ownership of bitmap, which must come from new.
    explicit BitmapWrapper(G::IBitmap* bitmap) : bitmap(bitmap) {}

    [[nodiscard]] G::IBitmap& Get() const { return *bitmap; }
    [[nodiscard]] int GetWidth() const { return bitmap->GetSize().width; }
    [[nodiscard]] int GetHeight() const { return bitmap->GetSize().height; }
    // Defined after DrawSurfaceWrapper, whose constructor it needs.
    DrawSurfaceWrapper* BuildContext();

private:
    std::unique_ptr<G::IBitmap> bitmap;
};

// Setting the exception does not leave the native function: it runs on to its return and the
// script stops after that, so callers still have to answer something. Without an active context
// the text is dropped.
void RaiseScriptException(const char* text)
{
    if (asIScriptContext* context = asGetActiveContext())
        context->SetException(text);
}

// A context over a surface. One made over the canvas's current surface works only during the
// draw that made it: afterwards its operations do nothing and its getters raise. One made by a
// bitmap owns its surface and holds the bitmap, so that the pixels it paints outlive it.
class DrawSurfaceWrapper final : public CScriptCounted
{
public:
    // bitmap decides ownership: null means the surface is borrowed from the canvas, anything else
    // means this object owns the surface and adds its own reference to the bitmap. The serial is
    // noted now so that Live can later tell whether the same draw is still going on.
    DrawSurfaceWrapper(G::IDrawSurface* surface, BitmapWrapper* bitmap)
        : surface(surface), bitmap(bitmap), serial(G::GetCurrentDrawSurfaceSerial())
    {
        if (bitmap != nullptr)
            bitmap->AddRef();
    }
    ~DrawSurfaceWrapper() override
    {
        if (bitmap != nullptr)
        {
            // The surface goes first, as it paints into the bitmap, whose last reference may be
            // the one released next. A borrowed surface is left alone.
            delete surface;
            bitmap->Release();
        }
    }

    // The surface while it may be drawn on, else null.
    [[nodiscard]] G::IDrawSurface* Live() const
    {
        // An owned surface lives as long as this object, so it does not depend on the canvas's
        // draw.
        if (bitmap != nullptr)
            return surface;
        // The pointer alone is not enough, since a later draw may use the same surface or another
        // one at the same address. A context made at serial 7 answers null once the serial is 8,
        // even if the pointers match.
        return G::GetCurrentDrawSurface() == surface && G::GetCurrentDrawSurfaceSerial() == serial
                   ? surface
                   : nullptr;
    }
    // The surface, or null with a script exception raised.
    [[nodiscard]] G::IDrawSurface* LiveOrRaise() const
    {
        G::IDrawSurface* live = Live();
        if (live == nullptr)
            RaiseScriptException("The drawing context is no longer valid");
        return live;
    }

    // The getters answer interfaces that belong to the surface and are not counted. They raise
    // when the context is dead because the script expects a reference and has nothing to go on
    // with, unlike the drawing operations below, which can simply do nothing.
    G::IDrawSettings* GetSettings() { return Get(&G::IDrawSurface::GetSettings); }
    G::IDrawPath* GetPath() { return Get(&G::IDrawSurface::GetPath); }
    G::IDrawPatternSelect* GetSource() { return Get(&G::IDrawSurface::GetSource); }
    G::IDrawPatternSelect* GetMask() { return Get(&G::IDrawSurface::GetMask); }
    G::IDrawTransform* GetTransform() { return Get(&G::IDrawSurface::GetTransform); }
    G::IDrawFont* GetFont() { return Get(&G::IDrawSurface::GetFont); }
    G::IDrawPatternFactory* GetPatterns() { return Get(&G::IDrawSurface::GetPatterns); }

    void Paint() { Do(&G::IDrawSurface::Paint); }
    // Repeats the check of Do by hand, because Do only takes operations without arguments;
    // WriteText does the same.
    void PaintWithAlpha(double alpha)
    {
        if (G::IDrawSurface* live = Live())
            live->PaintWithAlpha(alpha);
    }
    void PaintWithMask() { Do(&G::IDrawSurface::PaintWithMask); }
    void StrokePath() { Do(&G::IDrawSurface::StrokePath); }
    void FillPath() { Do(&G::IDrawSurface::FillPath); }
    void ClipWithPath() { Do(&G::IDrawSurface::ClipWithPath); }
    void SaveState() { Do(&G::IDrawSurface::SaveState); }
    void RestoreState() { Do(&G::IDrawSurface::RestoreState); }
    void WriteText(const std::string& text)
    {
        if (G::IDrawSurface* live = Live())
            live->WriteText(text.c_str());
    }

private:
    // Takes the getter as a member pointer so that the check for a live surface stands in one
    // place. The null it answers for a dead context always comes with a script exception already
    // raised.
    template<typename T>
    T* Get(T& (G::IDrawSurface::*getter)())
    {
        G::IDrawSurface* live = LiveOrRaise();
        return live != nullptr ? &(live->*getter)() : nullptr;
    }
    // Uses Live rather than LiveOrRaise, so drawing through an outdated context is silently
    // skipped and the script runs on.
    void Do(void (G::IDrawSurface::*operation)())
    {
        if (G::IDrawSurface* live = Live())
            (live->*operation)();
    }

    // Owned only when bitmap is set; otherwise it may dangle after the draw and must be reached
    // through Live, which compares the pointer without following it.
    G::IDrawSurface* surface;
    BitmapWrapper* bitmap;
    // Matters only for a borrowed surface.
    std::uint64_t serial;
};

// The new context takes the surface and a reference to this bitmap. With one script handle the
// bitmap's count goes from 1 to 2; if the script then drops the bitmap it falls to 1, and the
// pixels stay until the context goes too. A surface that cannot be opened gives a null handle.
DrawSurfaceWrapper* BitmapWrapper::BuildContext()
{
    G::IDrawSurface* surface = bitmap->OpenDrawSurface();
    return surface != nullptr ? new DrawSurfaceWrapper(surface, this) : nullptr;
}

// A pattern made by a context's factory acts on that context's surface: it holds the context and
// does nothing once the context no longer draws.
class DrawPatternWrapper : public CScriptCounted
{
public:
    // Takes ownership of pattern, and a reference to owner that keeps the context object, though
    // not a borrowed surface, alive.
    DrawPatternWrapper(G::IDrawPattern* pattern, DrawSurfaceWrapper* owner)
        : pattern(pattern), owner(owner)
    {
        owner->AddRef();
    }
    ~DrawPatternWrapper() override
    {
        // Members are destroyed only after this body, so without the explicit reset the pattern
        // would outlive the context, and with it a surface the context owns.
        pattern.reset();
        owner->Release();
    }

    void SelectAsSource()
    {
        // Selecting changes the state of the context's surface, so it needs a live one; a dead
        // context makes it a silent no-op.
        if (owner->Live() != nullptr)
            pattern->SelectAsSource();
    }
    void SelectAsMask()
    {
        if (owner->Live() != nullptr)
            pattern->SelectAsMask();
    }
    void SetExtend(G::PatternExtend extend) { pattern->SetExtend(extend); }
    void SetFilter(G::PatternFilter filter) { pattern->SetFilter(filter); }

private:
    std::unique_ptr<G::IDrawPattern> pattern;
    DrawSurfaceWrapper* owner;
};

class GradientDrawPatternWrapper final : public DrawPatternWrapper
{
public:
    // The same object is handed to the base, which owns it, and kept here under its own type, so
    // that the colour stops need no cast.
    GradientDrawPatternWrapper(G::IGradientDrawPattern* gradient, DrawSurfaceWrapper* owner)
        : DrawPatternWrapper(gradient, owner), gradient(gradient)
    {
    }

    void AddColorStopRGB(double offset, double r, double g, double b)
    {
        gradient->AddColorStopRGB(offset, r, g, b);
    }
    void AddColorStopRGBA(double offset, double r, double g, double b, double a)
    {
        gradient->AddColorStopRGBA(offset, r, g, b, a);
    }

private:
    // Not owned: the base's pattern pointer frees it, so it must not be deleted here.
    G::IGradientDrawPattern* gradient;
};

BitmapWrapper* LoadImageFile(const std::string& path)
{
    // An empty path and a file that gives no handle both answer null without an exception; the
    // script has to test the handle.
    if (path.empty())
        return nullptr;
    const Platform::GdiHandle handle = G::LoadImageFile(path.c_str());
    if (handle == Platform::GdiHandle{})
        return nullptr;
    return new BitmapWrapper(new G::CBitmap(handle));
}

bool SaveImageFile(const BitmapWrapper& bitmap, const std::string& path)
{
    return G::SaveBitmapAsPNG(bitmap.Get(), path.c_str());
}

BitmapWrapper* CreateBitmap(int width, int height, G::EPixelFormat format)
{
    return new BitmapWrapper(new G::CDIBBitmap(Core::C2DSize(width, height), format));
}

// Makes a new wrapper at each call, so two calls in one draw give separate objects over the same
// surface and share its state. Answers null when there is no current surface.
DrawSurfaceWrapper* GetCurrentContext()
{
    G::IDrawSurface* surface = G::GetCurrentDrawSurface();
    return surface != nullptr ? new DrawSurfaceWrapper(surface, nullptr) : nullptr;
}

// The script strings and value types of the surface's interfaces.
void PathText(G::IDrawPath* path, const std::string& text)
{
    path->Text(text.c_str());
}

void SelectBitmap(G::IDrawPatternSelect* select, const BitmapWrapper& bitmap, double x, double y,
                  G::PatternExtend extend, G::PatternFilter filter)
{
    select->SetBitmap(bitmap.Get(), x, y, extend, filter);
}

void SelectFontFace(G::IDrawFont* font, const std::string& family, G::FontSlant slant,
                    G::FontWeight weight)
{
    font->SelectFontFace(family.c_str(), slant, weight);
}

CScriptXY GetTextSize(G::IDrawFont* font, const std::string& text, G::TextExtentMode mode)
{
    // The framework's result is copied field by field into the script's type, which is the one
    // whose size and layout the engine knows.
    const Geometry::XYCoordinates size = font->GetTextSize(text.c_str(), mode);
    return {size.x, size.y};
}

CScriptRectangle GetTextExtents(G::IDrawFont* font, const std::string& text, G::TextExtentMode mode)
{
    const Geometry::Rectangle<double> extents = font->GetTextExtents(text.c_str(), mode);
    return {{extents.origin.x, extents.origin.y}, {extents.size.x, extents.size.y}};
}

// The script's pattern factory is the context itself (get_patterns answers the context): the
// patterns it makes hold the context, since they act on its surface.
DrawPatternWrapper* NewRGB(DrawSurfaceWrapper* context, double r, double g, double b)
{
    // Live is used without raising, so a dead context gives the script a null handle, the same
    // answer as a factory that makes nothing. The other three pattern functions follow this
    // scheme.
    G::IDrawSurface* live = context->Live();
    G::IDrawPattern* made = live != nullptr ? live->GetPatterns().NewRGB(r, g, b) : nullptr;
    // The wrapper owns the pattern and adds a reference to the context; its own first reference
    // becomes the script's handle.
    return made != nullptr ? new DrawPatternWrapper(made, context) : nullptr;
}

DrawPatternWrapper* NewRGBA(DrawSurfaceWrapper* context, double r, double g, double b, double a)
{
    G::IDrawSurface* live = context->Live();
    G::IDrawPattern* made = live != nullptr ? live->GetPatterns().NewRGBA(r, g, b, a) : nullptr;
    return made != nullptr ? new DrawPatternWrapper(made, context) : nullptr;
}

GradientDrawPatternWrapper* NewLinearGradient(DrawSurfaceWrapper* context, double x0, double y0,
                                              double x1, double y1)
{
    G::IDrawSurface* live = context->Live();
    G::IGradientDrawPattern* made =
        live != nullptr ? live->GetPatterns().NewLinearGradient(x0, y0, x1, y1) : nullptr;
    return made != nullptr ? new GradientDrawPatternWrapper(made, context) : nullptr;
}

// The script declaration calls the radii radius1 and radius2; arguments are matched by position,
// so these are radius0 and radius1 here.
GradientDrawPatternWrapper* NewRadialGradient(DrawSurfaceWrapper* context, double cx0, double cy0,
                                              double radius0, double cx1, double cy1,
                                              double radius1)
{
    G::IDrawSurface* live = context->Live();
    G::IGradientDrawPattern* made =
        live != nullptr
            ? live->GetPatterns().NewRadialGradient(cx0, cy0, radius0, cx1, cy1, radius1)
            : nullptr;
    return made != nullptr ? new GradientDrawPatternWrapper(made, context) : nullptr;
}

DrawSurfaceWrapper* GetPatterns(DrawSurfaceWrapper* context)
{
    // Answers the context itself without AddRef, because the script receives a reference and not a
    // handle. The object behind a script's DrawPatternFactory is thus a DrawSurfaceWrapper, which
    // is what NewRGB and its siblings take as their first argument; the surface's real factory
    // must not be returned here.
    return context->LiveOrRaise() != nullptr ? context : nullptr;
}

// Scripts pass enumerators as plain integers straight into the native enum parameters, so each
// value given here has to equal that of its C++ counterpart.
void RegisterEnumeration(asIScriptEngine* engine, const char* name,
                         std::initializer_list<std::pair<const char*, int>> values)
{
    engine->RegisterEnum(name);
    for (const auto& [valueName, value] : values)
        engine->RegisterEnumValue(name, valueName, value);
}

// Registers count plus-one and minus-one behaviours of a counted type.
template<typename T>
void RegisterCounting(CASRegistration& r, const char* type)
{
    asIScriptEngine* engine = r.GetEngine();
    const bool isGeneric = r.IsGeneric();
    // The convention and the kind of function pointer must change together: a generic wrapper
    // registered as thiscall, or a method registered as generic, would be called with the wrong
    // arguments.
    const asECallConvTypes convention = isGeneric ? asCALL_GENERIC : asCALL_THISCALL;
    // A reference type has size 0 because scripts never hold it by value. No factory is
    // registered, so scripts obtain such objects only from the functions and methods of this
    // module.
    r.Check(engine->RegisterObjectType(type, 0, asOBJ_REF), type);
    r.Check(engine->RegisterObjectBehaviour(type, asBEHAVE_ADDREF, "void f()",
                                            isGeneric ? WRAP_MFN(T, AddRef) : asMETHOD(T, AddRef),
                                            convention),
            type);
    r.Check(engine->RegisterObjectBehaviour(type, asBEHAVE_RELEASE, "void f()",
                                            isGeneric ? WRAP_MFN(T, Release) : asMETHOD(T, Release),
                                            convention),
            type);
}

} // namespace

// The order of registration matters, as a declaration can name only types the engine already
// knows: enumerations come first, then the value types, then each object type ahead of the methods
// that mention it. Methods are grouped into one table per calling convention.
void RegisterGraphicsModule(asIScriptEngine* engine, bool isGeneric)
{
    CASRegistration r(engine, isGeneric);
    // Stays in force for everything below, and is also where the short type names in the
    // declarations are looked up.
    engine->SetDefaultNamespace("Mn::Graphics");
    RegisterEnumeration(
        engine, "PatternExtend",
        {{"kExtendNone", 0}, {"kExtendRepeat", 1}, {"kExtendReflect", 2}, {"kExtendPad", 3}});
    RegisterEnumeration(engine, "PatternFilter",
                        {{"kFilterFast", 0},
                         {"kFilterGood", 1},
                         {"kFilterBest", 2},
                         {"kFilterNearest", 3},
                         {"kFilterBilinear", 4},
                         {"kFilterGaussian", 5}});
    RegisterEnumeration(engine, "FontSlant", {{"kFontSlantNormal", 0}, {"kFontSlantItalic", 1}});
    RegisterEnumeration(engine, "FontWeight", {{"kFontWeightNormal", 0}, {"kFontWeightBold", 1}});
    RegisterEnumeration(engine, "TextExtentMode",
                        {{"kTextBoundaries", 0}, {"kTextAsTypographicLine", 1}});
    RegisterEnumeration(engine, "EPixelFormat", {{"k8Bits", 8}, {"k24Bits", 24}, {"k32Bits", 32}});
    // The gaps between these numbers are deliberate in effect: the values reach SetBlendMode
    // unchanged, so renumbering them would select other modes.
    RegisterEnumeration(engine, "BlendMode",
                        {{"kDrawOpOver", 2},
                         {"kDrawOpXor", 11},
                         {"kDrawOpAdd", 12},
                         {"kDrawOpMultiply", 14},
                         {"kDrawOpDifference", 23}});

    // POD lets the library copy these types as raw memory without constructors. ALLFLOATS tells it
    // that a small result comes back in XMM registers: the 16 bytes of XYCoordinates arrive in two
    // of them, whereas the general registers would be read without the flag.
    const asDWORD valueFlags =
        asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS | asOBJ_APP_CLASS_ALLFLOATS;
    r.Check(engine->RegisterObjectType("XYCoordinates", sizeof(CScriptXY), valueFlags),
            "XYCoordinates");
    engine->RegisterObjectProperty("XYCoordinates", "double x", asOFFSET(CScriptXY, x));
    engine->RegisterObjectProperty("XYCoordinates", "double y", asOFFSET(CScriptXY, y));
    // Registered after XYCoordinates because both properties are of that type; they lie at offsets
    // 0 and 16.
    r.Check(engine->RegisterObjectType("Rectangle", sizeof(CScriptRectangle), valueFlags),
            "Rectangle");
    engine->RegisterObjectProperty("Rectangle", "XYCoordinates origin",
                                   asOFFSET(CScriptRectangle, origin));
    engine->RegisterObjectProperty("Rectangle", "XYCoordinates size",
                                   asOFFSET(CScriptRectangle, size));

    // BuildContext is missing from the methods below because its result type, Context, is not
    // registered yet; it is added near the end.
    RegisterCounting<BitmapWrapper>(r, "Bitmap");
    const CASFunction kBitmapMethods[] = {
        {"int get_width()const", asMETHOD(BitmapWrapper, GetWidth),
         WRAP_MFN(BitmapWrapper, GetWidth)},
        {"int get_height()const", asMETHOD(BitmapWrapper, GetHeight),
         WRAP_MFN(BitmapWrapper, GetHeight)},
    };
    r.RegisterMethods("Bitmap", kBitmapMethods, asCALL_THISCALL);
    const CASFunction kBitmapFunctions[] = {
        {"Bitmap@ LoadImageFile(const string& filePath)", asFUNCTION(LoadImageFile),
         WRAP_FN(LoadImageFile)},
        {"bool SaveImageFile(const Bitmap& bmp,const string& filePath)", asFUNCTION(SaveImageFile),
         WRAP_FN(SaveImageFile)},
        {"Bitmap@  CreateBitmap(int width,int height,EPixelFormat format=Mn::Graphics::k32Bits)",
         asFUNCTION(CreateBitmap), WRAP_FN(CreateBitmap)},
    };
    r.RegisterGlobalFunctions(kBitmapFunctions);

    // The surface's own interfaces: single references, reached through a live context.
    for (const char* type : {"DrawSettings", "DrawPath", "DrawTransform", "DrawPatternSelect",
                             "DrawPatternFactory", "DrawFont"})
        r.Check(engine->RegisterObjectType(type, 0, asOBJ_REF | asOBJ_NOHANDLE), type);
    // These methods are bound directly to the surface's interface and check nothing themselves.
    // The check happens in the context's getter, and the types allow no handles, so a script
    // cannot store one and use it after the draw.
    const CASFunction kSettings[] = {
        {"void set_lineWidth(double x)", asMETHOD(G::IDrawSettings, SetLineWidth),
         WRAP_MFN(G::IDrawSettings, SetLineWidth)},
        {"void set_blendMode(BlendMode x)", asMETHOD(G::IDrawSettings, SetBlendMode),
         WRAP_MFN(G::IDrawSettings, SetBlendMode)},
    };
    r.RegisterMethods("DrawSettings", kSettings, asCALL_THISCALL);
    // Methods with up to four script arguments use the library's WRAP macros for the generic
    // convention; those with five or six, such as Arc and CurveTo, use WrapGeneric.
    const CASFunction kPath[] = {
        {"void MoveTo(double x,double y)", asMETHOD(G::IDrawPath, MoveTo),
         WRAP_MFN(G::IDrawPath, MoveTo)},
        {"void RelMoveTo(double dx,double dy)", asMETHOD(G::IDrawPath, RelMoveTo),
         WRAP_MFN(G::IDrawPath, RelMoveTo)},
        {"void LineTo(double x,double y)", asMETHOD(G::IDrawPath, LineTo),
         WRAP_MFN(G::IDrawPath, LineTo)},
        {"void CurveTo(double x1,double y1,double x2, double y2,double x3, double y3)",
         asMETHOD(G::IDrawPath, CurveTo), WrapGeneric<&G::IDrawPath::CurveTo>()},
        {"void RelLineTo(double x,double y)", asMETHOD(G::IDrawPath, RelLineTo),
         WRAP_MFN(G::IDrawPath, RelLineTo)},
        {"void RelCurveTo(double x1,double y1,double x2, double y2,double x3, double y3)",
         asMETHOD(G::IDrawPath, RelCurveTo), WrapGeneric<&G::IDrawPath::RelCurveTo>()},
        {"void Arc(double xc,double yc,double radius, double angle1,double angle2)",
         asMETHOD(G::IDrawPath, Arc), WrapGeneric<&G::IDrawPath::Arc>()},
        {"void ArcNegative(double xc,double yc,double radius, double angle1,double angle2)",
         asMETHOD(G::IDrawPath, ArcNegative), WrapGeneric<&G::IDrawPath::ArcNegative>()},
        {"void Rectangle(double x1,double y1,double w, double h)",
         asMETHOD(G::IDrawPath, Rectangle), WRAP_MFN(G::IDrawPath, Rectangle)},
        {"void NewSubPath()", asMETHOD(G::IDrawPath, NewSubPath),
         WRAP_MFN(G::IDrawPath, NewSubPath)},
        {"void Close()", asMETHOD(G::IDrawPath, Close), WRAP_MFN(G::IDrawPath, Close)},
        {"void Clear()", asMETHOD(G::IDrawPath, Clear), WRAP_MFN(G::IDrawPath, Clear)},
    };
    r.RegisterMethods("DrawPath", kPath, asCALL_THISCALL);
    // In a table of its own, since PathText is a free function that receives the path as its first
    // argument, while RegisterMethods applies one convention to a whole table.
    const CASFunction kPathText[] = {
        {"void Text(const string&)", asFUNCTION(PathText), WRAP_OBJ_FIRST(PathText)},
    };
    r.RegisterMethods("DrawPath", kPathText, asCALL_CDECL_OBJFIRST);
    const CASFunction kTransform[] = {
        {"void Translate(double x,double y)", asMETHOD(G::IDrawTransform, Translate),
         WRAP_MFN(G::IDrawTransform, Translate)},
        {"void Scale(double sx,double sy)", asMETHOD(G::IDrawTransform, Scale),
         WRAP_MFN(G::IDrawTransform, Scale)},
        {"void Rotate(double x)", asMETHOD(G::IDrawTransform, Rotate),
         WRAP_MFN(G::IDrawTransform, Rotate)},
    };
    r.RegisterMethods("DrawTransform", kTransform, asCALL_THISCALL);

    RegisterCounting<DrawPatternWrapper>(r, "DrawPattern");
    RegisterCounting<GradientDrawPatternWrapper>(r, "GradientDrawPattern");
    const CASFunction kPattern[] = {
        {"void SelectAsSource()", asMETHOD(DrawPatternWrapper, SelectAsSource),
         WRAP_MFN(DrawPatternWrapper, SelectAsSource)},
        {"void SelectAsMask()", asMETHOD(DrawPatternWrapper, SelectAsMask),
         WRAP_MFN(DrawPatternWrapper, SelectAsMask)},
        {"void SetExtend(PatternExtend ext)", asMETHOD(DrawPatternWrapper, SetExtend),
         WRAP_MFN(DrawPatternWrapper, SetExtend)},
        {"void SetFilter(PatternFilter filter)", asMETHOD(DrawPatternWrapper, SetFilter),
         WRAP_MFN(DrawPatternWrapper, SetFilter)},
    };
    r.RegisterMethods("DrawPattern", kPattern, asCALL_THISCALL);
    // The methods of DrawPatternWrapper serve the gradient type as well: with single inheritance
    // the base lies at the start of the object, so the same object pointer is right for both.
    r.RegisterMethods("GradientDrawPattern", kPattern, asCALL_THISCALL);
    const CASFunction kGradient[] = {
        {"void AddColorStopRGB(double offset,double r,double g,double b)",
         asMETHOD(GradientDrawPatternWrapper, AddColorStopRGB),
         WRAP_MFN(GradientDrawPatternWrapper, AddColorStopRGB)},
        {"void AddColorStopRGBA(double offset,double r,double g,double b,double a)",
         asMETHOD(GradientDrawPatternWrapper, AddColorStopRGBA),
         WrapGeneric<&GradientDrawPatternWrapper::AddColorStopRGBA>()},
    };
    r.RegisterMethods("GradientDrawPattern", kGradient, asCALL_THISCALL);

    // Source and mask share this type; which of the two a call affects depends on the context
    // getter that supplied the object.
    const CASFunction kSelect[] = {
        {"void SetRGB(double r,double g,double b)", asMETHOD(G::IDrawPatternSelect, SetRGB),
         WRAP_MFN(G::IDrawPatternSelect, SetRGB)},
        {"void SetRGBA(double r,double g,double b,double a)",
         asMETHOD(G::IDrawPatternSelect, SetRGBA), WRAP_MFN(G::IDrawPatternSelect, SetRGBA)},
    };
    r.RegisterMethods("DrawPatternSelect", kSelect, asCALL_THISCALL);
    const CASFunction kSelectBitmap[] = {
        {"void SetBitmap(const Bitmap& bmp,double x=0, double y=0,PatternExtend "
         "ext=Mn::Graphics::kExtendNone,PatternFilter filter=Mn::Graphics::kFilterBilinear)",
         asFUNCTION(SelectBitmap), WrapGeneric<&SelectBitmap>()},
    };
    r.RegisterMethods("DrawPatternSelect", kSelectBitmap, asCALL_CDECL_OBJFIRST);
    // Natives of this table receive the context as their object, as get_patterns returns it under
    // the name DrawPatternFactory.
    const CASFunction kFactory[] = {
        {"DrawPattern@ NewRGB(double r,double g,double b)", asFUNCTION(NewRGB),
         WRAP_OBJ_FIRST(NewRGB)},
        {"DrawPattern@ NewRGBA(double r,double g,double b,double a)", asFUNCTION(NewRGBA),
         WRAP_OBJ_FIRST(NewRGBA)},
        {"GradientDrawPattern@ NewLinearGradient(double x0,double y0,double x1,double y1)",
         asFUNCTION(NewLinearGradient), WRAP_OBJ_FIRST(NewLinearGradient)},
        {"GradientDrawPattern@ NewRadialGradient(double cx0,double cy0,double radius1,double "
         "cx1,double cy1,double radius2)",
         asFUNCTION(NewRadialGradient), WrapGeneric<&NewRadialGradient>()},
    };
    r.RegisterMethods("DrawPatternFactory", kFactory, asCALL_CDECL_OBJFIRST);
    const CASFunction kFontSize[] = {
        {"void SetFontSize(double size)", asMETHOD(G::IDrawFont, SetFontSize),
         WRAP_MFN(G::IDrawFont, SetFontSize)},
    };
    r.RegisterMethods("DrawFont", kFontSize, asCALL_THISCALL);
    const CASFunction kFont[] = {
        {"void SelectFontFace(const string& family, FontSlant slant=Mn::Graphics::"
         "kFontSlantNormal, FontWeight weight=Mn::Graphics::kFontWeightNormal)",
         asFUNCTION(SelectFontFace), WRAP_OBJ_FIRST(SelectFontFace)},
        {"XYCoordinates GetTextSize(const string& text,TextExtentMode mode=Mn::Graphics::"
         "kTextAsTypographicLine)",
         asFUNCTION(GetTextSize), WRAP_OBJ_FIRST(GetTextSize)},
        {"Rectangle GetTextExtents(const string& text,TextExtentMode mode=Mn::Graphics::"
         "kTextAsTypographicLine)",
         asFUNCTION(GetTextExtents), WRAP_OBJ_FIRST(GetTextExtents)},
    };
    r.RegisterMethods("DrawFont", kFont, asCALL_CDECL_OBJFIRST);

    // Comes late because the getters below name the interface types registered above.
    RegisterCounting<DrawSurfaceWrapper>(r, "Context");
    const CASFunction kContext[] = {
        {"DrawSettings& get_settings()", asMETHOD(DrawSurfaceWrapper, GetSettings),
         WRAP_MFN(DrawSurfaceWrapper, GetSettings)},
        {"DrawPath& get_path()", asMETHOD(DrawSurfaceWrapper, GetPath),
         WRAP_MFN(DrawSurfaceWrapper, GetPath)},
        {"DrawPatternSelect& get_source()", asMETHOD(DrawSurfaceWrapper, GetSource),
         WRAP_MFN(DrawSurfaceWrapper, GetSource)},
        {"DrawPatternSelect& get_mask()", asMETHOD(DrawSurfaceWrapper, GetMask),
         WRAP_MFN(DrawSurfaceWrapper, GetMask)},
        {"DrawTransform& get_transform()", asMETHOD(DrawSurfaceWrapper, GetTransform),
         WRAP_MFN(DrawSurfaceWrapper, GetTransform)},
        {"DrawFont& get_font()", asMETHOD(DrawSurfaceWrapper, GetFont),
         WRAP_MFN(DrawSurfaceWrapper, GetFont)},
        {"void Paint()", asMETHOD(DrawSurfaceWrapper, Paint), WRAP_MFN(DrawSurfaceWrapper, Paint)},
        {"void PaintWithAlpha(double alpha)", asMETHOD(DrawSurfaceWrapper, PaintWithAlpha),
         WRAP_MFN(DrawSurfaceWrapper, PaintWithAlpha)},
        {"void PaintWithMask()", asMETHOD(DrawSurfaceWrapper, PaintWithMask),
         WRAP_MFN(DrawSurfaceWrapper, PaintWithMask)},
        {"void StrokePath()", asMETHOD(DrawSurfaceWrapper, StrokePath),
         WRAP_MFN(DrawSurfaceWrapper, StrokePath)},
        {"void FillPath()", asMETHOD(DrawSurfaceWrapper, FillPath),
         WRAP_MFN(DrawSurfaceWrapper, FillPath)},
        {"void ClipWithPath()", asMETHOD(DrawSurfaceWrapper, ClipWithPath),
         WRAP_MFN(DrawSurfaceWrapper, ClipWithPath)},
        {"void SaveState()", asMETHOD(DrawSurfaceWrapper, SaveState),
         WRAP_MFN(DrawSurfaceWrapper, SaveState)},
        {"void RestoreState()", asMETHOD(DrawSurfaceWrapper, RestoreState),
         WRAP_MFN(DrawSurfaceWrapper, RestoreState)},
        {"void WriteText(const string&)", asMETHOD(DrawSurfaceWrapper, WriteText),
         WRAP_MFN(DrawSurfaceWrapper, WriteText)},
    };
    r.RegisterMethods("Context", kContext, asCALL_THISCALL);
    const CASFunction kContextPatterns[] = {
        {"DrawPatternFactory& get_patterns()", asFUNCTION(GetPatterns),
         WRAP_OBJ_FIRST(GetPatterns)},
    };
    r.RegisterMethods("Context", kContextPatterns, asCALL_CDECL_OBJFIRST);
    // Possible only now that Context exists, which is why this Bitmap method stands apart from the
    // others.
    const CASFunction kBuild[] = {
        {"Context@ BuildContext()", asMETHOD(BitmapWrapper, BuildContext),
         WRAP_MFN(BitmapWrapper, BuildContext)},
    };
    r.RegisterMethods("Bitmap", kBuild, asCALL_THISCALL);
    const CASFunction kCurrent[] = {
        {"Context@ GetCurrentContext()", asFUNCTION(GetCurrentContext), WRAP_FN(GetCurrentContext)},
    };
    r.RegisterGlobalFunctions(kCurrent);
    // Back to the global namespace, so that whatever is registered on this engine next does not
    // end up in Mn::Graphics.
    engine->SetDefaultNamespace("");
}

} // namespace Mirren::AngelScriptEngine
