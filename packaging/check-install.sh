#!/usr/bin/env bash
# Checks what an install and the Debian package of a build hold, and that the
# installed program runs from there: usage: check-install.sh <build dir>.
#  - cmake --install into a temporary DESTDIR gives exactly the files of
#    installed-files.txt under the prefix; the desktop entry is valid and the
#    manual pages render without warnings;
#  - the installed program, started through <prefix>/bin/vomar offscreen by
#    a user who may not write its folder, finds its modules, and a SIGTERM
#    ends it with its settings saved in $XDG_CONFIG_HOME/vomar/VOMAR.INI
#    (the folder made then), nothing written beside the executable;
#  - the installed vomar-capture reads that same settings file;
#  - cpack -G DEB gives vomar_<version>_<arch>.deb holding the same files
#    under /usr, depending on the Qt libraries (from dpkg-shlibdeps) and
#    fonts-liberation2, with a changelog whose last entry is its version;
#  - with the package's files, tshark -D lists the capture interface "vomar"
#    (the link in Wireshark's extcap folder);
#  - lintian finds no error in it, and its programs are hardened.
# VOMAR_KEEP_CHECK=1 keeps the temporary folder for a look afterwards.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: check-install.sh <build dir>}" && pwd)
work=$(mktemp -d /tmp/vomar-install-XXXXXX)
trap 'chmod -R u+w "$work" 2>/dev/null; [ -n "${VOMAR_KEEP_CHECK:-}" ] || rm -rf "$work"' EXIT
# The program runs as another user when this runs as root; it must reach
# the tree.
chmod 755 "$work"

fail() { echo "check-install: $*" >&2; exit 1; }

# Every non-directory below <root>/<prefix>, relative to the prefix, links
# with their target; anything outside the prefix keeps its full path and so
# never matches the list.
listing() {  # listing <root> <prefix>
    (cd "$1" && find . ! -type d \( -type l -printf '%P -> %l\n' -o -printf '%P\n' \)) |
        sed "s|^${2#/}/||" | LC_ALL=C sort
}

expect_files() {  # expect_files <what> <root> <prefix>
    if ! diff -u <(LC_ALL=C sort "$here/installed-files.txt") <(listing "$2" "$3") >"$work/diff"; then
        cat "$work/diff" >&2
        fail "$1 differs from packaging/installed-files.txt (- expected, + found)"
    fi
}

echo "-- cmake --install into a temporary DESTDIR"
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
root=$work/root
DESTDIR=$root cmake --install "$build" >/dev/null
expect_files "the installed tree" "$root" "$prefix"
desktop-file-validate "$root$prefix/share/applications/vomar.desktop" ||
    fail "the desktop entry is not valid"
for page in "$root$prefix"/share/man/man1/*.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done

echo "-- the installed program, settings in a temporary XDG_CONFIG_HOME"
lib=$root$prefix/lib/vomar
user=$work/user
mkdir -p "$user"
chmod a-w "$lib"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    # root may write anywhere; the folder's owner would too. "nobody" may not.
    chown 65534:65534 "$user"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
config=$user/config
env -i PATH=/usr/bin:/bin HOME="$user" XDG_CONFIG_HOME="$config" XDG_CACHE_HOME="$user/cache" \
    QT_QPA_PLATFORM=offscreen "${as_user[@]}" "$root$prefix/bin/vomar" -Embedding \
    >"$work/out" 2>&1 &
pid=$!
# A SIGTERM once the program catches it (at the top of main) closes it as
# the close box does at whatever stage start-up has reached, so the settings
# are saved in any case; before that it would simply kill it.
caught=0
for _ in $(seq 100); do
    mask=$(sed -n 's/^SigCgt:\s*//p' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$mask" ] && (( 0x$mask & (1 << 14) )) && { caught=1; break; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
[ "$caught" -eq 1 ] || { cat "$work/out" >&2; fail "the installed vomar did not start"; }
# Most of the time past start-up, with its window up.
sleep 1
kill -TERM "$pid" 2>/dev/null || true
# A program that hangs while closing fails the check rather than ./test.
for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    cat "$work/out" >&2
    fail "the installed vomar did not end within 30 s of SIGTERM"
fi
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
    cat "$work/out" >&2
    fail "the installed vomar ended with status $status"
fi
ini=$config/vomar/VOMAR.INI
[ -f "$ini" ] || { cat "$work/out" >&2; fail "no settings file in $config/vomar"; }
for section in 'Allgemeine Einstellungen' SchnittstellenParameter PufferParameter \
    TriggerParameter AutoLogging; do
    grep -qxF "[$section]" "$ini" || fail "section $section missing from $ini"
