#!/usr/bin/env bash
# Expanding and validating a folder of 1,000 photos: files per second.
set -euo pipefail
build=$1
"$build/bin/expand_bench" "$build/bench-data"
