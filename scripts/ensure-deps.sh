#!/usr/bin/env bash
# Installs the Debian packages the build needs when any is missing; a no-op on a ready machine.
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
          qt6-base-dev qt6-multimedia-dev qt6-translations-l10n libgl-dev
          zlib1g-dev libssl-dev libpugixml-dev libgtest-dev libgmock-dev libbenchmark-dev
          xvfb xauth xdotool python3)
if [[ "${HOLVASTRIN_EXTRA_PACKAGES:-}" != "" ]]; then
  read -r -a extra <<<"$HOLVASTRIN_EXTRA_PACKAGES"
  packages+=("${extra[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
