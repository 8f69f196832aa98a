#!/usr/bin/env bash
# Installs what is missing, builds everything with the tests and runs every test through CTest.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

corvex_install_packages
corvex_make_test_locale
corvex_configure "${CORVEX_BUILD_TYPE:-RelWithDebInfo}" -DCORVEX_BUILD_TESTS=ON "$@"
cd "$CORVEX_BUILD"
ctest --output-on-failure --parallel "$(nproc)"
