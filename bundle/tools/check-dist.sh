#!/usr/bin/env bash
# Checks the console's build output before it is embedded: exactly the page, one
# script module, one style sheet and the font files under assets/, and prints the
# file count and the stored (brotli) sizes.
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
((${#js[@]} == 1)) || fail "expected one script module, found ${#js[@]}: ${js[*]-}"
((${#css[@]} == 1)) || fail "expected one style sheet, found ${#css[@]}: ${css[*]-}"
((${#other[@]} == 0)) || fail "unexpected files: ${other[*]}"

page="$(cat "$dist/index.html")"
[[ "$page" == *'<div id="root"></div>'* ]] || fail "index.html has no empty root element"
[[ "$page" == *"src=\"/${js[0]}\""* ]] || fail "index.html does not load /${js[0]}"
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

printf 'files          %4d (reference 35): page, 1 script, 1 style sheet, %d fonts (%d inline)\n' \
  "${#files[@]}" "${#fonts[@]}" "$inline"
printf 'index.html     %9d stored / %9d real (reference 188 / 446)\n' \
  "$(stored "$dist/index.html")" "$(size "$dist/index.html")"
printf 'script         %9d stored / %9d real (reference 225,998 / 847,344)  %s\n' \
  "$(stored "$dist/${js[0]}")" "$(size "$dist/${js[0]}")" "${js[0]}"
printf 'style sheet    %9d stored / %9d real (reference 53,519 / 144,568)  %s\n' \
  "$(stored "$dist/${css[0]}")" "$(size "$dist/${css[0]}")" "${css[0]}"
printf 'all files      %9d stored / %9d real\n' "$total_stored" "$total_real"
