// The shared identity curve and average surface: the neutral operands that compositions,
// combinations and conditionals start with. Both live for the whole process and are never
// deleted by their users.
#pragma once

#include "Mirren/Math/BinaryFunctionsLibrary.h"
#include "Mirren/Math/BinaryLibraryFunction.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

namespace Mirren::Math
{

[[nodiscard]] inline IFunction* GetSharedIdentity()
{
    return TFunction<&FunctionsLibrary::Identity>::GetInstance();
}

[[nodiscard]] inline IBinaryFunction* GetSharedAverage()
{
    return TBinaryFunction<&FunctionsLibrary::Average>::GetInstance();
}

} // namespace Mirren::Math
