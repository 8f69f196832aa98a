// The matrices behind the PCA model, shared by the model and its plane only: the public headers
// stay free of the linear-algebra library.
#pragma once

#include "Mirren/Math/PCAModel.h"

#include <Eigen/Core>

namespace Mirren::Math
{

struct CPCAModel::SData
{
    // One row per sample, one column per variable.
    Eigen::MatrixXd samples;
    // Dimensions x 1, increasing.
    Eigen::MatrixXd eigenvalues;
    // Column j is the unit eigenvector of eigenvalue j.
    Eigen::MatrixXd eigenvectors;
    Eigen::MatrixXd transposedEigenvectors;

    // True when the results belong to samples of the given dimension count.
    [[nodiscard]] bool IsAnalysedFor(std::int32_t dimensions) const noexcept
    {
        return dimensions > 0 && eigenvectors.rows() == dimensions
            && eigenvectors.cols() == dimensions;
    }
};

} // namespace Mirren::Math
