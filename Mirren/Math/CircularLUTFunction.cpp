// Registration of the ring curves for creation by class id: one per table type in use.
#include "Mirren/Math/CircularLUTFunction.h"

#include "Mirren/Runtime/StaticFactory.h"

MIRREN_REGISTER_CLASS(Mirren::Math::TCircularLUTFunction<Mirren::Core::TNearestLookupTable<float>>,
                      Mirren::Math::IFunction);
MIRREN_REGISTER_CLASS(Mirren::Math::TCircularLUTFunction<Mirren::Core::TLinearLookupTable<float>>,
                      Mirren::Math::IFunction);
MIRREN_REGISTER_CLASS(Mirren::Math::TCircularLUTFunction<Mirren::Core::TSplineLookupTable<float>>,
                      Mirren::Math::IFunction);
MIRREN_REGISTER_CLASS(Mirren::Math::TCircularLUTFunction<Mirren::Core::TSplineLookupTable<double>>,
                      Mirren::Math::IFunction);
