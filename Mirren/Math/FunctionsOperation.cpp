// Registers the four curve operations for creation by class id, so stored ones can be read back.
#include "Mirren/Math/FunctionsOperation.h"

#include "Mirren/Runtime/StaticFactory.h"

MIRREN_REGISTER_CLASS(Mirren::Math::TFunctionsOperation<&Mirren::Math::FunctionsLibrary::Sum>,
                      Mirren::Math::IFunction);
MIRREN_REGISTER_CLASS(Mirren::Math::TFunctionsOperation<&Mirren::Math::FunctionsLibrary::Product>,
                      Mirren::Math::IFunction);
MIRREN_REGISTER_CLASS(
    Mirren::Math::TFunctionsOperation<&Mirren::Math::FunctionsLibrary::Difference>,
    Mirren::Math::IFunction);
MIRREN_REGISTER_CLASS(Mirren::Math::TFunctionsOperation<&Mirren::Math::FunctionsLibrary::Division>,
                      Mirren::Math::IFunction);
