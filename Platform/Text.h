// Text in device contexts: DrawText with the font, colours and background mode selected.
#pragma once

#include "Platform/GdiTypes.h"

namespace Platform
{

// Draws UTF-8 text (length bytes; -1: up to its terminating zero) in the rectangle by the Dt
// format (alignment, Dt::SingleLine with vertical alignment, Dt::WordBreak with Dt::EditControl,
// Dt::ExpandTabs with stops every 8 average characters, Dt::NoPrefix, Dt::NoClip), lines one font
// height apart.
// Dt::CalcRect draws nothing and sets the rectangle's right to fit the widest line and its
// bottom to fit the lines. Answers the height of the text, 0 for a bad handle or font.
int DrawText(DcHandle dc, const char* text, int length, CRect& rect, unsigned format);

} // namespace Platform
