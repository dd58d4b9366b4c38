#!/usr/bin/env bash
# Installs the Debian packages the build, the tool and the tests need, when any is missing.
set -euo pipefail
packages=(cmake ninja-build g++ ccache pkg-config qt6-base-dev libudev-dev fonts-liberation
          libgtest-dev libgmock-dev libbenchmark-dev libinih-dev
          libcli11-dev libtomlplusplus-dev libhowardhinnant-date-dev nlohmann-json3-dev libsystemd-dev nettle-dev
          libjpeg62-turbo-dev libacl1-dev acl attr
          libsoci-dev libsqlite3-dev libboost-dev libpq-dev postgresql
          xvfb xauth xdotool imagemagick clang-14 libclang-rt-14-dev clang-format-14 git
          lintian desktop-file-utils appstream
          python3-pyatspi at-spi2-core dbus-x11
          libqrencode-dev chromium-headless-shell poppler-utils zbar-tools faketime)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
