// Partitions of a FLAC residual: Rice-coded or escaped to raw values.
#include "Mirren/Audio/IO/FlacResidual.h"

namespace Mirren::Audio
{

namespace
{

constexpr unsigned kMaxPartitionOrder = 8;
constexpr unsigned kRawWidthBits = 5;

} // namespace

bool CFlacResidual::Begin(CFlacBitReader& reader, uint32_t blockSize, unsigned order) noexcept
{
    bits = &reader;
    uint32_t method = 0;
    uint32_t partitionOrder = 0;
    if (!bits->ReadBits(2, method) || method > 1 || !bits->ReadBits(4, partitionOrder) ||
        partitionOrder > kMaxPartitionOrder)
        return false;
    parameterBits = method == 0 ? 4 : 5;
    escapeCode = method == 0 ? 15 : 31;
    partitionSize = blockSize >> partitionOrder;
    // Partitions that did not cover the block would leave samples undecoded.
    if (partitionSize < order || (partitionSize << partitionOrder) != blockSize)
        return false;
    partitionsLeft = 1u << partitionOrder;
    nextPartitionResiduals = partitionSize - order;
    leftInPartition = 0;
    // A first partition without residuals still has its parameter: read it now, so that a read
    // of the residuals that follow (or of none at all) finds the stream past it.
    return nextPartitionResiduals != 0 || StartPartition();
}

bool CFlacResidual::StartPartition() noexcept
{
    if (partitionsLeft == 0)
        return false;
    --partitionsLeft;
    leftInPartition = nextPartitionResiduals;
    nextPartitionResiduals = partitionSize;
    if (!bits->ReadBits(parameterBits, parameter))
        return false;
    isEscaped = parameter == escapeCode;
    if (isEscaped && !bits->ReadBits(kRawWidthBits, parameter))
        return false;
    return true;
}

bool CFlacResidual::Read(int32_t* residuals, uint32_t count) noexcept
{
    while (count != 0)
    {
        if (leftInPartition == 0 && !StartPartition())
            return false;
        const uint32_t taken = count < leftInPartition ? count : leftInPartition;
        if (!isEscaped)
        {
            if (!bits->ReadRice(residuals, taken, parameter))
                return false;
        }
        else
        {
            // The raw width is held in parameter; width 0 makes every residual 0.
            for (uint32_t index = 0; index < taken; ++index)
            {
                residuals[index] = 0;
                if (parameter != 0 && !bits->ReadSigned(parameter, residuals[index]))
                    return false;
            }
        }
        residuals += taken;
        count -= taken;
        leftInPartition -= taken;
    }
    return true;
}

} // namespace Mirren::Audio
