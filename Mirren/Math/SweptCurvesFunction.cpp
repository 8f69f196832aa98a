// Sampling, evaluation and storage of the curve history, and its registration for creation by
// class id.
#include "Mirren/Math/SweptCurvesFunction.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/RuntimeDeSerializer.h"
#include "Mirren/Serialization/StdContainerSerializer.h"
#include "Mirren/Serialization/TypeSerializer.h"

namespace Mirren::Math
{
namespace
{

using CurveRing = std::vector<std::unique_ptr<IFunction>>;

[[nodiscard]] std::unique_ptr<IFunction> MakeZeroCurve()
{
    return std::make_unique<CConstantFunction>(0.0);
}

// The "values" list: one typed-value record per slot.
class CCurvesWriter : public virtual Serialization::ISerialize
{
public:
    explicit CCurvesWriter(const CurveRing& curves) noexcept : curves(curves) {}

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        Core::CCharString name;
        Serialization::FormatContainerCountName(kSweptValueItem, name);
        bool isComplete = stream.WriteInt32(name.c_str(), static_cast<int32_t>(curves.size()));
        for (size_t index = 0; index < curves.size(); ++index)
        {
            Serialization::FormatContainerItemName(kSweptValueItem, index, name);
            const Serialization::CTypeSerializer record(curves[index].get());
            isComplete = stream.WriteObject(name.c_str(), record) && isComplete;
        }
        return isComplete;
    }

private:
    const CurveRing& curves;
};

// Reads the "values" list into slots that start with the current curves, and puts the result
// in place only when the whole list was read, so that a failed list leaves the curves alone.
class CCurvesReader : public virtual Serialization::IDeSerialize
{
public:
    explicit CCurvesReader(CurveRing& curves) : curves(curves)
    {
        for (const auto& curve : curves)
            slots.push_back(curve.get());
    }

    CCurvesReader(const CCurvesReader&) = delete;
    CCurvesReader& operator=(const CCurvesReader&) = delete;

    // Objects that the record readers created and nobody took.
    ~CCurvesReader() override
    {
        for (size_t index = 0; index < slots.size(); ++index)
        {
            if (!IsCurrent(index))
                delete slots[index];
        }
    }

    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        Core::CCharString name;
        Serialization::FormatContainerCountName(kSweptValueItem, name);
        int32_t count = 0;
        if (!stream.ReadInt32(name.c_str(), count))
        {
            // Without a count an incremental stream may still change curves in place, but the
            // list as a whole was not read.
            if (stream.IsIncremental())
                static_cast<void>(ReadElements(stream));
            return false;
        }
        // A corrupt count sizes nothing and leaves no curve, so that the ring no longer fits
        // together whatever the stream.
        if (count < 0 || count > kMaxSweptCapacity)
        {
            slots.clear();
            curves.clear();
            return false;
        }
        slots.resize(static_cast<size_t>(count), nullptr);
        if (!ReadElements(stream) && !stream.IsIncremental())
            return false;
        Adopt();
        return true;
    }

private:
    [[nodiscard]] bool IsCurrent(size_t index) const noexcept
    {
        const IFunction* const current = index < curves.size() ? curves[index].get() : nullptr;
        return slots[index] == current;
    }

    // Every element is attempted. True when all were read.
    [[nodiscard]] bool ReadElements(Serialization::IReadDataStream& stream)
    {
        Core::CCharString name;
        bool isComplete = true;
        for (size_t index = 0; index < slots.size(); ++index)
        {
            Serialization::FormatContainerItemName(kSweptValueItem, index, name);
            Serialization::TRuntimeDeSerializer<IFunction> reader(&slots[index]);
            isComplete = stream.ReadObject(name.c_str(), reader) && isComplete;
        }
        return isComplete;
    }

    // The ring takes the size of the list; a slot that read a new curve replaces its curve, an
    // empty slot keeps it.
    void Adopt() noexcept
    {
        curves.resize(slots.size());
        for (size_t index = 0; index < slots.size(); ++index)
        {
            if (slots[index] != nullptr && slots[index] != curves[index].get())
                curves[index].reset(slots[index]);
            slots[index] = curves[index].get();
        }
    }

    CurveRing& curves;
    // What each record reader holds: the current curve, a new object, or null.
    std::vector<IFunction*> slots;
};

} // namespace

CSweptCurvesFunction::CSweptCurvesFunction() : defaultCurve(MakeZeroCurve())
{
}

CSweptCurvesFunction::CSweptCurvesFunction(const CSweptCurvesFunction& other)
    : IBinaryFunction(other), defaultCurve(other.defaultCurve->Clone()), ring(other.ring)
{
    curves.reserve(other.curves.size());
    for (const auto& curve : other.curves)
        curves.emplace_back(curve == nullptr ? nullptr : curve->Clone());
}

CSweptCurvesFunction::~CSweptCurvesFunction() = default;

