#!/usr/bin/env bash
# Shared set-up of the build scripts: installs the Debian packages the project needs (once),
# makes the decimal-comma locale the number tests run under, and configures the build folder.
set -euo pipefail

CORVEX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CORVEX_BUILD="${CORVEX_BUILD:-$CORVEX_ROOT/build}"
source "$CORVEX_ROOT/scripts/angelscript-headers.sh"

CORVEX_PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config locales python3 iproute2 miniupnpc
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    libcairo2-dev libxerces-c-dev libtinyxml2-dev libantlr3c-dev antlr3
    angelscript-dev libangelscript-addon2.35.1
    libtag1-dev libwavpack-dev libminiupnpc-dev libsamplerate0-dev libeigen3-dev libboost-dev
    libutfcpp-dev libcpp-httplib-dev libssl-dev zlib1g-dev libpng-dev librsvg2-dev
    juce-modules-source-data fst-dev libosmesa6-dev libglu1-mesa-dev libfftw3-dev
    dragonfly-reverb-vst dpf-plugins-vst dpf-source
    libfreetype-dev libharfbuzz-dev libjpeg-dev libx11-dev libxcursor-dev libxfixes-dev libxtst-dev xvfb xauth openbox xclip
    libsndfile1-dev libflac-dev libmpg123-dev libzita-convolver-dev
    fonts-dejavu-core fonts-wqy-microhei groff poppler-utils
    sox flac lame twolame mpg123 wavpack
    clang libclang-rt-14-dev
)

corvex_install_packages()
{
    local missing=()
    local package
    for package in "${CORVEX_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update
        apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

# The number tests must run under a locale whose decimal separator is a comma. It is registered in
# the system's list of locales and in the locales package's own selection (which a reconfiguration
# of the package writes back to that list), so that the package generates it again whenever it
# regenerates the locales, as a reinstall or an upgrade does.
CORVEX_TEST_LOCALE="de_DE.UTF-8 UTF-8"

corvex_register_test_locale()
{
    local list=/etc/locale.gen
    if ! grep -qxF "$CORVEX_TEST_LOCALE" "$list" 2>/dev/null; then
        if grep -qxF "# $CORVEX_TEST_LOCALE" "$list" 2>/dev/null; then
            sed -i "s/^# $CORVEX_TEST_LOCALE\$/$CORVEX_TEST_LOCALE/" "$list"
        else
            echo "$CORVEX_TEST_LOCALE" >> "$list"
        fi
    fi
    local selected
    selected="$(debconf-show locales 2>/dev/null | sed -n 's/^[* ]*locales\/locales_to_be_generated: //p')"
    case ", $selected, " in
        *", $CORVEX_TEST_LOCALE, "*) ;;
        *) echo "locales locales/locales_to_be_generated multiselect ${selected:+$selected, }$CORVEX_TEST_LOCALE" |
               debconf-set-selections ;;
    esac
}

corvex_make_test_locale()
{
    corvex_register_test_locale
    if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
        locale-gen
    fi
}

corvex_configure()
{
    local buildType="$1"
    shift
    local jobs
    jobs="$(nproc)"
    corvex_fetch_angelscript_headers "$CORVEX_BUILD"
    # A new build folder uses Ninja, which starts a program's sources while the libraries it
    # links are still being built; a folder configured earlier keeps the generator it has.
    local generator=()
    if [ ! -f "$CORVEX_BUILD/CMakeCache.txt" ]; then
        generator=(-G Ninja)
    fi
    cmake -S "$CORVEX_ROOT" -B "$CORVEX_BUILD" "${generator[@]}" -DCMAKE_BUILD_TYPE="$buildType" "$@"
    cmake --build "$CORVEX_BUILD" --parallel "$jobs"
}

# How many tests between network namespaces run at once: four from six cores on, three below.
# Each plays two peers (and the delay line's entries a third program) at a real-time priority, a
# third of a core or so between them; a machine busy with other work leaves those loops a core
# each at this count, where eight at once with the other tests beside them kept the peers of the
# delay line's entries waiting past their limits.
corvex_network_jobs()
{
    local cores
    cores="$(nproc)"
    echo $(( cores >= 6 ? 4 : 3 ))
}

CORVEX_BUNDLE_NAME="VX Corvex VST3.vst3"

# Copies the built bundle to $CORVEX_VST3_DIR, or to ~/.vst3 where Linux VST3 hosts look for a
# user's plug-ins, replacing an older copy whole so that no stale file of it stays. Prints the
# installed bundle's path.
corvex_install_bundle()
{
    local target="${CORVEX_VST3_DIR:-$HOME/.vst3}"
    local built="$CORVEX_BUILD/$CORVEX_BUNDLE_NAME"
    if [ ! -d "$built" ]; then
        echo "No bundle at $built" >&2
        return 1
    fi
    mkdir -p "$target"
    rm -rf "${target:?}/$CORVEX_BUNDLE_NAME"
    cp -R "$built" "$target/"
    echo "$target/$CORVEX_BUNDLE_NAME"
}

# Three seconds of stereo pink noise at 48 kHz, 12 dB below full scale so that the two routes
# summed in the master stay below its limiter.
corvex_make_demo_input()
{
    sox -q -n -r 48000 -b 24 -c 2 "$1" synth 3 pinknoise gain -12
}
