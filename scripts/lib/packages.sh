# Debian packages the project needs, by use. Sourced by scripts/run and scripts/test.

KAVELO_BUILD_PACKAGES=(
    g++ cmake ninja-build pkg-config
    libgtk-3-dev libwebkit2gtk-4.1-dev
    nlohmann-json3-dev libbrotli-dev libicu-dev uuid-dev libsodium-dev
    libcurl4-openssl-dev libqpdf-dev
    zlib1g-dev libbz2-dev libzstd-dev libexpat1-dev
)

# Node.js and npm build and test the page. Debian 12's own are enough; a newer
# node already on PATH is used instead (see install_node).
KAVELO_NODE_PACKAGES=(
    nodejs npm
)

# The PDF/A-1b conversion gives Ghostscript fonts with the widths of the
# office fonts that PDFs often do not embed: Liberation (Arial, Arial Narrow,
# Times New Roman, Courier New; fonts-liberation, not fonts-liberation2,
# which lacks Liberation Sans Narrow), Carlito (Calibri), Caladea (Cambria).
KAVELO_RUN_PACKAGES=(
    xvfb xauth fonts-dejavu-core fonts-inter
    ghostscript ca-certificates
    fonts-liberation fonts-crosextra-carlito fonts-crosextra-caladea
)

KAVELO_TEST_PACKAGES=(
    libgtest-dev libgmock-dev
    python3 python3-xlib webkit2gtk-driver tzdata
    python3-selenium xdotool x11-utils python3-gi gir1.2-gtk-3.0 minisign openssl
    poppler-utils qpdf libxml2-utils
    libpdfbox2-java default-jre-headless libjaxb-api-java libactivation-java
    img2pdf python3-reportlab python3-cairo htmldoc ruby ruby-prawn
    libreoffice-writer-nogui groff-base groff
    python3-docx zstd
    fonts-urw-base35
    clang libclang-rt-14-dev
)

# install_missing PACKAGE...: installs with apt-get whatever is not installed yet.
install_missing() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null; then
            sudo=(sudo)
        else
            echo "Fehlende Pakete: ${missing[*]}; zum Installieren werden Root-Rechte benötigt." >&2
            return 1
        fi
    fi
    echo "Installiere: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # Refresh the package lists when they are missing or older than a day.
    if [ -z "$(find /var/lib/apt/lists -maxdepth 1 -name '*_Packages' -mtime -1 2>/dev/null | head -n 1)" ]; then
        "${sudo[@]}" apt-get update
    fi
    "${sudo[@]}" apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
}

# install_node: installs Debian's nodejs and npm unless a node of version 18
# or newer and an npm are already on PATH.
install_node() {
    local major=""
    if command -v node >/dev/null && command -v npm >/dev/null; then
        major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || true)
    fi
    if [ -n "$major" ] && [ "$major" -ge 18 ] 2>/dev/null; then
        return 0
    fi
    install_missing "${KAVELO_NODE_PACKAGES[@]}"
}

# The number of parallel build jobs.
build_jobs() {
    nproc 2>/dev/null || echo 2
}
