#!/bin/sh
# cli_test.sh TOOL INPUT EXPECTED: the tool's answers to INPUT must equal EXPECTED.
set -eu
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
"$1" < "$2" > "$actual"
diff -u "$3" "$actual"
