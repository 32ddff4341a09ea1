#!/usr/bin/env bash
# Installs the Debian packages KVELT needs that are not installed yet.
# As root directly, otherwise through sudo; does nothing when all are there.
#
# The office suite that checks the produced .docx/.xlsx files in the tests
# (headless Writer and Calc) is installed in a second step: it is large, and
# when it cannot be installed (no network, no space) the build goes on and
# those tests say why they are skipped.
set -euo pipefail

packages=(
  cmake g++ make pkg-config ninja-build ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-tools-dev qt6-tools-dev-tools
  qt6-l10n-tools qt6-translations-l10n qt6-svg-dev qt6-image-formats-plugins libgl-dev
  libxlsxwriter-dev libzip-dev zipcmp zipmerge ziptool
  fonts-dejavu-core fonts-liberation2
  xvfb xauth socat poppler-utils
)
office_packages=(libreoffice-writer-nogui libreoffice-calc-nogui)

missing_of() {
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      echo "$p"
    fi
  done
}

mapfile -t missing < <(missing_of "${packages[@]}")
mapfile -t office_missing < <(missing_of "${office_packages[@]}")
if [ ${#missing[@]} -eq 0 ] && [ ${#office_missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  if [ ${#missing[@]} -gt 0 ]; then
    echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
  fi
  echo "note: ${office_missing[*]} not installed (no root or sudo); the office-suite checks will be skipped" >&2
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq || echo "note: apt-get update failed; installing from the package lists at hand" >&2

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ${#office_missing[@]} -gt 0 ]; then
  echo "Installing the headless office suite: ${office_missing[*]}"
  # A failure here leaves the build usable: the tests that convert documents
  # with the office suite report that it is missing and skip.
  if ! "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${office_missing[@]}"; then
    "${SUDO[@]}" apt-get install -y -qq --fix-broken >/dev/null 2>&1 || true
    echo "note: ${office_missing[*]} could not be installed; the office-suite checks will be skipped" >&2
  fi
fi
