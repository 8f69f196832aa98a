// Makes every library surface creatable from its class id from the moment the module is loaded.
#include "Mirren/Math/BinaryLibraryFunction.h"

#include "Mirren/Runtime/StaticFactory.h"

using Mirren::Math::IBinaryFunction;
using Mirren::Math::TBinaryFunction;
namespace FunctionsLibrary = Mirren::Math::FunctionsLibrary;

// Ties each surface class to the interface it is created through, so a stored record holding just
// a class id can become an object again. Each line names a distinct instantiation of one template,
// whose id comes from the header's specialization for that function. The surfaces keep no state,
// so a newly created object is complete before its empty content is read.
MIRREN_REGISTER_CLASS(TBinaryFunction<&FunctionsLibrary::And>, IBinaryFunction);
MIRREN_REGISTER_CLASS(TBinaryFunction<&FunctionsLibrary::Average>, IBinaryFunction);
MIRREN_REGISTER_CLASS(TBinaryFunction<&FunctionsLibrary::BitValue>, IBinaryFunction);
MIRREN_REGISTER_CLASS(TBinaryFunction<&FunctionsLibrary::Difference>, IBinaryFunction);
MIRREN_REGISTER_CLASS(TBinaryFunction<&FunctionsLibrary::Distance>, IBinaryFunction);
MIRREN_REGISTER_CLASS(TBinaryFunction<&FunctionsLibrary::Division>, IBinaryFunction);
MIRREN_REGISTER_CLASS(TBinaryFunction<&FunctionsLibrary::Equality>, IBinaryFunction);
MIRREN_REGISTER_CLASS(TBinaryFunction<&FunctionsLibrary::GreaterThan>, IBinaryFunction);
MIRREN_REGISTER_CLASS(TBinaryFunction<&FunctionsLibrary::GreaterThanEqual>, IBinaryFunction);
MIRREN_REGISTER_CLASS(TBinaryFunction<&FunctionsLibrary::LowerThan>, IBinaryFunction);
MIRREN_REGISTER_CLASS(TBinaryFunction<&FunctionsLibrary::LowerThanEqual>, IBinaryFunction);
MIRREN_REGISTER_CLASS(TBinaryFunction<&FunctionsLibrary::Max>, IBinaryFunction);
MIRREN_REGISTER_CLASS(TBinaryFunction<&FunctionsLibrary::Min>, IBinaryFunction);
// Module and Modulo are separate functions with separate ids, beginning 5300A115 and 531FD5C1, so
// this line and the next are not duplicates and cannot stand in for each other.
MIRREN_REGISTER_CLASS(TBinaryFunction<&FunctionsLibrary::Module>, IBinaryFunction);
MIRREN_REGISTER_CLASS(TBinaryFunction<&FunctionsLibrary::Modulo>, IBinaryFunction);
MIRREN_REGISTER_CLASS(TBinaryFunction<&FunctionsLibrary::NotEqual>, IBinaryFunction);
MIRREN_REGISTER_CLASS(TBinaryFunction<&FunctionsLibrary::Or>, IBinaryFunction);
MIRREN_REGISTER_CLASS(TBinaryFunction<&FunctionsLibrary::Power>, IBinaryFunction);
MIRREN_REGISTER_CLASS(TBinaryFunction<&FunctionsLibrary::Product>, IBinaryFunction);
MIRREN_REGISTER_CLASS(TBinaryFunction<&FunctionsLibrary::Sum>, IBinaryFunction);
MIRREN_REGISTER_CLASS(TBinaryFunction<&FunctionsLibrary::X>, IBinaryFunction);
// A further surface needs an id in the header as well as a line here; without the id, the
// static_assert in TBinaryFunction stops the build.
MIRREN_REGISTER_CLASS(TBinaryFunction<&FunctionsLibrary::Y>, IBinaryFunction);
