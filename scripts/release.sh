#!/usr/bin/env bash
# Makes one release: builds the packages of a version, signs each with the
# maker's minisign key and writes the update manifest. What it writes into
# the output folder is what the download host serves under /downloads/.
#
#   scripts/release.sh --version 0.3.0 --host https://downloads.example.com \
#       --secret-key ~/.minisign/tavrel.key [--windows-stage DIR] [--notes TEXT]
#
# The secret key is given by path (--secret-key, or TAVREL_MINISIGN_KEY_FILE)
# or as the key file's text in TAVREL_MINISIGN_KEY; it is never stored in the
# repository, and text from the environment is written only to a private
# temporary file that is removed at the end. An encrypted key's password is
# asked on the terminal or read from TAVREL_MINISIGN_PASSWORD. The public key
# built into the application is derived from the secret key.
#
# Each signature's trusted comment binds the version, the platform key and the
# file's SHA-256; the application refuses a package whose signed version is not
# newer than its own or whose platform or digest differ.
#
# Options:
#   --version V          semantic version of the release (1.2.3 or 1.2.3-rc.1)
#   --host URL           origin of the download host; the manifest is served at
#                        URL/downloads/latest.json and the packages beside it
#   --secret-key FILE    the minisign secret key
#   --windows-stage DIR  the Windows application folder (tavrel.exe and what
#                        windeployqt put beside it, see docs/windows.md); without
#                        it the release has no Windows installer
#   --notes TEXT         release notes for the manifest
#   --build-dir DIR      the Linux release build tree (default: build-release)
#   --out DIR            the output folder (default: release/V)
#   --cmake-arg ARG      one more configure argument (repeatable), for example
#                        -DTAVREL_CLOUD_URL=... or -DCMAKE_BUILD_TYPE=...
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

usage() {
    sed -n '2,/^set -euo/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//' >&2
    exit 2
}
fail() {
    echo "release: $*" >&2
    exit 1
}

version="" host="" secret_key="${TAVREL_MINISIGN_KEY_FILE:-}" windows_stage="" notes=""
build_dir="$root/build-release" out="" cmake_args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --version) version="$2"; shift 2 ;;
        --host) host="${2%/}"; shift 2 ;;
        --secret-key) secret_key="$2"; shift 2 ;;
        --windows-stage) windows_stage="$2"; shift 2 ;;
        --notes) notes="$2"; shift 2 ;;
        --build-dir) build_dir="$2"; shift 2 ;;
        --out) out="$2"; shift 2 ;;
        --cmake-arg) cmake_args+=("$2"); shift 2 ;;
        -h|--help) usage ;;
        *) echo "release: unknown argument $1" >&2; usage ;;
    esac
done
[ -n "$version" ] && [ -n "$host" ] || usage
[[ "$version" =~ ^(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)(-[0-9A-Za-z.-]+)?$ ]] ||
    fail "$version is not a semantic version (1.2.3 or 1.2.3-rc.1)"
