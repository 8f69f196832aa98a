// Fonts: descriptions made into font objects, their metrics in a device context, the cairo faces
// that draw them (fontconfig matches over FreeType), the system's message font, and private font
// files.
#pragma once

#include "Platform/GdiTypes.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_font_face cairo_font_face_t;

namespace Platform
{

// A new font object of the description; the face is cut to 31 bytes. The caller deletes it with
// DeleteObject.
[[nodiscard]] GdiHandle CreateFontIndirect(const CLogFont& description);
// The font of message boxes and dialogs: "DejaVu Sans", character height 12.
void GetMessageFont(CLogFont& description);
// Spi::GetNonClientMetrics fills the CNonClientMetrics that value points to (its size field
// must be set); other actions answer false.
bool SystemParametersInfo(unsigned action, unsigned parameter, void* value, unsigned flags);

// The metrics of the font selected into the context; false for a bad handle or a font that
// cannot be matched.
bool GetTextMetrics(DcHandle dc, CTextMetrics& metrics);
// Sets the font's face, size in pixels and rendering options (antialias of its quality, no
// hinting, no hint metrics) on the cairo context. False for a dead handle or no match.
bool SelectFontIntoCairo(GdiHandle font, cairo_t* context);

// Makes font matching use this fontconfig configuration file instead of the system's, and
// forgets the faces matched so far; private font files stay added. False when the file cannot
// be loaded (the configuration in use stays).
bool UseFontConfigurationFile(const char* path);
// Adds the faces of a font file for this process (flags: FontResource::Private). Answers how many
// faces the file brings, 0 on failure. Adds are counted per path (byte for byte): a file added
// again stays added until it is removed as often.
int AddFontResourceEx(const char* path, unsigned flags, void* reserved);
// Takes back one add of a file; its faces go with the last. False when the file is not added.
bool RemoveFontResourceEx(const char* path, unsigned flags, void* reserved);

// The weight and slant (fontconfig's values) of a face: those a toy face was asked for, those
// fontconfig gave a font object's face; regular and roman for any other.
void GetFaceStyle(cairo_font_face_t* face, int& weight, int& slant);
// A face of the machine's fonts that has a glyph for the character, as near to the weight and
// slant as fontconfig finds, for a character the font in use lacks; a new reference, which the
// caller destroys. Null when no font has it. Faces found are kept until the set of fonts changes.
[[nodiscard]] cairo_font_face_t* FindFallbackFace(char32_t character, int weight, int slant);

} // namespace Platform
