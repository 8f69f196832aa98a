// Fonts over fontconfig and cairo's FreeType faces: matching, sizes, metrics, the message font,
// private font files and the faces that stand in for characters a font lacks.
#include "Platform/Font.h"

#include "Platform/DcTarget.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace Platform
{

namespace
{

constexpr const char* kMessageFace = "DejaVu Sans";
// Character height in pixels of the message font, and of fonts that ask for no size.
constexpr int kMessageHeight = 12;

struct CPrivateFile
{
    std::string path;
    // Faces the file brought when it was first added.
    int faces = 0;
    int addCount = 0;
};

// Characters that no font of the machine has are remembered up to this many.
constexpr std::size_t kMaxUncovered = 4096;

// A face found for characters that a font lacked, with all the characters it has.
struct CFallbackFace
{
    // Owned references.
    FcCharSet* characters = nullptr;
    cairo_font_face_t* face = nullptr;
    int weight = 0;
    int slant = 0;
};

// Where a face records the weight and slant fontconfig gave it (fontconfig's values), for the
// faces that stand in for characters it lacks.
const cairo_user_data_key_t kStyleKey{};

struct CFaceStyle
{
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
};

// The matching state of the process. Guarded by the mutex.
struct CFontState
{
    std::mutex mutex;
    // Owned reference; null until first needed (then the system's configuration).
    FcConfig* config = nullptr;
    // Private font files, each once with the number of adds not yet taken back: a file that
    // several users added stays until the last of them removes it.
    std::vector<CPrivateFile> privateFiles;
    // Moves on whenever the set of fonts changes, so that fonts match again.
    unsigned generation = 1;
    // Found for the set of fonts of this generation.
    std::vector<CFallbackFace> fallbacks;
    std::unordered_set<char32_t> uncovered;
};

// Caller holds the state's lock. The set of fonts changed: faces are matched again.
void ChangeFontSet(CFontState& state)
{
    ++state.generation;
    for (const CFallbackFace& fallback : state.fallbacks)
    {
        FcCharSetDestroy(fallback.characters);
        cairo_font_face_destroy(fallback.face);
    }
    state.fallbacks.clear();
    state.uncovered.clear();
}

CFontState& GetState()
{
    // Never destroyed: fonts may be released during static destruction.
    static CFontState* const state = new CFontState();
    return *state;
}

// Caller holds the state's lock.
FcConfig* GetConfig(CFontState& state)
{
    if (state.config == nullptr)
        state.config = FcConfigReference(nullptr);
    return state.config;
}

// Caller holds the state's lock. The number of faces the configuration's application set holds.
int CountApplicationFaces(FcConfig* config)
{
    const FcFontSet* const set = FcConfigGetFonts(config, FcSetApplication);
    return set != nullptr ? set->nfont : 0;
}

cairo_font_face_t* MatchFace(const CLogFont& description)
{
    CFontState& state = GetState();
    const std::lock_guard lock(state.mutex);
    FcConfig* const config = GetConfig(state);
    FcPattern* const pattern = FcPatternCreate();
    const char* const face = description.faceName[0] != '\0' ? description.faceName : kMessageFace;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
    const int weight = description.weight > 0 ? description.weight : FontWeight::Normal;
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::min(weight, 1000)));
    FcPatternAddInteger(
        pattern, FC_SLANT, description.italic != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* const match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return nullptr;
    auto style = std::make_unique<CFaceStyle>();
    FcPatternGetInteger(match, FC_WEIGHT, 0, &style->weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &style->slant);
    cairo_font_face_t* const made = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    if (cairo_font_face_status(made) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(made, &kStyleKey, style.get(),
                                      [](void* data) { delete static_cast<CFaceStyle*>(data); }) !=
            CAIRO_STATUS_SUCCESS)
    {
        cairo_font_face_destroy(made);
        return nullptr;
    }
    style.release();
    return made;
}

// The font's face, matched again when the set of fonts changed since.
cairo_font_face_t* GetFace(CFontObject& font)
{
    unsigned generation = 0;
    {
        CFontState& state = GetState();
        const std::lock_guard lock(state.mutex);
        generation = state.generation;
    }
    if (font.face != nullptr && font.faceGeneration == generation)
        return font.face;
    cairo_font_face_t* const face = MatchFace(font.description);
    if (face == nullptr)
        return nullptr;
    if (font.face != nullptr)
        cairo_font_face_destroy(font.face);
    font.face = face;
    font.faceGeneration = generation;
    return face;
}

cairo_antialias_t GetAntialias(std::uint8_t quality)
{
    switch (quality)
    {
    case FontQuality::NonAntialiased:
        return CAIRO_ANTIALIAS_NONE;
    case FontQuality::ClearType:
        return CAIRO_ANTIALIAS_SUBPIXEL;
    default:
        return CAIRO_ANTIALIAS_GRAY;
    }
}

// Text renders and measures the same on every machine: no hinting of outlines or metrics.
cairo_font_options_t* MakeOptions(std::uint8_t quality)
{
    cairo_font_options_t* const options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, GetAntialias(quality));
    return options;
}

