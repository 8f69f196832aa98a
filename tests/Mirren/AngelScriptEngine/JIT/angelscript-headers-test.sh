#!/usr/bin/env bash
# The set-up of AngelScript's internal headers: on an empty build folder it fetches and unpacks
# them; with a wrong checksum or another installed version it stops with its message.
set -uo pipefail
root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

expect_refusal()
{
    local name="$1" pattern="$2"
    shift 2
    local output
    if output="$("$@" 2>&1)"; then
        echo "FAIL $name: succeeded"
        failures=$((failures + 1))
    elif ! grep -q "$pattern" <<<"$output"; then
        echo "FAIL $name: message was: $output"
        failures=$((failures + 1))
    fi
    return 0
}

bash "$root/scripts/angelscript-headers.sh" "$work/fresh" || { echo "FAIL fetch"; exit 1; }
for header in as_context.h as_scriptengine.h as_config.h; do
    if [ ! -f "$work/fresh/angelscript-internal/source/$header" ]; then
        echo "FAIL missing $header"
        failures=$((failures + 1))
    fi
done
if [ "$(cat "$work/fresh/angelscript-internal/VERSION")" != "2.35.1+ds-3" ]; then
    echo "FAIL version file"
    failures=$((failures + 1))
fi
if find "$work/fresh/angelscript-internal/source" -type f ! -name 'as_*.h' | grep -q .; then
    echo "FAIL files other than as_*.h unpacked"
    failures=$((failures + 1))
fi

# The same download, offered again, is checked against the kept checksum.
mkdir -p "$work/tampered/angelscript-internal"
cp -R "$work/fresh/angelscript-internal/download" "$work/tampered/angelscript-internal/"
expect_refusal "wrong checksum" "checksum mismatch" \
    env CORVEX_AS_ORIG_SHA256=0000000000000000000000000000000000000000000000000000000000000000 \
    bash "$root/scripts/angelscript-headers.sh" "$work/tampered"
if [ -f "$work/tampered/angelscript-internal/VERSION" ]; then
    echo "FAIL version written after a refusal"
    failures=$((failures + 1))
fi
expect_refusal "other installed version" "the installed library is" \
    env CORVEX_AS_INSTALLED_VERSION=2.35.0+ds-1 \
    bash "$root/scripts/angelscript-headers.sh" "$work/other"

[ "$failures" -eq 0 ] && echo "AngelScript header set-up: fetch and refusals as expected"
[ "$failures" -eq 0 ]