void CSweptCurvesFunction::ClearCurves() noexcept
{
    curves.clear();
    ring.Clear();
}

int32_t CSweptCurvesFunction::SetCapacity(int32_t n)
{
    ClearCurves();
    const int32_t size = ring.Resize(n);
    curves.resize(static_cast<size_t>(size));
    return ring.GetMask();
}

bool CSweptCurvesFunction::AddCurve(double time, const IFunction* curve)
{
    if (curve == nullptr)
        return false;
    std::unique_ptr<IFunction> copy(curve->Clone());
    const int32_t slot = ring.Advance(time);
    if (slot < 0)
        return false;
    curves[static_cast<size_t>(slot)] = std::move(copy);
    return true;
}

void CSweptCurvesFunction::SetDefaultCurve(const IFunction* curve)
{
    if (curve == nullptr)
        return;
    defaultCurve.reset(curve->Clone());
}

double CSweptCurvesFunction::Evaluate(double x, double y) const
{
    const SSweptPosition position = ring.Locate(x);
    switch (position.kind)
    {
    case SSweptPosition::Kind::Latest:
        return curves[static_cast<size_t>(position.newer)]->Evaluate(y);
    case SSweptPosition::Kind::Between:
    {
        // The newer curve is evaluated first: curves with side effects see the same order as
        // they always did.
        const double newer = curves[static_cast<size_t>(position.newer)]->Evaluate(y);
        const double older = curves[static_cast<size_t>(position.older)]->Evaluate(y);
        return position.weight * (newer - older) + older;
    }
    case SSweptPosition::Kind::Default:
        break;
    }
    return defaultCurve->Evaluate(y);
}

IBinaryFunction* CSweptCurvesFunction::Clone() const
{
    return new CSweptCurvesFunction(*this);
}

bool CSweptCurvesFunction::Serialize(Serialization::IWriteDataStream& stream) const
{
    const bool wroteVersion = stream.WriteInt32(kSweptVersionEntry, kSweptVersion);
    const bool wroteCurves = stream.WriteObject(kSweptValuesEntry, CCurvesWriter(curves));
    const bool wroteTimes = ring.WriteTimes(stream);
    const bool wroteNumbers = ring.WriteNumbers(stream);
    const Serialization::CTypeSerializer defaultRecord(defaultCurve.get());
    const bool wroteDefault = stream.WriteObject(kSweptDefaultEntry, defaultRecord);
    return wroteVersion && wroteCurves && wroteTimes && wroteNumbers && wroteDefault;
}

bool CSweptCurvesFunction::DeSerialize(Serialization::IReadDataStream& stream)
{
    // Only one version was ever written, and its entry decides nothing.
    int32_t version = 0;
    static_cast<void>(stream.ReadInt32(kSweptVersionEntry, version));
    bool readCurves = false;
    {
        CCurvesReader reader(curves);
        readCurves = stream.ReadObject(kSweptValuesEntry, reader);
    }
    const bool readTimes = ring.ReadTimes(stream);
    const bool readNumbers = ring.ReadNumbers(stream);
    const bool readDefault = ReadDefaultCurve(stream);
    // Stored data is never trusted to index the rings or to leave a sample without a curve,
    // and lists that a complete stream could not supply leave a ring whose samples are partly
    // stale.
    const bool readLists = readCurves && readTimes;
    if (!ring.IsConsistent(curves.size()) || !HasEveryValidCurve() ||
        (!readLists && !stream.IsIncremental()))
    {
        Empty();
        return false;
    }
    const bool readAll = readLists && readNumbers && readDefault;
    return readAll || stream.IsIncremental();
}

bool CSweptCurvesFunction::HasEveryValidCurve() const noexcept
{
    for (int32_t age = 0; age < ring.GetPointsCount(); ++age)
    {
        if (curves[static_cast<size_t>(ring.GetValidSlot(age))] == nullptr)
            return false;
    }
    return true;
}

bool CSweptCurvesFunction::ReadDefaultCurve(Serialization::IReadDataStream& stream)
{
    IFunction* slot = defaultCurve.get();
    Serialization::TRuntimeDeSerializer<IFunction> reader(&slot);
    // A record that says null is refused: evaluation always needs a default curve. The reader
    // leaves in the slot either the default curve, a new object on success, or null.
    const bool isRead = stream.ReadObject(kSweptDefaultEntry, reader) && slot != nullptr;
    if (isRead && slot != defaultCurve.get())
        defaultCurve.reset(slot);
    if (!isRead && !stream.IsIncremental())
        defaultCurve = MakeZeroCurve();
    return isRead;
}

void CSweptCurvesFunction::Empty()
{
    ClearCurves();
    defaultCurve = MakeZeroCurve();
}

} // namespace Mirren::Math

MIRREN_REGISTER_CLASS(Mirren::Math::CSweptCurvesFunction, Mirren::Math::IBinaryFunction);