cairo_scaled_font_t* MakeScaledFont(cairo_font_face_t* face, double size, std::uint8_t quality)
{
    cairo_matrix_t fontMatrix;
    cairo_matrix_init_scale(&fontMatrix, size, size);
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* const options = MakeOptions(quality);
    cairo_scaled_font_t* const scaled =
        cairo_scaled_font_create(face, &fontMatrix, &identity, options);
    cairo_font_options_destroy(options);
    return scaled;
}

// The em size in pixels: the character height, or the cell height shared out by the face's
// ascent and descent.
double GetEmSize(cairo_font_face_t* face, const CLogFont& description)
{
    if (description.height < 0)
        return -static_cast<double>(description.height);
    if (description.height == 0)
        return kMessageHeight;
    cairo_scaled_font_t* const unit = MakeScaledFont(face, 1.0, description.quality);
    cairo_font_extents_t extents{};
    cairo_scaled_font_extents(unit, &extents);
    cairo_scaled_font_destroy(unit);
    const double cell = extents.ascent + extents.descent;
    return cell > 0.0 ? description.height / cell : description.height;
}

// Caller holds the state's lock.
void AddPrivateFiles(FcConfig* config, const std::vector<CPrivateFile>& files)
{
    for (const CPrivateFile& file : files)
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.path.c_str()));
}

// Caller holds the state's lock.
std::vector<CPrivateFile>::iterator FindPrivateFile(CFontState& state, const char* path)
{
    return std::find_if(state.privateFiles.begin(), state.privateFiles.end(),
        [path](const CPrivateFile& file) { return file.path == path; });
}

} // namespace

GdiHandle CreateFontIndirect(const CLogFont& description)
{
    auto font = std::make_shared<CFontObject>();
    font->description = description;
    font->description.faceName[kFaceNameBytes - 1] = '\0';
    return AddGdiObject(std::move(font));
}

void GetMessageFont(CLogFont& description)
{
    description = CLogFont{};
    description.height = -kMessageHeight;
    description.weight = FontWeight::Normal;
    std::strncpy(description.faceName, kMessageFace, kFaceNameBytes - 1);
}

bool SystemParametersInfo(unsigned action, unsigned, void* value, unsigned)
{
    if (action != Spi::GetNonClientMetrics || value == nullptr)
        return false;
    auto* const metrics = static_cast<CNonClientMetrics*>(value);
    if (metrics->size != sizeof(CNonClientMetrics))
        return false;
    *metrics = CNonClientMetrics{};
    GetMessageFont(metrics->captionFont);
    metrics->captionFont.weight = FontWeight::Bold;
    GetMessageFont(metrics->smallCaptionFont);
    GetMessageFont(metrics->menuFont);
    GetMessageFont(metrics->statusFont);
    GetMessageFont(metrics->messageFont);
    return true;
}

bool SelectFontIntoCairo(GdiHandle handle, cairo_t* context)
{
    const auto font = FindGdiObject<CFontObject>(handle);
    if (font == nullptr || context == nullptr)
        return false;
    cairo_font_face_t* const face = GetFace(*font);
    if (face == nullptr)
        return false;
    cairo_set_font_face(context, face);
    cairo_set_font_size(context, GetEmSize(face, font->description));
    cairo_font_options_t* const options = MakeOptions(font->description.quality);
    cairo_set_font_options(context, options);
    cairo_font_options_destroy(options);
    return true;
}

bool GetTextMetrics(DcHandle dc, CTextMetrics& metrics)
{
    const auto object = FindDc(dc);
    const auto font =
        object != nullptr ? FindGdiObject<CFontObject>(object->state.font) : nullptr;
    cairo_font_face_t* const face = font != nullptr ? GetFace(*font) : nullptr;
    if (face == nullptr)
        return false;
    const CLogFont& description = font->description;
    const double emSize = GetEmSize(face, description);
    cairo_scaled_font_t* const scaled = MakeScaledFont(face, emSize, description.quality);
    cairo_font_extents_t extents{};
    cairo_scaled_font_extents(scaled, &extents);
    cairo_text_extents_t x{};
    cairo_scaled_font_text_extents(scaled, "x", &x);
    cairo_scaled_font_destroy(scaled);
    metrics = CTextMetrics{};
    metrics.ascent = static_cast<std::int32_t>(std::lround(extents.ascent));
    metrics.descent = static_cast<std::int32_t>(std::lround(extents.descent));
    metrics.height = metrics.ascent + metrics.descent;
    metrics.internalLeading =
        std::max(0, metrics.height - static_cast<std::int32_t>(std::lround(emSize)));
    metrics.externalLeading = 0;
    metrics.averageCharWidth = static_cast<std::int32_t>(std::lround(x.x_advance));
    metrics.maxCharWidth = static_cast<std::int32_t>(std::lround(extents.max_x_advance));
    metrics.weight = description.weight > 0 ? description.weight : FontWeight::Normal;
    metrics.italic = description.italic;
    metrics.underlined = description.underline;
    metrics.struckOut = description.strikeOut;
    return true;
}

