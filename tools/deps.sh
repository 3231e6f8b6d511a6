# Sourced by ./test and ./run: installs the Debian packages Vomar needs that
# are not there yet, as root or through sudo, without questions. xvfb,
# at-spi2-core and python3-pyatspi serve the accessibility-bus test; tshark
# reads the Wireshark files and runs the capture interface in the tests.
vomar_packages=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools qt6-tools-dev
    libqt6opengl6-dev fonts-liberation2 libgtest-dev libbenchmark-dev poppler-utils
    zlib1g-dev qt6-translations-l10n fonts-symbola dbus-daemon
    dpkg-dev desktop-file-utils man-db lintian clang-format python3 stress-ng
    xvfb at-spi2-core python3-pyatspi tshark)

vomar_install_deps() {
    local missing=() p
    for p in "${vomar_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}
