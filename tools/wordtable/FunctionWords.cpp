/*
 * Answers whether a word is on a fixed list of function words, by binary search over an array
 * built at compile time. The search relies on the list's order, which the compiler checks, so a
 * misplaced word stops the build instead of giving wrong answers. There is no state to set up, and
 * isCandidateWord uses the answer as its last test.
 */
#include "tools/wordtable/FunctionWords.h"

#include <algorithm>
#include <array>

namespace kestrova::wordtable {
namespace {

// Sorted, so that a binary search answers. Changing this list changes the table, and with it
// every stored vector: see the notes in NOTICE before touching it.
constexpr std::array kFunctionWords = std::to_array<std::string_view>({
    "a",          "aboard",     "about",   "above",    "across",   "after",    "against",
    "along",      "although",   "am",      "amid",     "among",    "amongst",  "an",
    "and",        "another",    "anybody", "anyone",   "anything", "are",      "around",
    "as",         "at",         "be",      "because",  "been",     "before",   "behind",
    "being",      "below",      "beneath", "beside",   "besides",  "between",  "beyond",
    "both",       "but",        "by",      "can",      "could",    "did",      "do",
    "does",       "doing",      "down",    "during",   "each",     "either",   "everybody",
    "everyone",   "everything", "for",     "from",     "had",      "has",      "have",
    "having",     "he",         "her",     "hers",     "herself",  "him",      "himself",
    "his",        "i",          "if",      "in",       "inside",   "into",     "is",
    "it",         "its",        "itself",  "ll",       "may",      "me",       "might",
    "mine",       "must",       "my",      "myself",   "neither",  "nobody",   "nor",
    "of",         "off",        "on",      "onto",     "or",       "ought",    "our",
    "ours",       "ourselves",  "out",     "outside",  "over",     "per",      "shall",
    "she",        "should",     "since",   "so",       "somebody", "someone",  "something",
    "than",       "that",       "the",     "their",    "theirs",   "them",     "themselves",
    "there",      "these",      "they",    "this",     "those",    "though",   "through",
    "throughout", "till",       "to",      "toward",   "towards",  "under",    "underneath",
    "unless",     "until",      "unto",    "up",       "upon",     "us",       "ve",
    "via",        "was",        "we",      "were",     "what",     "whatever", "when",
    "whenever",   "where",      "whereas", "wherever", "whether",  "which",    "whichever",
    "while",      "who",        "whoever", "whom",     "whose",    "will",     "with",
    "within",     "without",    "would",   "yet",      "you",      "your",     "yours",
    "yourself",   "yourselves",
});

// The order is that of string_view, byte by byte, with a prefix before its longer forms: "he",
// "her", "hers", "herself". A repeated word would pass this check and do no harm to the search.
static_assert(std::is_sorted(kFunctionWords.begin(), kFunctionWords.end()));

} // namespace

// The match is exact, with no case folding or trimming: "the" is found, but "The" and "the " are
// not. Callers must pass lower-case words, as isCandidateWord does by testing the case first.
bool isFunctionWord(std::string_view word) {
    return std::binary_search(kFunctionWords.begin(), kFunctionWords.end(), word);
}

} // namespace kestrova::wordtable
