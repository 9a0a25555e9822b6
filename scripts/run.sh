#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts Lodrek in its
# data folder (the program names all its files relative to the current folder).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLODREK_TESTS=OFF -DLODREK_BENCH=OFF >/dev/null
cmake --build "$root/build/release" --target lodrek lodrek_templates
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Lodrek on valmis ($root/build/release/lodrek), aga ekraani ei ole: programmi saab käivitada ainult graafilises keskkonnas (DISPLAY või WAYLAND_DISPLAY puudub)." >&2
  exit 1
fi
cd "$root/build/release/data"
exec "$root/build/release/lodrek"
