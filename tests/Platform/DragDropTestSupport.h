// What the data-transfer and drag-and-drop tests share: counted protocol objects that tell how
// many references they hold, a data object with nothing in it, a drop source that acts on the
// left button and Escape, and drop targets that write every call into a shared log.
#pragma once

#include "Platform/DataTransfer.h"
#include "Platform/DragDrop.h"
#include "Platform/Mouse.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Testing
{

// Counts references for an object the test owns: reaching 0 does not delete it, so that a
// test can look at the count after the last release it expects.
template<class TInterface>
class TCounted : public TInterface
{
public:
    HResult QueryInterface(const CInterfaceId& id, void** object) override
    {
        if (object == nullptr)
            return Hr::Pointer;
        if (id != IRefObject::kId && id != TInterface::kId)
        {
            *object = nullptr;
            return Hr::NoInterface;
        }
        *object = static_cast<TInterface*>(this);
        ++count;
        return Hr::Ok;
    }
    std::uint32_t AddRef() override { return ++count; }
    std::uint32_t Release() override { return --count; }
    [[nodiscard]] std::uint32_t GetCount() const { return count; }

private:
    std::uint32_t count = 1;
};

class CCountedObject : public TCounted<IRefObject>
{
};

class CEmptyDataObject : public TCounted<IDataObject>
{
public:
    HResult GetData(const CFormatDescription*, CStorageMedium*) override { return Hr::BadFormat; }
    HResult GetDataHere(const CFormatDescription*, CStorageMedium*) override
    {
        return Hr::BadFormat;
    }
    HResult QueryGetData(const CFormatDescription*) override { return Hr::BadFormat; }
    HResult GetCanonicalFormatEtc(const CFormatDescription*, CFormatDescription*) override
    {
        return Hr::Fail;
    }
    HResult SetData(const CFormatDescription*, CStorageMedium*, bool) override { return Hr::Fail; }
    HResult EnumFormatEtc(std::uint32_t, IEnumFormatDescriptions**) override { return Hr::Fail; }
    HResult DAdvise(const CFormatDescription*, std::uint32_t, IRefObject*, std::uint32_t*) override
    {
        return Hr::AdviseNotSupported;
    }
    HResult DUnadvise(std::uint32_t) override { return Hr::AdviseNotSupported; }
    HResult EnumDAdvise(IRefObject**) override { return Hr::AdviseNotSupported; }
};

// Escape cancels, a released left button drops; it records every key state and feedback.
class CTestSource : public TCounted<IDropSource>
{
public:
    HResult QueryContinueDrag(bool isEscapePressed, std::uint32_t keyState) override
    {
        keyStates.push_back(keyState);
        if (isEscapePressed)
            return Hr::Cancel;
        return (keyState & Mk::LButton) != 0 ? Hr::Ok : Hr::Drop;
    }
    HResult GiveFeedback(std::uint32_t effect) override
    {
        feedback.push_back(effect);
        return Hr::UseDefaultCursors;
    }

    std::vector<std::uint32_t> keyStates;
    std::vector<std::uint32_t> feedback;
};

// Answers every enter and move with one effect and a drop with another, and logs each call as
// "<name> <call> <x>,<y> keys=<key state> allowed=<effects>".
class CTestTarget : public TCounted<IDropTarget>
{
public:
    CTestTarget(const char* name, std::vector<std::string>& log) : name(name), log(log) {}

    HResult DragEnter(IDataObject*, std::uint32_t keyState, CPoint point,
        std::uint32_t* effect) override
    {
        return Answer("DragEnter", keyState, point, effect, overEffect);
    }
    HResult DragOver(std::uint32_t keyState, CPoint point, std::uint32_t* effect) override
    {
        return Answer("DragOver", keyState, point, effect, overEffect);
    }
    HResult DragLeave() override
    {
        log.push_back(name + " DragLeave");
        return Hr::Ok;
    }
    HResult Drop(IDataObject*, std::uint32_t keyState, CPoint point,
        std::uint32_t* effect) override
    {
        return Answer("Drop", keyState, point, effect, dropEffect);
    }

    std::uint32_t overEffect = DropEffect::Copy;
    std::uint32_t dropEffect = DropEffect::Copy;

private:
    HResult Answer(const char* call, std::uint32_t keyState, CPoint point, std::uint32_t* effect,
        std::uint32_t answer)
    {
        log.push_back(name + " " + call + " " + std::to_string(point.x) + "," +
            std::to_string(point.y) + " keys=" + std::to_string(keyState) +
            " allowed=" + std::to_string(*effect));
        *effect = answer;
        return Hr::Ok;
    }

    const std::string name;
    std::vector<std::string>& log;
};

} // namespace Platform::Testing
