#!/usr/bin/env bash
# Writes the README's list of looks from the module: the line between the two "looks" marks
# names every Style option in order, as module-answers reads them.
#
#   scripts/readme-looks.sh [BUILD_DIR] [README]
set -euo pipefail

build=${1:-build}
readme=${2:-README.md}
answers="$build/module-answers"
module="$build/OrvSablorne.so"
for f in "$answers" "$module" "$readme"; do
  [[ -f "$f" ]] || { echo "readme-looks: $f is missing (run make build)" >&2; exit 1; }
done

looks=()
while IFS= read -r look; do looks+=("$look"); done < <(
  "$answers" "$module" | awk -F'\t' '$2 == "Style"' | grep -o '"[^"]*"=[0-9]*' | sed 's/^"\(.*\)"=[0-9]*$/\1/')
(( ${#looks[@]} > 0 )) || { echo "readme-looks: the module lists no looks" >&2; exit 1; }

line="\`Style\` chooses one of ${#looks[@]} looks:"
for i in "${!looks[@]}"; do
  (( i == 0 )) && line+=" " || line+=", "
  line+="${looks[$i]}"
done
line+="."

begin='<!-- looks: written by scripts/readme-looks.sh from the module -->'
end='<!-- /looks -->'
grep -qxF "$begin" "$readme" && grep -qxF "$end" "$readme" || { echo "readme-looks: $readme has no looks marks" >&2; exit 1; }
written=$(mktemp)
trap 'rm -f "$written"' EXIT
awk -v begin="$begin" -v end="$end" -v line="$line" '
  $0 == begin { print; print line; skip = 1; next }
  $0 == end { skip = 0 }
  !skip { print }' "$readme" > "$written"
cmp -s "$written" "$readme" || cat "$written" > "$readme"
