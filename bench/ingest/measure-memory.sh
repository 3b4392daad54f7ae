#!/usr/bin/env bash
# Measures the peak memory of ingesting large inputs, one bench run per file:
#   1. plain text, Markdown and CSV of 200 MB each, made from the corpus contracts: one line
#      with spaces, one line of letters alone, text without white space, Markdown under
#      headings, CSV rows; each figure is also given as a multiple of the file's size;
#   2. a PDF of 12 scanned pages near the page-size bound (the corpus typewriter scan on
#      5877 x 4208-point pages), recognised with the default workers and with 1 worker.
# Usage: bench/ingest/measure-memory.sh BUILD_DIR [CORPUS_DIR]
# Needs GNU time (/usr/bin/time), iconv, ImageMagick's convert and Ghostscript (gs); none is
# needed by the build or the tests. Use a Release build.
set -euo pipefail
build="${1:?usage: measure-memory.sh BUILD_DIR [CORPUS_DIR]}"
corpus="${2:-$(dirname "$0")/../../../shared/corpus}"
bench="$build/bench/ingest/vantorel-ingest-bench"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
size=200000000

# Repeats a file's contents up to the size; the cut may split a character, which iconv drops,
# so every file stays valid UTF-8 (and a few bytes short of the size at most).
repeat() {
    # The endless copy stops when head has enough (its cat then fails on the closed pipe).
    (while :; do cat "$1" || exit 0; done) | head -c "$size" | iconv -f UTF-8 -t UTF-8 -c
}

cat "$corpus"/contracts-cuad-sample/*.txt > "$work/contracts.txt"
tr -s '[:space:]' ' ' < "$work/contracts.txt" > "$work/one-line"
repeat "$work/one-line" > "$work/one-line.txt"
tr -cd 'A-Za-z' < "$work/contracts.txt" > "$work/letters"
repeat "$work/letters" > "$work/letters.txt"
tr -d '[:space:]' < "$work/contracts.txt" > "$work/no-space"
repeat "$work/no-space" > "$work/no-space.txt"
awk 'NF { if (n++ % 40 == 0) print "## Clause " n "\n"; print $0 "\n" }' "$work/contracts.txt" \
    > "$work/sections"
repeat "$work/sections" > "$work/sections.md"
awk 'NF { gsub(/"/, "\"\""); print NR ",\"" $0 "\"," length($0) }' "$work/contracts.txt" \
    > "$work/rows"
repeat "$work/rows" > "$work/rows.csv"

convert "$corpus/pdf-scans-ocrmypdf/tests/resources/typewriter.png" -colorspace Gray -depth 8 \
    "gray:$work/page.raw"
cat > "$work/scan.ps" <<PS
%!PS
<< /PageSize [5877 4208] >> setpagedevice
12 { gsave 5877 4208 scale
  4000 2864 8 [4000 0 0 -2864 0 2864] ($work/page.raw) (r) file image
  grestore showpage } repeat
PS
gs -q -dBATCH -dNOPAUSE --permit-file-read="$work/" -sDEVICE=pdfwrite \
    -sOutputFile="$work/scan12.pdf" "$work/scan.ps"

# Prints the file, the options and the peak resident memory in MiB; for a text also that
# peak as a multiple of the file's size.
measure() {
    local file="$1"
    shift
    /usr/bin/time -f '%M' -o "$work/peak" "$bench" "$@" "$file" > "$work/out.jsonl"
    local kib multiple=""
    kib=$(tail -n 1 "$work/peak")
    if [[ "$file" != *.pdf ]]; then
        multiple=" = $(echo "scale=2; $kib * 1024 / $(stat -c %s "$file")" | bc) x its size"
    fi
    echo "$(basename "$file") $* peak $((kib / 1024)) MiB$multiple; $(tail -n 1 "$work/out.jsonl")"
}

echo "== 200 MB texts"
for f in one-line.txt letters.txt no-space.txt sections.md rows.csv; do
    measure "$work/$f"
done
echo "== 12 scanned pages at the page-size bound on $(nproc) cores"
measure "$work/scan12.pdf"
measure "$work/scan12.pdf" --recognition-threads 1
