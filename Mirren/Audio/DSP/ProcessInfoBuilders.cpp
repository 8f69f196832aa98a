// Process infos from channel counts: the effect author's constants, so every layout the counts
// describe is listed.
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"

namespace Mirren::Audio::DSP
{
namespace
{

void AddConfiguration(CProcessInfo& processInfo, int inputsCount, int outputsCount)
{
    processInfo.AddIOConfiguration(CIOConfiguration(inputsCount, outputsCount));
}

} // namespace

CProcessInfo CreateWithConfigurations(int channelsCount)
{
    CProcessInfo processInfo(channelsCount, channelsCount);
    // A count of 0 or less skips the loop and leaves just the main configuration; otherwise k in /
    // k out lands at index k - 1.
    for (int count = 1; count <= channelsCount; ++count)
        AddConfiguration(processInfo, count, count);
    return processInfo;
}

CProcessInfo CreateWithConfigurations(int inputsCount, int outputsCount, int step)
{
    CProcessInfo processInfo(inputsCount, outputsCount);
    // Returning here also keeps a step of 0 from reaching the divisions below.
    if (inputsCount <= 0 || outputsCount <= 0 || step <= 0)
        return processInfo;
    // Integer division drops the remainder: 5 inputs, 4 outputs and step 2 list 2/2, 4/2, 2/4 and
    // 4/4, while the main configuration keeps its 5 inputs. A step above either count lists
    // nothing.
    const int inputSteps = inputsCount / step;
    const int outputSteps = outputsCount / step;
    for (int m = 1; m <= outputSteps; ++m)
    {
        for (int k = 1; k <= inputSteps; ++k)
            AddConfiguration(processInfo, k * step, m * step);
    }
    return processInfo;
}

CProcessInfo CreateWithInputConfigurations(int inputsCount)
{
    CProcessInfo processInfo(inputsCount, 0);
    // Filled by its own loop because the overload with a step lists nothing for 0 outputs.
    for (int count = 1; count <= inputsCount; ++count)
        AddConfiguration(processInfo, count, 0);
    return processInfo;
}

} // namespace Mirren::Audio::DSP
