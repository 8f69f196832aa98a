// Surfaces: functions of two variables that the data model holds as objects and copies by
// cloning. Depends on nothing, so that lower layers holding surfaces may include it.
#pragma once

namespace Mirren::Math
{

// z = f(x, y). A surface is not a curve: it does not derive from IBaseFunction.
class IBinaryFunction
{
public:
    [[nodiscard]] virtual double Evaluate(double x, double y) const = 0;
    // A new object of the same class with the same parameters; the caller owns and deletes it.
    [[nodiscard]] virtual IBinaryFunction* Clone() const = 0;
    virtual ~IBinaryFunction() {}
};

} // namespace Mirren::Math
