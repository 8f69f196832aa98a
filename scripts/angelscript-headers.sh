#!/usr/bin/env bash
# The script JIT reads fields of AngelScript's internal classes, whose headers Debian's binary
# packages leave out. This fetches Debian's source package of the installed library version
# (checked by apt against the signed index, and here against the upstream tarball's checksum)
# and unpacks only its as_*.h headers into a folder of the build tree. Sourced by common.sh;
# run on its own, it takes the build folder as its argument.

# The library version the JIT is written against, its source package, and the SHA-256 of that
# package's upstream tarball. The test of this script overrides them to see the refusals.
CORVEX_AS_INSTALLED_VERSION="${CORVEX_AS_INSTALLED_VERSION:-2.35.1+ds-3+b1}"
CORVEX_AS_SOURCE_VERSION="${CORVEX_AS_SOURCE_VERSION:-2.35.1+ds-3}"
CORVEX_AS_ORIG_SHA256="${CORVEX_AS_ORIG_SHA256:-74a966d50c3342f204b4311f3c040d6255cc5753d19716f285a19ee693ceeb91}"
CORVEX_AS_SOURCES_LIST=/etc/apt/sources.list.d/corvex-angelscript-src.sources

# Adds the source index of Debian bookworm main (a list of its own, Debian's keyring) and reads
# only that list, leaving the other package lists as they are.
corvex_as_update_source_index()
{
    if [ ! -f "$CORVEX_AS_SOURCES_LIST" ]; then
        printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: bookworm" \
            "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" \
            > "$CORVEX_AS_SOURCES_LIST"
    fi
    apt-get update -qq -o DPkg::Lock::Timeout=120 \
        -o Dir::Etc::sourcelist="$CORVEX_AS_SOURCES_LIST" -o Dir::Etc::sourceparts=- \
        -o APT::Get::List-Cleanup=0
}

# Downloads the source package into the given folder. Build folders configured at the same time
# take turns (apt's index lock admits one update at a time), and waits for apt's locks are
# bounded.
corvex_as_download()
{
    local download="$1"
    (
        flock -w 300 9 || exit 1
        corvex_as_update_source_index &&
            cd "$download" &&
            apt-get source -qq -o APT::Sandbox::User=root -o DPkg::Lock::Timeout=120 \
                --download-only "angelscript=$CORVEX_AS_SOURCE_VERSION"
    ) 9>/tmp/corvex-angelscript-headers.lock
}

# Fills <build>/angelscript-internal: source/as_*.h and include/angelscript.h, which forwards to
# the installed public header. Does nothing when the folder already holds the same version.
# Returns non-zero with a message on standard error when the installed library is another
# version, the download fails or the tarball's checksum differs.
corvex_fetch_angelscript_headers()
{
    local build="$1"
    local dest="$build/angelscript-internal"
    local installed
    installed="$(dpkg-query -W -f='${Version}' libangelscript2.35.1 2>/dev/null || true)"
    if [ "$installed" != "$CORVEX_AS_INSTALLED_VERSION" ]; then
        echo "AngelScript headers: the installed library is '${installed:-none}'," \
             "the script JIT needs $CORVEX_AS_INSTALLED_VERSION" >&2
        return 1
    fi
    if [ -f "$dest/VERSION" ] && [ "$(cat "$dest/VERSION")" = "$CORVEX_AS_SOURCE_VERSION" ]; then
        return 0
    fi
    # A download already there is checked again below, not trusted.
    local download="$dest/download"
    rm -rf "$dest/source" "$dest/include" "$dest/VERSION"
    mkdir -p "$download" "$dest/source" "$dest/include"
    local orig="$download/angelscript_${CORVEX_AS_SOURCE_VERSION%-*}.orig.tar.xz"
    if [ ! -f "$orig" ] && ! corvex_as_download "$download"; then
        echo "AngelScript headers: could not fetch angelscript $CORVEX_AS_SOURCE_VERSION" >&2
        return 1
    fi
    local sum
    sum="$(sha256sum "$orig" | cut -d' ' -f1)"
    if [ "$sum" != "$CORVEX_AS_ORIG_SHA256" ]; then
        echo "AngelScript headers: checksum mismatch for $(basename "$orig"):" \
             "$sum, expected $CORVEX_AS_ORIG_SHA256" >&2
        return 1
    fi
    tar -xJf "$orig" -C "$dest/source" --strip-components=3 --wildcards \
        'sdk/angelscript/source/as_*.h' || return 1
    echo '#include <angelscript.h>' > "$dest/include/angelscript.h"
    echo "$CORVEX_AS_SOURCE_VERSION" > "$dest/VERSION"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    corvex_fetch_angelscript_headers "${1:?usage: angelscript-headers.sh BUILD_FOLDER}"
fi