[[ "$host" =~ ^https://[^/]+$ || "$host" =~ ^http://(127\.[0-9.]+|localhost|\[::1\])(:[0-9]+)?$ ]] ||
    fail "--host must be an https:// origin (plain http only on loopback, for tests)"
[ -z "$windows_stage" ] || [ -f "$windows_stage/tavrel.exe" ] || fail "$windows_stage has no tavrel.exe"
out="$(mkdir -p "${out:-$root/release/$version}" && cd "${out:-$root/release/$version}" && pwd)"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
chmod 700 "$scratch"

# The secret key as a file only this user can read.
if [ -n "${TAVREL_MINISIGN_KEY:-}" ] && [ -z "$secret_key" ]; then
    secret_key="$scratch/secret.key"
    (umask 077 && printf '%s\n' "$TAVREL_MINISIGN_KEY" >"$secret_key")
fi
[ -n "$secret_key" ] || fail "no secret key: use --secret-key, TAVREL_MINISIGN_KEY_FILE or TAVREL_MINISIGN_KEY"
[ -r "$secret_key" ] || fail "cannot read the secret key $secret_key"
# An encrypted key asks for its password on the terminal, or reads it from
# TAVREL_MINISIGN_PASSWORD.
minisign_with_password() {
    if [ -n "${TAVREL_MINISIGN_PASSWORD:-}" ]; then
        printf '%s\n' "$TAVREL_MINISIGN_PASSWORD" | minisign "$@"
    else
        minisign "$@"
    fi
}
minisign_with_password -R -s "$secret_key" -p "$scratch/public.key" >/dev/null ||
    fail "$secret_key is not a minisign secret key"
public_key="$(base64 -w0 "$scratch/public.key")"

downloads="$host/downloads"

# --- Linux: the .deb from a release build of this version -------------------
echo "release: building Tavrel $version for Linux in $build_dir" >&2
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVREL_BUILD_TESTS=OFF -DTAVREL_BUILD_BENCHMARKS=OFF \
    -DTAVREL_VERSION="$version" \
    -DTAVREL_UPDATE_ENDPOINT="$downloads/latest.json" -DTAVREL_UPDATE_PUBKEY="$public_key" \
    "${cmake_args[@]}" >/dev/null
cmake --build "$build_dir"
(cd "$build_dir" && cpack -G DEB -B "$scratch/cpack" >/dev/null)
deb="$(find "$scratch/cpack" -maxdepth 1 -name 'tavrel_*_amd64.deb' -print -quit)"
[ -n "$deb" ] || fail "CPack made no .deb"
mv "$deb" "$out/"
deb_name="$(basename "$deb")"

# --- Windows: the installer around the staged application -------------------
# Each file of the stage is installed by name and removed by name, so an
# uninstall never removes anything it did not write.
write_nsis_payload() {
    local stage="$1" file dir
    echo '!macro TAVREL_INSTALL_FILES'
    while IFS= read -r dir; do
        echo "  SetOutPath \"\$INSTDIR${dir:+\\${dir//\//\\}}\""
        while IFS= read -r file; do
            echo "  File \"$stage/${dir:+$dir/}$file\""
        done < <(cd "$stage/${dir:-.}" && find . -maxdepth 1 -type f -printf '%P\n' | sort)
    done < <(cd "$stage" && find . -type d -printf '%P\n' | sort)
    echo '!macroend'
    echo '!macro TAVREL_REMOVE_FILES'
    while IFS= read -r file; do
        echo "  Delete \"\$INSTDIR\\${file//\//\\}\""
    done < <(cd "$stage" && find . -type f -printf '%P\n' | sort)
    while IFS= read -r dir; do
        echo "  RMDir \"\$INSTDIR\\${dir//\//\\}\""
    done < <(cd "$stage" && find . -mindepth 1 -type d -printf '%P\n' | sort -r)
    echo '!macroend'
}

setup_name=""
if [ -n "$windows_stage" ]; then
    stage="$(cd "$windows_stage" && pwd)"
    # Names are written into the installer script: keep them plain.
    if (cd "$stage" && find . -print | grep -q '["$`;\\]'); then
        fail "the Windows stage has file names with characters the installer script cannot carry"
    fi
    echo "release: making the Windows installer from $stage" >&2
    write_nsis_payload "$stage" >"$scratch/payload.nsh"
    rsvg-convert --width 256 --height 256 --output "$scratch/icon-256.png" "$root/icons/tavrel.svg"
    rsvg-convert --width 48 --height 48 --output "$scratch/icon-48.png" "$root/icons/tavrel.svg"
    rsvg-convert --width 32 --height 32 --output "$scratch/icon-32.png" "$root/icons/tavrel.svg"
    rsvg-convert --width 16 --height 16 --output "$scratch/icon-16.png" "$root/icons/tavrel.svg"
    icotool -c -o "$scratch/tavrel.ico" "$scratch"/icon-{16,32,48,256}.png
    setup_name="Tavrel_${version}_x64-setup.exe"
    app_id="$(sed -n 's/^TAVREL_APP_ID:STRING=//p' "$build_dir/CMakeCache.txt")"
    makensis -V2 -DVERSION="$version" -DNUMERIC_VERSION="${version%%-*}" -DAPP_ID="$app_id" \
        -DPAYLOAD="$scratch/payload.nsh" -DICON="$scratch/tavrel.ico" -DOUT_FILE="$out/$setup_name" \
        "$root/packaging/windows/tavrel.nsi" >&2
fi

# --- Signatures and the manifest ---------------------------------------------
sign() {
    local file="$1" platform="$2" comment
    comment="$(printf 'timestamp:%s\tfile:%s\tversion:%s\tplatform:%s\tsha256:%s' "$(date +%s)" \
        "$(basename "$file")" "$version" "$platform" "$(sha256sum "$file" | cut -d' ' -f1)")"
    minisign_with_password -S -s "$secret_key" -m "$file" -x "$file.minisig" \
        -c "signature from the Tavrel release key" -t "$comment" >/dev/null
}
sign "$out/$deb_name" linux-x86_64
[ -z "$setup_name" ] || sign "$out/$setup_name" windows-x86_64

entry() { # platform file
    printf '%s\t%s\t%s\n' "$1" "$downloads/$2" "$(base64 -w0 "$out/$2.minisig")"
}
{
    entry linux-x86_64 "$deb_name"
    [ -z "$setup_name" ] || entry windows-x86_64 "$setup_name"
} >"$scratch/entries"
TAVREL_VERSION_TEXT="$version" TAVREL_NOTES="$notes" TAVREL_PUB_DATE="$(date -u +%Y-%m-%dT%H:%M:%SZ)" \
    node -e '
const fs = require("fs");
const platforms = {};
for (const line of fs.readFileSync(process.argv[1], "utf8").split("\n").filter(Boolean)) {
  const [key, url, signature] = line.split("\t");
  platforms[key] = { url, signature };
}
const manifest = { version: process.env.TAVREL_VERSION_TEXT, pub_date: process.env.TAVREL_PUB_DATE, platforms };
if (process.env.TAVREL_NOTES) manifest.notes = process.env.TAVREL_NOTES;
fs.writeFileSync(process.argv[2], JSON.stringify(manifest, null, 2) + "\n");
' "$scratch/entries" "$out/latest.json"

echo "release: Tavrel $version is in $out" >&2
ls -1 "$out"
