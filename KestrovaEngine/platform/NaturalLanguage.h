// Stand-ins for the platform's language recogniser, sentence embedding and word embedding,
// behind three small interfaces so that the embedding pipeline can be tested with fakes and a
// real embedder can be filled in later. Each may answer "none".
//
// Thread rules: implementations are immutable once built and shared read-only by all threads.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class LanguageRecognizer {
public:
    virtual ~LanguageRecognizer() = default;
    // The dominant language of the text as a BCP-47 code ("en"), or none.
    virtual std::optional<std::string> dominantLanguage(std::string_view text) const = 0;
};

class SentenceEmbedding {
public:
    virtual ~SentenceEmbedding() = default;
    virtual std::size_t dimension() const = 0;
    // The sentence's vector of dimension() entries, or none.
    virtual std::optional<std::vector<double>> vectorFor(std::string_view text) const = 0;
};

class WordEmbedding {
public:
    virtual ~WordEmbedding() = default;
    virtual std::size_t dimension() const = 0;
    // Adds the word's vector to `sum` (dimension() entries) and answers true when the word is
    // known; leaves `sum` alone and answers false otherwise.
    virtual bool accumulate(std::string_view word, std::span<double> sum) const = 0;
};

// What the platform offers for a language. Null pointers mean "none".
class NaturalLanguageServices {
public:
    virtual ~NaturalLanguageServices() = default;
    virtual const LanguageRecognizer* recognizer() const = 0;
    virtual const SentenceEmbedding* sentenceEmbedding(std::string_view language) const = 0;
    virtual const WordEmbedding* wordEmbedding(std::string_view language) const = 0;
};

// This platform's services, shared by the whole process: the English word table (WordTable);
// no language recogniser and no sentence embedding.
const NaturalLanguageServices& platformNaturalLanguage();

} // namespace kestrova
