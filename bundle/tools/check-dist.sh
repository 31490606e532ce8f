#!/usr/bin/env bash
# Checks the console's build output before it is embedded: exactly the page, its
# entry script module with the chunks it preloads (zod not among them: the records'
# schemas load after the first paint) and the screens' chunks, the two halves of the
# style sheet (the first paint's, linked by the page, and the screens') and the WOFF2
# font files under assets/, and prints the file count and the stored (brotli) sizes.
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
    assets/geist-sans-*-normal-*.woff2|assets/geist-mono-*-normal-*.woff2) fonts+=("$f") ;;
    *) other+=("$f") ;;
  esac
done
((${#js[@]} >= 1)) || fail "expected script modules under assets/, found none"
((${#css[@]} == 2)) || fail "expected two style sheets, found ${#css[@]}: ${css[*]-}"
((${#other[@]} == 0)) || fail "unexpected files: ${other[*]}"

page="$(cat "$dist/index.html")"
[[ "$page" == *'<div id="root"></div>'* ]] || fail "index.html has no empty root element"
entry="$(grep -o 'src="/assets/[^"]*\.js"' "$dist/index.html" | head -n 1 | sed 's/^src="\///; s/"$//')"
[[ -n "$entry" && -f "$dist/$entry" ]] || fail "index.html loads no script module of assets/"
first_css="$(grep -o 'rel="stylesheet"[^>]*href="/assets/[^"]*\.css"' "$dist/index.html" | sed 's/.*href="\///; s/"$//')"
[[ "$(wc -w <<<"$first_css")" == 1 && -f "$dist/$first_css" ]] || fail "index.html does not link exactly one style sheet of assets/"
screens_css=""
for c in "${css[@]}"; do [[ "$c" == "$first_css" ]] || screens_css="$c"; done
grep -q "${screens_css#assets/}" "$dist/$entry" || fail "the entry script does not load /$screens_css"
if grep -Eq '<script>|<script [^>]*>[^<]' "$dist/index.html"; then fail "index.html has an inline script"; fi
mapfile -t preloads < <(grep -o 'rel="modulepreload"[^>]*href="/assets/[^"]*\.js"' "$dist/index.html" | sed 's/.*href="\///; s/"$//')
for p in "${preloads[@]}"; do [[ -f "$dist/$p" ]] || fail "index.html preloads a missing module: $p"; done
# The first paint does not wait for zod: the records' schemas load after it.
for m in "$entry" "${preloads[@]}"; do
  [[ "$m" != assets/zod-* ]] || fail "the first paint loads zod: $m"
  if grep -Eq 'from"\./zod-[^"]*\.js"|import"\./zod-[^"]*\.js"' "$dist/$m"; then fail "$m imports zod statically"; fi
done
mapfile -t font_preloads < <(grep -o 'href="/assets/[^"]*\.woff2" as="font"' "$dist/index.html" | sed 's/^href="\///; s/" as="font"$//')
((${#font_preloads[@]} >= 1)) || fail "index.html preloads no font"
for p in "${font_preloads[@]}"; do [[ -f "$dist/$p" ]] || fail "index.html preloads a missing font: $p"; done

# 13 WOFF2 font files, each used by a style sheet; the 9 smallest faces are inline.
((${#fonts[@]} == 13)) || fail "expected 13 font files, found ${#fonts[@]}"
for f in "${fonts[@]}"; do
  grep -q "/$f" "$dist/${css[0]}" "$dist/${css[1]}" || fail "no style sheet uses /$f"
done
inline=$(cat "$dist/${css[0]}" "$dist/${css[1]}" | grep -o 'url(data:font/' | wc -l)
((inline == 9)) || fail "expected 9 inline font sources, found $inline"

stored() { brotli -c -q 11 "$1" | wc -c; }
size() { stat -c %s "$1"; }
total_real=0 total_real_stored=0
for f in "${files[@]}"; do
  total_real=$((total_real + $(size "$dist/$f")))
  total_real_stored=$((total_real_stored + $(stored "$dist/$f")))
done

printf 'files          %4d (reference 35): page, %d scripts, 2 style sheets, %d fonts (%d inline)\n' \
  "${#files[@]}" "${#js[@]}" "${#fonts[@]}" "$inline"
printf 'index.html     %9d stored / %9d real (reference 188 / 446)\n' \
  "$(stored "$dist/index.html")" "$(size "$dist/index.html")"
scripts_real=0 scripts_stored=0
for f in "${js[@]}"; do
  scripts_real=$((scripts_real + $(size "$dist/$f")))
  scripts_stored=$((scripts_stored + $(stored "$dist/$f")))
done
first_real=$(size "$dist/$entry") first_stored=$(stored "$dist/$entry")
for p in "${preloads[@]}"; do
  first_real=$((first_real + $(size "$dist/$p")))
  first_stored=$((first_stored + $(stored "$dist/$p")))
done
printf 'entry script   %9d stored / %9d real  %s\n' "$(stored "$dist/$entry")" "$(size "$dist/$entry")" "$entry"
printf 'first paint    %9d stored / %9d real  the entry and the %d modules it preloads\n' \
  "$first_stored" "$first_real" "${#preloads[@]}"
printf 'all scripts    %9d stored / %9d real (reference 225,998 / 847,344)\n' "$scripts_stored" "$scripts_real"
printf 'style sheets   %9d stored / %9d real  first paint %s\n' \
  "$(stored "$dist/$first_css")" "$(size "$dist/$first_css")" "$first_css"
printf '               %9d stored / %9d real  screens %s (reference for the one sheet 53,519 / 144,568)\n' \
  "$(stored "$dist/$screens_css")" "$(size "$dist/$screens_css")" "$screens_css"
printf 'all files      %9d stored / %9d real\n' "$total_real_stored" "$total_real"
