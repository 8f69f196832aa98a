// The library curves: each scalar function of FunctionsLibrary as a stored, clonable curve, for
// response curves, formula built-ins and the neutral curve.
#pragma once

#include "Mirren/Math/Function.h"
#include "Mirren/Math/LibraryFunctionIds.h"

namespace Mirren::Math
{

// y = F(x), with no state of its own: any two objects of one F are interchangeable, and the
// class id alone restores one, so nothing is stored. Evaluation is one call of F and allocates
// nothing; any number of threads may evaluate one object at once.
template<double (*F)(double)>
class TFunction : public virtual IFunction
{
public:
    static constexpr const char* kClassId = TLibraryFunctionTraits<F>::kClassId;

    TFunction() = default;
    TFunction(const TFunction&) = default;
    TFunction& operator=(const TFunction&) = default;
    ~TFunction() override = default;

    // The process's one object of this curve, for users that evaluate it or hold it without
    // ownership (formulas, response curves). Never delete it; keep a Clone to own one. Created
    // on the first call from any thread and destroyed at exit.
    [[nodiscard]] static IFunction* GetInstance()
        requires TLibraryFunctionTraits<F>::kHasSharedInstance
    {
        static TFunction instance;
        return &instance;
    }

    [[nodiscard]] double Evaluate(double x) const override { return F(x); }
    [[nodiscard]] IFunction* Clone() const override { return new TFunction(*this); }
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    // Writes no entry.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    // Reads no entry, so it never fails, whatever the stream holds.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream&) override { return true; }
};

} // namespace Mirren::Math
