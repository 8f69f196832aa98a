// Curve arithmetic: the sum, product, difference or quotient of a list of curves, with which a
// multiple curve link combines its source curves.
#pragma once

#include "Mirren/Math/BinaryFunctionsLibrary.h"
#include "Mirren/Math/NFunctionsAggregate.h"

namespace Mirren::Math
{

using BinaryOperation = double (*)(double, double);

// The class id of the aggregate folding with Op. Stored states name the class by it and the
// object factory matches it byte for byte, so the case of every letter is part of it and it never
// changes. Only the operations given an id below have an aggregate class.
template<BinaryOperation Op>
inline constexpr const char* kFunctionsOperationClassId = nullptr;

template<>
inline constexpr const char* kFunctionsOperationClassId<&FunctionsLibrary::Sum> =
    "{B8280134-87FF-44ae-809E-1B645160B214}";
template<>
inline constexpr const char* kFunctionsOperationClassId<&FunctionsLibrary::Product> =
    "{3D5E106B-C306-476c-8817-24E755168A5C}";
template<>
inline constexpr const char* kFunctionsOperationClassId<&FunctionsLibrary::Difference> =
    "{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}";
template<>
inline constexpr const char* kFunctionsOperationClassId<&FunctionsLibrary::Division> =
    "{41B8F3B2-540C-4c85-B874-FFA435C71129}";

// Op(... Op(Op(f0(x), f1(x)), f2(x)) ..., fn-1(x)), folding left in list order. Null entries
// after the first are skipped; a null first entry, or an empty list, starts the fold at 0 rather
// than at the neutral value of Op, so an empty list gives 0 and a null f0 makes a product 0.
// Nothing guards a zero divisor: the quotient is then an infinity or NaN. Ownership and storage
// as for every aggregate.
template<BinaryOperation Op>
    requires(kFunctionsOperationClassId<Op> != nullptr)
class TFunctionsOperation : public TNFunctionsAggregate<IFunction>
{
public:
    static constexpr const char* kClassId = kFunctionsOperationClassId<Op>;

    // No entry, not owning: what the object factory creates, before reading the stored entries.
    TFunctionsOperation() : TFunctionsOperation(0, false) {}
    TFunctionsOperation(int count, bool owned) : TNFunctionsAggregate<IFunction>(count, owned) {}
    TFunctionsOperation(const TFunctionsOperation&) = default;
    ~TFunctionsOperation() override = default;

    [[nodiscard]] double Evaluate(double x) const override
    {
        const auto& functions = GetFunctions();
        if (functions.empty())
            return 0.0;
        double result = functions.front() == nullptr ? 0.0 : functions.front()->Evaluate(x);
        for (auto entry = functions.begin() + 1; entry != functions.end(); ++entry)
        {
            if (*entry != nullptr)
                result = Op(result, (*entry)->Evaluate(x));
        }
        return result;
    }

    [[nodiscard]] TFunctionsOperation* Copy() const override
    {
        return new TFunctionsOperation(*this);
    }
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
};

} // namespace Mirren::Math
