#!/usr/bin/env bash
# Fails when a C++ file of the project differs from the style in .clang-format.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
git ls-files -z -- '*.cpp' '*.h' ':!:fuzz/corpus/**' | xargs -0 clang-format --dry-run -Werror
echo "Formatting: every C++ file follows .clang-format"
