// The skin builder's number texts.
#include "Mirren/AppEngine/DoubleToText.h"

#include "Mirren/Core/NumberText.h"

namespace Mirren::AppEngine
{

void DoubleToText(double value, Core::CCharString& text)
{
    // Leaves text as it was when the stream fails.
    (void)Core::FormatDoubleFull(value, text);
}

} // namespace Mirren::AppEngine
