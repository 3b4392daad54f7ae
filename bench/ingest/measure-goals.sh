#!/usr/bin/env bash
# Measures the ingestion goals side by side with pdftotext, in one run:
#   1. text PDFs: pages per second of parse + chunk, against pdftotext on the same files;
#   2. a 20-page scanned PDF: wall time with all cores against one page recognised alone;
#   3. a 1,000-page text PDF: peak memory.
# Usage: bench/ingest/measure-goals.sh BUILD_DIR [TEXT_PDF_FOLDER...]
# Needs Ghostscript (gs) to make the two generated PDFs and pdftotext (poppler-utils); neither
# is needed by the build or the tests. Use a Release build.
set -euo pipefail
build="${1:?usage: measure-goals.sh BUILD_DIR [TEXT_PDF_FOLDER...]}"
shift
bench="$build/bench/ingest/vantorel-ingest-bench"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A 1,000-page born-digital PDF: 40 lines of text per page.
cat > "$work/long.ps" <<'PS'
%!PS
/Helvetica findfont 10 scalefont setfont
1 1 1000 { /n exch def
  0 1 39 { /l exch def 50 760 l 18 mul sub moveto
    (Page ) show n 4 string cvs show (, line ) show l 2 string cvs show
    (: the tenant shall keep the premises in good repair at all times.) show } for
  showpage } for
PS
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile="$work/long.pdf" "$work/long.ps"

# A 20-page scanned PDF at 200 dpi: every page an image of 25 lines of text.
cat > "$work/scan.ps" <<'PS'
%!PS
/Times-Roman findfont 12 scalefont setfont
1 1 20 { /n exch def
  0 1 24 { /l exch def 60 740 l 26 mul sub moveto
    (Scanned page ) show n 3 string cvs show (, paragraph ) show l 2 string cvs show
    (: the parties agree that notices are given in writing.) show } for
  showpage } for
PS
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfimage8 -r200 -sOutputFile="$work/scan20.pdf" "$work/scan.ps"
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfimage8 -r200 -dFirstPage=1 -dLastPage=1 \
    -sOutputFile="$work/scan1.pdf" "$work/scan.ps"

summary() { tail -n 1; }
field() { sed -n "s/.*\"$1\":\([0-9.]*\).*/\1/p"; }

echo "== text PDFs: vantorel-ingest-bench against pdftotext"
files=("$work/long.pdf")
for folder in "$@"; do
    while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$folder" -iname '*.pdf' -print0 | sort -z)
done
"$bench" --recognition-threads 1 "${files[@]}" > "$work/text.jsonl"
grep -c '"recognisedPages":[1-9]' "$work/text.jsonl" | sed 's/^/files with recognised pages: /' || true
ours=$(summary < "$work/text.jsonl")
echo "ours: $ours"
# Pages of the files pdftotext can read, counted outside the timed loop.
pages=0
for f in "${files[@]}"; do
    if pdftotext -l 1 "$f" - > /dev/null 2>&1; then
        pages=$((pages + $(pdfinfo "$f" 2>/dev/null | sed -n 's/^Pages: *//p')))
    fi
done
start=$(date +%s.%N)
for f in "${files[@]}"; do pdftotext "$f" - > /dev/null 2>&1 || true; done
end=$(date +%s.%N)
pdftotextSeconds=$(echo "$end - $start" | bc -l)
echo "pdftotext: pages $pages seconds $pdftotextSeconds pagesPerSecond $(echo "$pages / $pdftotextSeconds" | bc -l)"
echo "ratio (ours / pdftotext pages per second): $(echo "$(echo "$ours" | field pagesPerSecond) / ($pages / $pdftotextSeconds)" | bc -l)"

echo "== 1,000-page text PDF"
"$bench" "$work/long.pdf" | summary

echo "== scanned PDF: one page alone, then 20 pages on $(nproc) cores"
one=$("$bench" --recognition-threads 1 "$work/scan1.pdf" | summary)
echo "one page: $one"
all=$("$bench" "$work/scan20.pdf" | summary)
echo "20 pages: $all"
t1=$(echo "$one" | field seconds)
tn=$(echo "$all" | field seconds)
echo "bound 1.5 x (20 / $(nproc)) x $t1 = $(echo "1.5 * 20 / $(nproc) * $t1" | bc -l) s; measured $tn s"
