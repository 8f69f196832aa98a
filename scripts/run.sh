#!/usr/bin/env bash
# Installs what is missing and builds everything in Release (the main job until the plug-in exists).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

corvex_install_packages
corvex_configure Release -DCORVEX_BUILD_TESTS=OFF "$@"
echo "Built in $CORVEX_BUILD"
