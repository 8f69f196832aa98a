// Curves: functions of one variable that the data model holds as objects and copies by cloning.
// Depends on nothing, so that lower layers holding curves may include it.
#pragma once

namespace Mirren::Math
{

// y = f(x). Implemented on its own by small internal curves that are never stored or cloned.
class IBaseFunction
{
public:
    [[nodiscard]] virtual double Evaluate(double x) const = 0;
    virtual ~IBaseFunction() {}
};

// A curve that can be copied: values and descriptions keep their own clones of the curves they
// are given.
class IFunction : public virtual IBaseFunction
{
public:
    // A new object of the same class with the same parameters; the caller owns and deletes it.
    [[nodiscard]] virtual IFunction* Clone() const = 0;
    virtual ~IFunction() {}
};

} // namespace Mirren::Math
