#!/usr/bin/env bash
# Fails when a C++ source of the project is not formatted as .clang-format says
# (clang-format --dry-run -Werror over every tracked .cpp and .h). Run
# `git ls-files '*.cpp' '*.h' | xargs clang-format -i` to format.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
echo "format: every source is formatted"
