// Registration of the sampled curves for creation by class id: one per table type.
#include "Mirren/Math/LUTFunction.h"

#include "Mirren/Runtime/StaticFactory.h"

// A table type needs its TLUTFunctionClassId specialization first: without one, instantiating the
// curve fails to compile at kClassId.
MIRREN_REGISTER_CLASS(Mirren::Math::TLUTFunction<Mirren::Core::TNearestLookupTable<float>>,
                      Mirren::Math::IFunction);
MIRREN_REGISTER_CLASS(Mirren::Math::TLUTFunction<Mirren::Core::TLinearLookupTable<float>>,
                      Mirren::Math::IFunction);
MIRREN_REGISTER_CLASS(Mirren::Math::TLUTFunction<Mirren::Core::TSplineLookupTable<float>>,
                      Mirren::Math::IFunction);
// For the double tables ToTableArgument returns x unchanged, whereas in a float curve an x of
// 1e300 becomes infinity before the lookup.
MIRREN_REGISTER_CLASS(Mirren::Math::TLUTFunction<Mirren::Core::TNearestLookupTable<double>>,
                      Mirren::Math::IFunction);
MIRREN_REGISTER_CLASS(Mirren::Math::TLUTFunction<Mirren::Core::TLinearLookupTable<double>>,
                      Mirren::Math::IFunction);
MIRREN_REGISTER_CLASS(Mirren::Math::TLUTFunction<Mirren::Core::TSplineLookupTable<double>>,
                      Mirren::Math::IFunction);
