#!/usr/bin/env bash
# Checks the console's build output before it is embedded: exactly the page, its
# entry script module with the screens' chunks, one style sheet and the font files
# under assets/, and prints the file count and the stored (brotli) sizes.
#   bundle/tools/check-dist.sh [DIST]   (default: the repository's dist/)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
dist="${1:-$here/dist}"
fail() { echo "check-dist: $*" >&2; exit 1; }

[[ -f "$dist/index.html" ]] || fail "no $dist/index.html (run \`npm run build\` in console/)"

mapfile -t files < <(cd "$dist" && find . -type f | sed 's|^\./||' | sort)
js=() css=() fonts=() other=()
for f in "${files[@]}"; do
  case "$f" in
    index.html) ;;
    assets/*.js) js+=("$f") ;;
    assets/*.css) css+=("$f") ;;
    assets/geist-sans-*-normal-*.woff|assets/geist-sans-*-normal-*.woff2|\
    assets/geist-mono-*-normal-*.woff|assets/geist-mono-*-normal-*.woff2) fonts+=("$f") ;;
    *) other+=("$f") ;;
  esac
done
((${#js[@]} >= 1)) || fail "expected script modules under assets/, found none"
((${#css[@]} == 1)) || fail "expected one style sheet, found ${#css[@]}: ${css[*]-}"
((${#other[@]} == 0)) || fail "unexpected files: ${other[*]}"

page="$(cat "$dist/index.html")"
[[ "$page" == *'<div id="root"></div>'* ]] || fail "index.html has no empty root element"
entry="$(grep -o 'src="/assets/[^"]*\.js"' "$dist/index.html" | head -n 1 | sed 's/^src="\///; s/"$//')"
[[ -n "$entry" && -f "$dist/$entry" ]] || fail "index.html loads no script module of assets/"
[[ "$page" == *"href=\"/${css[0]}\""* ]] || fail "index.html does not link /${css[0]}"
if grep -Eq '<script>|<script [^>]*>[^<]' "$dist/index.html"; then fail "index.html has an inline script"; fi

# 32 font files, each used by the style sheet; the 12 smallest faces are inline.
((${#fonts[@]} == 32)) || fail "expected 32 font files, found ${#fonts[@]}"
for f in "${fonts[@]}"; do
  grep -q "/$f" "$dist/${css[0]}" || fail "style sheet does not use /$f"
done
inline=$(grep -o 'url(data:font/' "$dist/${css[0]}" | wc -l)
((inline == 12)) || fail "expected 12 inline font sources, found $inline"

stored() { brotli -c -q 11 "$1" | wc -c; }
size() { stat -c %s "$1"; }
total_real=0 total_stored=0
for f in "${files[@]}"; do
  total_real=$((total_real + $(size "$dist/$f")))
  total_stored=$((total_stored + $(stored "$dist/$f")))
done

printf 'files          %4d (reference 35): page, %d scripts, 1 style sheet, %d fonts (%d inline)\n' \
  "${#files[@]}" "${#js[@]}" "${#fonts[@]}" "$inline"
printf 'index.html     %9d stored / %9d real (reference 188 / 446)\n' \
  "$(stored "$dist/index.html")" "$(size "$dist/index.html")"
scripts_real=0 scripts_stored=0
for f in "${js[@]}"; do
  scripts_real=$((scripts_real + $(size "$dist/$f")))
  scripts_stored=$((scripts_stored + $(stored "$dist/$f")))
done
printf 'entry script   %9d stored / %9d real  %s\n' "$(stored "$dist/$entry")" "$(size "$dist/$entry")" "$entry"
printf 'all scripts    %9d stored / %9d real (reference 225,998 / 847,344)\n' "$scripts_stored" "$scripts_real"
printf 'style sheet    %9d stored / %9d real (reference 53,519 / 144,568)  %s\n' \
  "$(stored "$dist/${css[0]}")" "$(size "$dist/${css[0]}")" "${css[0]}"
printf 'all files      %9d stored / %9d real\n' "$total_stored" "$total_real"