bool UseFontConfigurationFile(const char* path)
{
    if (path == nullptr)
        return false;
    FcConfig* const config = FcConfigCreate();
    if (config == nullptr)
        return false;
    if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(path), FcTrue) ||
        !FcConfigBuildFonts(config))
    {
        FcConfigDestroy(config);
        return false;
    }
    CFontState& state = GetState();
    const std::lock_guard lock(state.mutex);
    AddPrivateFiles(config, state.privateFiles);
    FcConfigSetCurrent(config);
    if (state.config != nullptr)
        FcConfigDestroy(state.config);
    state.config = config;
    ChangeFontSet(state);
    return true;
}

int AddFontResourceEx(const char* path, unsigned, void*)
{
    if (path == nullptr || *path == '\0')
        return 0;
    CFontState& state = GetState();
    const std::lock_guard lock(state.mutex);
    const auto known = FindPrivateFile(state, path);
    if (known != state.privateFiles.end())
    {
        ++known->addCount;
        return known->faces;
    }
    FcConfig* const config = GetConfig(state);
    const int before = CountApplicationFaces(config);
    if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path)))
        return 0;
    const int added = CountApplicationFaces(config) - before;
    if (added <= 0)
        return 0;
    state.privateFiles.push_back(CPrivateFile{path, added, 1});
    ChangeFontSet(state);
    return added;
}

bool RemoveFontResourceEx(const char* path, unsigned, void*)
{
    if (path == nullptr)
        return false;
    CFontState& state = GetState();
    const std::lock_guard lock(state.mutex);
    const auto found = FindPrivateFile(state, path);
    if (found == state.privateFiles.end())
        return false;
    if (--found->addCount > 0)
        return true;
    state.privateFiles.erase(found);
    // Fontconfig takes application fonts away only all at once: the others come back after.
    FcConfig* const config = GetConfig(state);
    FcConfigAppFontClear(config);
    AddPrivateFiles(config, state.privateFiles);
    ChangeFontSet(state);
    return true;
}

void GetFaceStyle(cairo_font_face_t* face, int& weight, int& slant)
{
    weight = FC_WEIGHT_REGULAR;
    slant = FC_SLANT_ROMAN;
    if (face == nullptr)
        return;
    if (cairo_font_face_get_type(face) == CAIRO_FONT_TYPE_TOY)
    {
        weight = cairo_toy_font_face_get_weight(face) == CAIRO_FONT_WEIGHT_BOLD
                     ? FC_WEIGHT_BOLD
                     : FC_WEIGHT_REGULAR;
        const cairo_font_slant_t toySlant = cairo_toy_font_face_get_slant(face);
        slant = toySlant == CAIRO_FONT_SLANT_ITALIC    ? FC_SLANT_ITALIC
                : toySlant == CAIRO_FONT_SLANT_OBLIQUE ? FC_SLANT_OBLIQUE
                                                       : FC_SLANT_ROMAN;
        return;
    }
    if (const auto* const style =
            static_cast<const CFaceStyle*>(cairo_font_face_get_user_data(face, &kStyleKey)))
    {
        weight = style->weight;
        slant = style->slant;
    }
}

cairo_font_face_t* FindFallbackFace(char32_t character, int weight, int slant)
{
    CFontState& state = GetState();
    const std::lock_guard lock(state.mutex);
    for (const CFallbackFace& fallback : state.fallbacks)
        if (fallback.weight == weight && fallback.slant == slant &&
            FcCharSetHasChar(fallback.characters, character))
            return cairo_font_face_reference(fallback.face);
    if (state.uncovered.contains(character))
        return nullptr;
    FcConfig* const config = GetConfig(state);
    FcPattern* const pattern = FcPatternCreate();
    FcCharSet* const wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, character);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcCharSetDestroy(wanted);
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, slant);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* const match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    FcCharSet* characters = nullptr;
    // The best match may still lack the character: then no font has it.
    if (match == nullptr || FcPatternGetCharSet(match, FC_CHARSET, 0, &characters) != FcResultMatch ||
        !FcCharSetHasChar(characters, character))
    {
        if (match != nullptr)
            FcPatternDestroy(match);
        if (state.uncovered.size() >= kMaxUncovered)
            state.uncovered.clear();
        state.uncovered.insert(character);
        return nullptr;
    }
    cairo_font_face_t* const face = cairo_ft_font_face_create_for_pattern(match);
    characters = FcCharSetCopy(characters);
    FcPatternDestroy(match);
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS)
    {
        cairo_font_face_destroy(face);
        FcCharSetDestroy(characters);
        return nullptr;
    }
    state.fallbacks.push_back(CFallbackFace{characters, face, weight, slant});
    return cairo_font_face_reference(face);
}

} // namespace Platform
