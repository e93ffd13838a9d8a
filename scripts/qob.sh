#!/usr/bin/env bash
# Set-up, build, then QOB on the file given (or the file picker without one).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh" programs >&2
exec "$here/build/shell/qob" "$@"
