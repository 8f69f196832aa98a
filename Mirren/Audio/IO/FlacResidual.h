// The residual of a FIXED or LPC sub-frame, read partition by partition in stream order, in as
// many pieces as the predictor that consumes it wants.
#pragma once

#include "Mirren/Audio/IO/FlacBitReader.h"

#include <cstdint>

namespace Mirren::Audio
{

// Begin reads the coding method and partition order; then each Read decodes the next residuals,
// taking each partition's Rice parameter (or escape) as the one before runs out. The residuals
// of a block are the block size minus the predictor order; reading exactly them consumes exactly
// the residual's bits, however they are split into reads. Borrows the bit reader.
class CFlacResidual
{
public:
    // False when the method or partition order is reserved, the partitions do not cover the
    // block or leave the first one shorter than the order, or the stream ends.
    [[nodiscard]] bool Begin(CFlacBitReader& reader, uint32_t blockSize, unsigned order) noexcept;

    // The next count residuals; false when one is malformed, the stream ends or they would run
    // past the last partition.
    [[nodiscard]] bool Read(int32_t* residuals, uint32_t count) noexcept;

private:
    // Reads the next partition's parameter, and its raw width when it is escaped.
    [[nodiscard]] bool StartPartition() noexcept;

    CFlacBitReader* bits = nullptr;
    unsigned parameterBits = 4;
    uint32_t escapeCode = 15;
    uint32_t partitionSize = 0;
    uint32_t nextPartitionResiduals = 0;
    uint32_t partitionsLeft = 0;
    uint32_t leftInPartition = 0;
    uint32_t parameter = 0;
    bool isEscaped = false;
};

} // namespace Mirren::Audio
