// The composition of a curve with a surface, its storage and its registration for creation by
// class id.
#include "Mirren/Math/BinaryFunctionComposition.h"

#include "Mirren/Math/OwnershipWithCloneTypeDeSerializer.h"
#include "Mirren/Math/SharedLibraryFunctions.h"
#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/TypeSerializer.h"

namespace Mirren::Math
{
namespace
{

// The entries of a stored composition, each a typed-value record. Part of every stored formula,
// so they never change.
constexpr char kFunctionEntry[] = "function";
constexpr char kBinaryFunctionEntry[] = "binaryFunction";

} // namespace

CBinaryFunctionComposition::CBinaryFunctionComposition()
    : function(GetSharedIdentity(), false), binaryFunction(GetSharedAverage(), false)
{
}

CBinaryFunctionComposition::CBinaryFunctionComposition(const IFunction* function,
                                                       const IBinaryFunction* binaryFunction,
                                                       bool owned)
    : function(function, owned), binaryFunction(binaryFunction, owned)
{
}

CBinaryFunctionComposition::CBinaryFunctionComposition(const CBinaryFunctionComposition& other)
    : IBinaryFunction(other), function(other.function->Clone(), true),
      binaryFunction(other.binaryFunction->Clone(), true)
{
}

double CBinaryFunctionComposition::Evaluate(double x, double y) const
{
    return function->Evaluate(binaryFunction->Evaluate(x, y));
}

IBinaryFunction* CBinaryFunctionComposition::Clone() const
{
    return new CBinaryFunctionComposition(*this);
}

bool CBinaryFunctionComposition::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Both writes are attempted even after a failure, so that as much as possible is kept.
    const bool wroteFunction =
        stream.WriteObject(kFunctionEntry, Serialization::CTypeSerializer(function.GetObject()));
    const bool wroteBinaryFunction = stream.WriteObject(
        kBinaryFunctionEntry, Serialization::CTypeSerializer(binaryFunction.GetObject()));
    return wroteFunction && wroteBinaryFunction;
}

bool CBinaryFunctionComposition::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool isIncremental = stream.IsIncremental();

    TOwnershipWithCloneTypeDeSerializer<IFunction> functionReader(function);
    const bool hasFunction = stream.ReadObject(kFunctionEntry, functionReader);
    if (!hasFunction && !isIncremental)
        function.Reset(GetSharedIdentity(), false);

    TOwnershipWithCloneTypeDeSerializer<IBinaryFunction> binaryFunctionReader(binaryFunction);
    const bool hasBinaryFunction = stream.ReadObject(kBinaryFunctionEntry, binaryFunctionReader);
    if (!hasBinaryFunction && !isIncremental)
        binaryFunction.Reset(GetSharedAverage(), false);

    return (hasFunction && hasBinaryFunction) || isIncremental;
}

} // namespace Mirren::Math

MIRREN_REGISTER_CLASS(Mirren::Math::CBinaryFunctionComposition, Mirren::Math::IBinaryFunction);
