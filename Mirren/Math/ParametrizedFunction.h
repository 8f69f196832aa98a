// Functions built from a formula with named parameters: the owner sets a parameter's value, or
// the body of a parameter function, by name after the build, whenever the model object of that
// name changes.
#pragma once

#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Constant.h"
#include "Mirren/Math/Function.h"

#include <memory>

namespace Mirren::Containers
{
template<class T>
class IConstValueIterator;
} // namespace Mirren::Containers

namespace Mirren::Math
{

class CBinaryFunctionProxy;
class CConstantBinaryFunction;
class CConstantFunction;
class CFunctionProxy;

// T is IConstant, IFunction or IBinaryFunction. Names are compared byte for byte. No lock: the
// owner must not evaluate the function on another thread while it sets parameters.
template<class T>
class TIParametrizedFunction
{
public:
    // The built function, still owned by the parametrized function; null before the build ends.
    [[nodiscard]] virtual const T* GetFunction() const = 0;
    // Gives every occurrence of the constant parameter name the value. False, changing nothing,
    // for a null name or a name that the formula does not use as a constant.
    virtual bool SetParameter(const char* name, double value) = 0;
    // Makes every call of the one-argument parameter function name evaluate one clone of
    // function, which stays the caller's. False, changing nothing, for a null name or function,
    // or a name that the formula does not call with one argument.
    virtual bool SetFunctionParameter(const char* name, const IFunction* function) = 0;
    // The same for the two-argument parameter functions.
    virtual bool SetBinaryFunctionParameter(const char* name, const IBinaryFunction* function) = 0;
    // New iterators over the names of each kind of parameter, in no particular order, owned by
    // the caller. They read the parametrized function, which must outlive them.
    [[nodiscard]] virtual Containers::IConstValueIterator<const char*>*
    GetParameterNames() const = 0;
    [[nodiscard]] virtual Containers::IConstValueIterator<const char*>*
    GetFunctionParameterNames() const = 0;
    [[nodiscard]] virtual Containers::IConstValueIterator<const char*>*
    GetBinaryFunctionParameterNames() const = 0;
    virtual ~TIParametrizedFunction() {}
};

// The class of the objects that stand for a bare parameter name in a formula of kind T.
template<class T>
struct TParameterConstant;

template<>
struct TParameterConstant<IConstant>
{
    using Type = CConstant;
};

template<>
struct TParameterConstant<IFunction>
{
    using Type = CConstantFunction;
};

template<>
struct TParameterConstant<IBinaryFunction>
{
    using Type = CConstantBinaryFunction;
};

// The result of a parametrized formula build. The builder registers every object it creates for
// a parameter, one per occurrence of the name, and then hands over the built function, which
// contains those objects and owns them: the parametrized function only keeps them listed, and
// they live as long as the built function.
template<class T>
class TParametrizedFunction : public virtual TIParametrizedFunction<T>
{
public:
    using Constant = typename TParameterConstant<T>::Type;

    TParametrizedFunction();
    TParametrizedFunction(const TParametrizedFunction&) = delete;
    TParametrizedFunction& operator=(const TParametrizedFunction&) = delete;
    ~TParametrizedFunction() override;

    // Takes function over; the function held so far, if any, is deleted.
    virtual void SetFunction(T* function);

    // Lists an occurrence of name, after those listed before. Nothing is listed, and the result
    // is false, for a null or empty name or a null object. The object must be part of the
    // function that SetFunction receives.
    bool AddParameter(const char* name, Constant* constant);
    bool AddFunctionParameter(const char* name, CFunctionProxy* proxy);
    bool AddBinaryFunctionParameter(const char* name, CBinaryFunctionProxy* proxy);

    [[nodiscard]] const T* GetFunction() const override { return function.get(); }
    // The value is written into the constants directly, without notification.
    bool SetParameter(const char* name, double value) override;
    // The first call of name owns the clone; the others refer to it.
    bool SetFunctionParameter(const char* name, const IFunction* function) override;
    bool SetBinaryFunctionParameter(const char* name, const IBinaryFunction* function) override;
    [[nodiscard]] Containers::IConstValueIterator<const char*>* GetParameterNames() const override;
    [[nodiscard]] Containers::IConstValueIterator<const char*>*
    GetFunctionParameterNames() const override;
    [[nodiscard]] Containers::IConstValueIterator<const char*>*
    GetBinaryFunctionParameterNames() const override;

private:
    // The text-keyed maps of the occurrences of each name, in the order of creation (the lists
    // own nothing), defined with the map's heavy header in the source file.
    struct CParameterLists;

    // Never null.
    std::unique_ptr<CParameterLists> parameters;
    // Owns, through the tree, every object that the lists name.
    std::unique_ptr<T> function;
};

extern template class TParametrizedFunction<IConstant>;
extern template class TParametrizedFunction<IFunction>;
extern template class TParametrizedFunction<IBinaryFunction>;

} // namespace Mirren::Math
