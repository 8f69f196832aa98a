// Test doubles for descriptions: metadata and converters that count their clones and deletions.
#pragma once

#include "Mirren/DataModel/ParamPositionMapper.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"

namespace Mirren::DataModel::Testing
{

// Shared by a probe and all its clones, and read after they are gone.
struct SProbeCounters
{
    int clones = 0;
    int deletions = 0;
};

// Metadata with one number as content; it makes no objects.
class CMetadataProbe final : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    CMetadataProbe(SProbeCounters& counters, int content) : counters(counters), content(content) {}
    ~CMetadataProbe() override { ++counters.deletions; }

    [[nodiscard]] void* CreateObject(const char*, const char*, void*) const override
    {
        return nullptr;
    }
    [[nodiscard]] bool DestroyObject(void*, const char*) const override { return false; }
    [[nodiscard]] bool CanCreate(const char*, const char*) const override { return false; }
    [[nodiscard]] Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override
    {
        return nullptr;
    }
    [[nodiscard]] IClonableNamedObjectsFactory* Clone() const override
    {
        ++counters.clones;
        return new CMetadataProbe(counters, content);
    }

    [[nodiscard]] int GetContent() const { return content; }

private:
    SProbeCounters& counters;
    int content;
};

// The content of metadata made by CMetadataProbe; -1 for none or another class.
[[nodiscard]] inline int GetProbeContent(const Runtime::IClonableNamedObjectsFactory* metadata)
{
    const auto* const probe = dynamic_cast<const CMetadataProbe*>(metadata);
    return probe == nullptr ? -1 : probe->GetContent();
}

// Writes "probe" for every value and reads every text as its tag.
class CValueToTextProbe final : public Objects::IParamValueToText
{
public:
    CValueToTextProbe(SProbeCounters& counters, double tag) : counters(counters), tag(tag) {}
    ~CValueToTextProbe() override { ++counters.deletions; }

    void ValueToText(double, char** text) const override
    {
        constexpr char kText[] = "probe";
        *text = new char[sizeof(kText)];
        for (unsigned i = 0; i < sizeof(kText); ++i)
            (*text)[i] = kText[i];
    }
    [[nodiscard]] bool TextToValue(const char*, double* value) const override
    {
        *value = tag;
        return true;
    }
    [[nodiscard]] IParamValueToText* Clone() const override
    {
        ++counters.clones;
        return new CValueToTextProbe(counters, tag);
    }

private:
    SProbeCounters& counters;
    double tag;
};

// Maps every value to its tag and every position to minus its tag.
class CPositionMapperProbe final : public Objects::IParamPositionMapper
{
public:
    CPositionMapperProbe(SProbeCounters& counters, double tag) : counters(counters), tag(tag) {}
    ~CPositionMapperProbe() override { ++counters.deletions; }

    [[nodiscard]] double ValueToPosition(double) const override { return tag; }
    [[nodiscard]] double PositionToValue(double) const override { return -tag; }
    [[nodiscard]] IParamPositionMapper* Clone() const override
    {
        ++counters.clones;
        return new CPositionMapperProbe(counters, tag);
    }

private:
    SProbeCounters& counters;
    double tag;
};

} // namespace Mirren::DataModel::Testing
