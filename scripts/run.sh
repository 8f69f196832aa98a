#!/usr/bin/env bash
# The main job: installs what is missing, builds everything in Release, installs the VST3 bundle
# where Linux hosts look for it and runs the networked demonstration on the installed bundle.
#
#   ./scripts/run.sh [FILE.wav] [CMake options...]
#
# The bundle goes to $CORVEX_VST3_DIR, or ~/.vst3. The demonstration sends FILE.wav (or a few
# seconds of noise made with sox) from two instances to a third and writes the third one's
# master output to $CORVEX_BUILD/demo-output.wav.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

demoInput=""
cmakeOptions=()
for argument in "$@"; do
    if [ -z "$demoInput" ] && [[ "${argument,,}" == *.wav ]]; then
        demoInput="$argument"
    else
        cmakeOptions+=("$argument")
    fi
done

corvex_install_packages
corvex_configure Release -DCORVEX_BUILD_TESTS=OFF "${cmakeOptions[@]}"
echo "Built in $CORVEX_BUILD"

bundle="$(corvex_install_bundle)"
echo "Installed $bundle"

if [ -z "$demoInput" ]; then
    demoInput="$CORVEX_BUILD/demo-input.wav"
    corvex_make_demo_input "$demoInput"
fi
demoOutput="$CORVEX_BUILD/demo-output.wav"
"$CORVEX_BUILD/tools/vst3-host/corvex-vst3-host" "$bundle" demo "$demoInput" "$demoOutput"
echo "Master output of C: $demoOutput"
