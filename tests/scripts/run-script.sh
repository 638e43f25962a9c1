#!/usr/bin/env bash
# Runs one game script headless on a fresh, temporary save store.
# Usage: run-script.sh STUNTDRIVE SCRIPT [extra options]
set -euo pipefail
bin=$1; script=$2; shift 2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bin" --headless --data-dir "$dir" --script "$script" "$@"