done
grep -qx 'Sprache=Deutsch' "$ini" || fail "$ini lacks Sprache=Deutsch"
[ ! -e "$lib/VOMAR.INI" ] || fail "settings written beside the installed executable"

echo "-- the installed vomar-capture reads the same settings file"
# A device that cannot exist, put in that file, is the one it names.
chmod u+w "$ini"
sed -i 's|^\[Geraete\]$|[Geraete]\nCOM1=/nonexistent/vomar-check-tty|' "$ini"
grep -qxF '[Geraete]' "$ini" || printf '[Geraete]\nCOM1=/nonexistent/vomar-check-tty\n' >>"$ini"
status=0
env -i PATH=/usr/bin:/bin HOME="$user" XDG_CONFIG_HOME="$config" \
    "${as_user[@]}" "$root$prefix/bin/vomar-capture" --log --duration 1 \
    >"$work/capture.out" 2>&1 || status=$?
if [ "$status" -ne 3 ] || ! grep -q '/nonexistent/vomar-check-tty: No such file' "$work/capture.out"; then
    cat "$work/capture.out" >&2
    fail "the installed vomar-capture ended with $status, not 3 naming the device of $ini"
fi
chmod u+w "$lib"

echo "-- cpack -G DEB"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
arch=$(dpkg --print-architecture)
deb=$work/pkg/vomar_${version}_${arch}.deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$work/pkg")"
dpkg-deb -x "$deb" "$work/deb"
expect_files "the package" "$work/deb" /usr
[ "$(dpkg-deb -f "$deb" Package)" = vomar ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "architecture"
depends=$(dpkg-deb -f "$deb" Depends)
for dep in fonts-liberation2 libqt6widgets6 libqt6core6 libc6; do
    [[ ", $depends," == *", $dep"[\ ,]* ]] || fail "$dep missing from Depends: $depends"
done
changelog=$(zcat "$work/deb/usr/share/doc/vomar/changelog.gz" | dpkg-parsechangelog -l- -S Version)
[ "$changelog" = "$version" ] ||
    fail "the changelog's last entry is version $changelog, the package $version"

echo "-- tshark -D finds the package's capture interface"
# The package's extcap folder holds a link to vomar-capture, which Wireshark
# lists among its interfaces. Wireshark ignores WIRESHARK_EXTCAP_DIR for
# root: tshark then runs as nobody, who can read the unpacked package.
extcap=$(cd "$work/deb/usr/lib" && echo */wireshark/extcap)
[ -L "$work/deb/usr/lib/$extcap/vomar-capture" ] || fail "no vomar-capture link in /usr/lib/$extcap"
if command -v tshark >/dev/null; then
    mkdir -p "$work/tshark-home"
    chmod 777 "$work/tshark-home"
    tshark_user=()
    [ "$(id -u)" -eq 0 ] && tshark_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
    env -i PATH=/usr/bin:/bin HOME="$work/tshark-home" WIRESHARK_EXTCAP_DIR="$work/deb/usr/lib/$extcap" \
        "${tshark_user[@]}" tshark -D >"$work/tshark.out" 2>&1 || true
    grep -q '\. vomar (Vomar: two serial ports)$' "$work/tshark.out" ||
        { cat "$work/tshark.out" >&2; fail "tshark -D does not list the vomar interface of the package"; }
else
    echo "check-install: tshark is missing (tools/deps.sh installs it): interface listing not checked"
fi

echo "-- lintian"
# Debian's own checks of the package: no error may remain, warnings are
# listed. The hardening tags (info level) say whether the programs were built
# with Debian's hardening flags (VOMAR_HARDEN), as the package's must be.
command -v lintian >/dev/null || fail "lintian is missing (tools/deps.sh installs it)"
status=0
lintian --display-info --tag-display-limit 0 "$deb" >"$work/lintian.out" 2>"$work/lintian.err" ||
    status=$?
# 1 is "tags at the failing level": judged below from the tags themselves.
[ "$status" -le 1 ] || { cat "$work/lintian.out" "$work/lintian.err" >&2; fail "lintian failed"; }
warnings=$(grep -c '^W: ' "$work/lintian.out" || true)
grep '^W: ' "$work/lintian.out" || true
if grep -q '^E: ' "$work/lintian.out"; then
    grep '^E: ' "$work/lintian.out" >&2
    fail "lintian reports errors in $(basename "$deb")"
fi
if grep -q '^.: vomar: hardening-' "$work/lintian.out"; then
    grep '^.: vomar: hardening-' "$work/lintian.out" >&2
    fail "programs in $(basename "$deb") lack hardening (configure with VOMAR_HARDEN=ON)"
fi
echo "install and package: all checks passed ($(basename "$deb"): Depends: $depends;" \
    "lintian: no error, $warnings warnings)"
