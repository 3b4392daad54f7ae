#!/usr/bin/env bash
# Measures the peak memory of ingesting large inputs, one bench run per file (the bench's own
# peakRssMiB, the process's peak resident memory):
#   1. plain text, Markdown and CSV of 200 MB each, made from the corpus contracts: one line
#      with spaces, one line of letters alone, text without white space, Markdown under
#      headings, CSV rows; each parsed alone, then imported into an empty library (parsed,
#      every chunk embedded one after another as the application's import embeds, the
#      vectors spooled to a file beside the library, stored in one transaction);
#      each figure is also given as a multiple of the file's size; with LIBRARY=FILE set,
#      also imported into a copy of that library (for example one of 200,000 chunks made by
#      vantorel-library-fill; the file itself is never written to), into its Matter
#      "general" (made when missing);
#   2. a PDF of 12 scanned pages near the page-size bound (the corpus scan linn.pdf on
#      4390 x 5680-point pages), recognised with the default workers and with 1 worker.
# Usage: [LIBRARY=FILE] bench/ingest/measure-memory.sh BUILD_DIR [CORPUS_DIR]
# Needs Ghostscript (gs), pdftoppm (poppler-utils), iconv and bc; none is needed by the build
# or the tests. Use a Release build.
set -euo pipefail
build="${1:?usage: measure-memory.sh BUILD_DIR [CORPUS_DIR]}"
# The shared corpus lies beside the repository (one level further up from a worktree).
corpus="${2:-$(dirname "$0")/../../../shared/corpus}"
[ -d "$corpus" ] || corpus="$(dirname "$0")/../../../../shared/corpus"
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

pdftoppm -gray -r 300 -singlefile "$corpus/pdf-scans-ocrmypdf/tests/resources/linn.pdf" \
    "$work/page"
read -r width height < <(head -c 64 "$work/page.pgm" | sed -n 2p)
cat > "$work/scan.ps" <<PS
%!PS
<< /PageSize [4390 5680] >> setpagedevice
12 { gsave 4390 5680 scale
  /pgm ($work/page.pgm) (r) file def
  3 { pgm 256 string readline pop pop } repeat
  $width $height 8 [$width 0 0 -$height 0 $height] pgm image
  grestore showpage } repeat
PS
gs -q -dBATCH -dNOPAUSE --permit-file-read="$work/" -sDEVICE=pdfwrite \
    -sOutputFile="$work/scan12.pdf" "$work/scan.ps"

# Prints the file, the options and the peak resident memory in MiB; for a text also that
# peak as a multiple of the file's size.
measure() {
    local file="$1"
    shift
    local summary mib multiple=""
    summary=$("$bench" "$@" "$file" 2> /dev/null | tail -n 1)
    mib=$(echo "$summary" | sed -n 's/.*"peakRssMiB":\([0-9.]*\).*/\1/p')
    if [[ "$file" != *.pdf ]]; then
        multiple=" = $(echo "scale=2; $mib * 1048576 / $(stat -c %s "$file")" | bc) x its size"
    fi
    echo "$(basename "$file") $* peak $mib MiB$multiple; $summary"
}

echo "== 200 MB texts, parsed"
for f in one-line.txt letters.txt no-space.txt sections.md rows.csv; do
    measure "$work/$f"
done
echo "== 200 MB texts, imported into an empty library"
for f in one-line.txt letters.txt no-space.txt sections.md rows.csv; do
    rm -f "$work/library.sqlite"*
    measure "$work/$f" --db "$work/library.sqlite" --embed-threads 1
done
rm -f "$work/library.sqlite"*
if [ -n "${LIBRARY:-}" ]; then
    echo "== 200 MB texts, imported into a copy of $LIBRARY"
    for f in one-line.txt letters.txt no-space.txt sections.md rows.csv; do
        cp "$LIBRARY" "$work/library.sqlite"
        # The copy's pages are still waiting to be written out: the import's first sync would
        # pay for writing the whole file, which no library in use has pending.
        sync "$work/library.sqlite"
        measure "$work/$f" --db "$work/library.sqlite" --embed-threads 1
        rm -f "$work/library.sqlite"*
    done
fi
echo "== 12 scanned pages at the page-size bound on $(nproc) cores"
measure "$work/scan12.pdf"
measure "$work/scan12.pdf" --recognition-threads 1
