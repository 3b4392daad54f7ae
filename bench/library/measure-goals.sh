#!/usr/bin/env bash
# Measures the library goals in one run:
#   1. text PDFs imported into an empty library (parse, chunk, embed, store): pages per second,
#      against pdftotext on the same files;
#   2. the same files imported into a library of 200,000 chunks: time per chunk against 1;
#   3. retrieval over a Matter of 200,000 chunks: p50, p95 and max of the questions in
#      questions.jsonl (5 to 20 words each), top 5, no write in between, with the store's
#      default vector cache and with one large enough for every vector;
#      then in the whole Matter and within one and five attached documents, with the resident
#      memory the store's structures add and every ranking checked against the plain one;
#   4. the whole corpus imported and searched: every file imported or reported with its error.
# Usage: bench/library/measure-goals.sh BUILD_DIR [CORPUS_DIR]
# Text PDFs are those of contracts-cuad-sample and pdf-pdfplumber whose every page has at least
# 20 characters of text for pdftotext (no page goes to text recognition). Needs pdftotext and
# pdfinfo (poppler-utils). Set BIG_LIBRARY=FILE to reuse a library made by an earlier run (it is
# never written to; the import goes into a copy). Use a Release build.
set -euo pipefail
build="${1:?usage: measure-goals.sh BUILD_DIR [CORPUS_DIR]}"
here="$(cd "$(dirname "$0")" && pwd)"
# The shared corpus lies beside the repository (one level further up from a worktree).
corpus="${2:-$here/../../../shared/corpus}"
[ -d "$corpus" ] || corpus="$here/../../../../shared/corpus"
ingest="$build/bench/ingest/vantorel-ingest-bench"
retrieval="$build/bench/library/vantorel-retrieval-bench"
fill="$build/bench/library/vantorel-library-fill"
scoped="$build/bench/library/vantorel-scoped-retrieval-bench"
work="${WORK_DIR:-$(mktemp -d)}"
mkdir -p "$work"
echo "work folder: $work"

summary() { tail -n 1 "$1"; }
field() { sed -n "s/.*\"$1\":\([0-9.]*\).*/\1/p"; }

echo "== choosing the text PDFs (not timed)"
: > "$work/text-pdfs.txt"
pages=0
while IFS= read -r -d '' f; do
    n=$(pdfinfo "$f" 2>/dev/null | sed -n 's/^Pages: *//p') || true
    [ -n "$n" ] && [ "$n" -gt 0 ] || continue
    ok=1
    for ((p = 1; p <= n; p++)); do
        chars=$(pdftotext -f "$p" -l "$p" "$f" - 2>/dev/null | tr -d '[:space:]' | wc -m) || chars=0
        if [ "$chars" -lt 20 ]; then ok=0; break; fi
    done
    if [ "$ok" = 1 ]; then printf '%s\n' "$f" >> "$work/text-pdfs.txt"; pages=$((pages + n)); fi
done < <(find "$corpus/contracts-cuad-sample" "$corpus/pdf-pdfplumber" -iname '*.pdf' -print0 | sort -z)
mapfile -t files < "$work/text-pdfs.txt"
echo "text PDFs: ${#files[@]}, pages: $pages"

if [ -z "${BIG_LIBRARY:-}" ]; then
    echo "== building a library of 200,000 chunks in the Matter \"big\" (not timed)"
    BIG_LIBRARY="$work/big.sqlite"
    rm -f "$BIG_LIBRARY"
    "$fill" --db "$BIG_LIBRARY" --matter big --chunks 200000 "$corpus/contracts-cuad-sample" 2>/dev/null
fi
cp "$BIG_LIBRARY" "$work/big-copy.sqlite"
# The copy's pages are still waiting to be written out: the import's first sync would pay for
# writing the whole file, which no library in use has pending.
sync "$work/big-copy.sqlite"
rm -f "$work/empty.sqlite"

