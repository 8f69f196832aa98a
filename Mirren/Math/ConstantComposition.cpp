// The composition of a curve with a constant, its storage and its registration for creation by
// class id.
#include "Mirren/Math/ConstantComposition.h"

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
constexpr char kCurveEntry[] = "function";
constexpr char kConstFunctionEntry[] = "constFunction";

} // namespace

CConstantComposition::CConstantComposition()
    : function(GetSharedIdentity()->Clone(), true), constFunction(new CConstant(0.0), true)
{
}

CConstantComposition::CConstantComposition(const IFunction* function,
                                           const IConstant* constFunction, bool owned)
    : function(function, owned), constFunction(constFunction, owned)
{
}

CConstantComposition::CConstantComposition(const CConstantComposition& other)
    : IConstant(other), function(other.function->Clone(), true),
      constFunction(other.constFunction->Clone(), true)
{
}

double CConstantComposition::GetValue() const
{
    return function->Evaluate(constFunction->GetValue());
}

IConstant* CConstantComposition::Clone() const
{
    return new CConstantComposition(*this);
}

bool CConstantComposition::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Both writes are attempted even after a failure, so that as much as possible is kept.
    const bool wroteFunction =
        stream.WriteObject(kCurveEntry, Serialization::CTypeSerializer(function.GetObject()));
    const bool wroteConstFunction = stream.WriteObject(
        kConstFunctionEntry, Serialization::CTypeSerializer(constFunction.GetObject()));
    return wroteFunction && wroteConstFunction;
}

bool CConstantComposition::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool isIncremental = stream.IsIncremental();

    TOwnershipWithCloneTypeDeSerializer<IFunction> functionReader(function);
    const bool hasFunction = stream.ReadObject(kCurveEntry, functionReader);
    if (!hasFunction && !isIncremental)
        function.Reset(GetSharedIdentity(), false);

    TOwnershipWithCloneTypeDeSerializer<IConstant> constFunctionReader(constFunction);
    const bool hasConstFunction = stream.ReadObject(kConstFunctionEntry, constFunctionReader);
    if (!hasConstFunction && !isIncremental)
        constFunction.Reset(new CConstant(0.0), true);

    // A missing entry of an incremental stream means "unchanged", as for every stored value.
    return (hasFunction && hasConstFunction) || isIncremental;
}

} // namespace Mirren::Math

MIRREN_REGISTER_CLASS(Mirren::Math::CConstantComposition, Mirren::Math::IConstant);
