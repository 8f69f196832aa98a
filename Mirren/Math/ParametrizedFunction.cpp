// Setting the parameters of a built formula by name.
#include "Mirren/Math/ParametrizedFunction.h"

#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Core/StringKeyMap.h"
#include "Mirren/Math/BinaryFunctionProxy.h"
#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Math/FunctionProxy.h"

#include <vector>

namespace Mirren::Math
{
namespace
{

// The names of one map, in the map's order. Valid while the map is not changed.
template<class Map>
class TNamesIterator : public virtual Containers::IConstValueIterator<const char*>
{
public:
    // map is borrowed and must outlive the iterator.
    explicit TNamesIterator(const Map& map) : map(map), current(map.begin()) {}

    [[nodiscard]] bool IsDone() const override { return current == map.end(); }
    void MoveToEnd() override { current = map.end(); }
    void First() override { current = map.begin(); }
    void Next() override
    {
        // Stepping past the end is undefined for a map iterator, so at the end this does nothing
        // and IsDone stays true.
        if (current != map.end())
            ++current;
    }
    // Must not be called once IsDone is true, which for an empty map is from the start. The text
    // belongs to the map's key, so the caller must not free it.
    [[nodiscard]] const char* GetCurrent() const override { return current->first.c_str(); }

private:
    const Map& map;
    typename Map::const_iterator current;
};

template<class Map>
[[nodiscard]] Containers::IConstValueIterator<const char*>* CreateNamesIterator(const Map& map)
{
    return new TNamesIterator<Map>(map);
}

// The occurrences listed under name, or null for a null name or one that is not listed.
template<class Map>
[[nodiscard]] const typename Map::mapped_type* FindOccurrences(const Map& map, const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Looks up with find rather than operator[], so that asking for an unknown name adds no empty
    // entry that the name iterators would then report.
    const auto found = map.find(Core::CCharString(name));
    return found == map.end() ? nullptr : &found->second;
}

template<class Map, class Object>
[[nodiscard]] bool AddOccurrence(Map& map, const char* name, Object* object)
{
    // Refused before operator[] can create an entry, so every name in the map has at least one
    // occurrence.
    if (name == nullptr || *name == 0 || object == nullptr)
        return false;
    map[Core::CCharString(name)].push_back(object);
    return true;
}

// Hands every proxy of the list one clone of function: the first proxy owns it, the others
// refer to it. A proxy that owned the clone of an earlier call deletes it on the way.
template<class Proxy, class Function>
[[nodiscard]] bool BindProxies(const std::vector<Proxy*>* proxies, const Function* function)
{
    // Checked before cloning, so a refusal leaves no clone without an owner and every proxy as it
    // was.
    if (proxies == nullptr || proxies->empty() || function == nullptr)
        return false;
    // Cloned before any proxy drops its old target, so function may even be the clone bound by an
    // earlier call.
    const Function* const clone = function->Clone();
    bool isFirst = true;
    for (Proxy* proxy : *proxies)
    {
        // Three proxies receive (clone, true), (clone, false), (clone, false): a second owner
        // would delete the clone twice. The list order is fixed, so the same proxy owns the clone
        // on each call.
        proxy->SetTarget(clone, isFirst);
        isFirst = false;
    }
    return true;
}

} // namespace

template<class T>
struct TParametrizedFunction<T>::CParameterLists
{
    // The three maps are independent: in "a + a(x)" the name a is listed both here and in
    // functionParameters, and setting one leaves the other alone.
    Core::TStringKeyMap<std::vector<Constant*>> constants;
    Core::TStringKeyMap<std::vector<CFunctionProxy*>> functionParameters;
    Core::TStringKeyMap<std::vector<CBinaryFunctionProxy*>> binaryFunctionParameters;
};

template<class T>
TParametrizedFunction<T>::TParametrizedFunction() : parameters(std::make_unique<CParameterLists>())
{
}

// Defaulted here because deleting the lists needs the complete CParameterLists. The function goes
// first and the lists after it, which is harmless as they never touch the objects they name.
template<class T>
TParametrizedFunction<T>::~TParametrizedFunction() = default;

template<class T>
void TParametrizedFunction<T>::SetFunction(T* newFunction)
{
    // The lists stay as they are, so whatever they name by now must belong to newFunction: the
    // setters write through those pointers.
    function.reset(newFunction);
}

template<class T>
bool TParametrizedFunction<T>::AddParameter(const char* name, Constant* constant)
{
    return AddOccurrence(parameters->constants, name, constant);
}

template<class T>
bool TParametrizedFunction<T>::AddFunctionParameter(const char* name, CFunctionProxy* proxy)
{
    return AddOccurrence(parameters->functionParameters, name, proxy);
}

template<class T>
bool TParametrizedFunction<T>::AddBinaryFunctionParameter(const char* name,
                                                          CBinaryFunctionProxy* proxy)
{
    return AddOccurrence(parameters->binaryFunctionParameters, name, proxy);
}

template<class T>
bool TParametrizedFunction<T>::SetParameter(const char* name, double value)
{
    const std::vector<Constant*>* const occurrences = FindOccurrences(parameters->constants, name);
    if (occurrences == nullptr || occurrences->empty())
        return false;
    // Each object is overwritten in place, so the pointers held by the tree and the lists stay
    // valid. For "gain * gain", setting 3 writes two constants and the formula then gives 9.
    for (Constant* constant : *occurrences)
        *constant = Constant(value);
    return true;
}

template<class T>
bool TParametrizedFunction<T>::SetFunctionParameter(const char* name, const IFunction* parameter)
{
    // An unknown name arrives as a null list, which BindProxies turns into false.
    return BindProxies(FindOccurrences(parameters->functionParameters, name), parameter);
}

template<class T>
bool TParametrizedFunction<T>::SetBinaryFunctionParameter(const char* name,
                                                          const IBinaryFunction* parameter)
{
    return BindProxies(FindOccurrences(parameters->binaryFunctionParameters, name), parameter);
}

template<class T>
Containers::IConstValueIterator<const char*>* TParametrizedFunction<T>::GetParameterNames() const
{
    // Setting parameters changes the listed objects but not the map, so a caller may set values
    // while walking the names; registering new ones may not be mixed in.
    return CreateNamesIterator(parameters->constants);
}

template<class T>
Containers::IConstValueIterator<const char*>*
TParametrizedFunction<T>::GetFunctionParameterNames() const
{
    return CreateNamesIterator(parameters->functionParameters);
}

template<class T>
Containers::IConstValueIterator<const char*>*
TParametrizedFunction<T>::GetBinaryFunctionParameterNames() const
{
    return CreateNamesIterator(parameters->binaryFunctionParameters);
}

// The member templates are defined only in this source file, so another T needs its own line here
// as well as a TParameterConstant specialization.
template class TParametrizedFunction<IConstant>;
template class TParametrizedFunction<IFunction>;
template class TParametrizedFunction<IBinaryFunction>;

} // namespace Mirren::Math