echo "== 1. text PDFs: pdftotext, then the import into an empty library"
start=$(date +%s.%N)
for f in "${files[@]}"; do pdftotext "$f" - > /dev/null 2>&1 || true; done
end=$(date +%s.%N)
pdftotextSeconds=$(echo "$end - $start" | bc -l)
"$ingest" --db "$work/empty.sqlite" "${files[@]}" > "$work/import-empty.jsonl"
empty=$(summary "$work/import-empty.jsonl")
ours=$(echo "$empty" | field pagesPerSecond)
theirs=$(echo "$pages / $pdftotextSeconds" | bc -l)
echo "import: $empty"
printf 'pdftotext: %d pages in %.3f s, %.1f pages/s\n' "$pages" "$pdftotextSeconds" "$theirs"
printf 'ratio import / pdftotext pages per second: %.2f (goal at least 0.7)\n' "$(echo "$ours / $theirs" | bc -l)"

echo "== 2. the same files into a library already holding 200,000 chunks"
"$ingest" --db "$work/big-copy.sqlite" "${files[@]}" > "$work/import-big.jsonl"
big=$(summary "$work/import-big.jsonl")
echo "import: $big"
emptyChunks=$(echo "$empty" | sed -n 's/.*"chunks":\([0-9]*\).*/\1/p')
bigChunks=$(echo "$big" | sed -n 's/.*"chunks":\([0-9]*\).*/\1/p')
emptyMs=$(echo "$(echo "$empty" | field seconds) * 1000 / $emptyChunks" | bc -l)
bigMs=$(echo "$(echo "$big" | field seconds) * 1000 / $bigChunks" | bc -l)
storeMs() { sed -n 's/.*"storeMs":\([0-9.]*\).*/\1/p' "$1" | paste -sd+ | bc -l; }
printf 'per chunk, whole import: empty %.2f ms, 200,000 chunks %.2f ms, ratio %.2f (goal at most 1.5)\n' \
    "$emptyMs" "$bigMs" "$(echo "$bigMs / $emptyMs" | bc -l)"
printf 'per chunk, storing only: empty %.2f ms, 200,000 chunks %.2f ms\n' \
    "$(echo "$(storeMs "$work/import-empty.jsonl") / $emptyChunks" | bc -l)" \
    "$(echo "$(storeMs "$work/import-big.jsonl") / $bigChunks" | bc -l)"

echo "== 3. retrieval over the Matter \"big\" (200,000 chunks), top 5"
"$retrieval" --db "$BIG_LIBRARY" --matter big --queries "$here/questions.jsonl" > "$work/retrieval-big.jsonl"
echo "retrieval: $(summary "$work/retrieval-big.jsonl") (goal p95 under 100 ms)"
# The store's default vector cache is an eighth of the machine's memory (256 MiB to 1 GiB); from
# about 2.4 GiB of memory up it holds all 200,000 vectors of 384 floats, and the repeated searches
# score cached vectors instead of reading every row. 512 MiB holds them on any machine.
"$retrieval" --db "$BIG_LIBRARY" --matter big --queries "$here/questions.jsonl" \
    --vector-cache-mib 512 > "$work/retrieval-big-512.jsonl"
echo "retrieval with a vector cache of 512 MiB: $(summary "$work/retrieval-big-512.jsonl")"
# The same questions in the whole Matter and within one and five of its documents, each ranking
# checked against the plain one (the run fails on a difference).
"$scoped" --db "$BIG_LIBRARY" --matter big --queries "$here/questions.jsonl" \
    > "$work/retrieval-scoped.jsonl"
echo "retrieval by scope (goals: p95 under 15 ms within 1 and 5 documents, under 100 ms in the"
echo "whole Matter):"
cat "$work/retrieval-scoped.jsonl"

echo "== 4. the whole corpus"
rm -f "$work/corpus.sqlite"
"$ingest" --db "$work/corpus.sqlite" "$corpus" > "$work/import-corpus.jsonl"
echo "import: $(summary "$work/import-corpus.jsonl")"
echo "files reported with an error:"
grep -v '"error":null' "$work/import-corpus.jsonl" | grep '"file"' |
    sed -n 's/.*"file":"\([^"]*\)".*"error":\(.*\)}$/  \1: \2/p' || true
"$retrieval" --db "$work/corpus.sqlite" --queries "$here/questions.jsonl" > "$work/retrieval-corpus.jsonl"
echo "retrieval: $(summary "$work/retrieval-corpus.jsonl")"
