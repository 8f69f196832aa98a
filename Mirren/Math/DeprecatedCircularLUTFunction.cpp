// Registration of the older ring curve, so that curves stored in that form can be re-created.
#include "Mirren/Math/DeprecatedCircularLUTFunction.h"

#include "Mirren/Runtime/StaticFactory.h"

MIRREN_REGISTER_CLASS(
    Mirren::Math::TDeprecatedCircularLUTFunction<Mirren::Core::TSplineLookupTable<float>>,
    Mirren::Math::IFunction);
