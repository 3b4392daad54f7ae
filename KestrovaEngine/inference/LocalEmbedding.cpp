/*
 * Builds a text vector on the machine by trying three sources in turn: a sentence model, the sum
 * of word vectors, and a hash of the text. The first two return nothing when they cannot serve the
 * text, which passes control on. Their vectors are resampled to the requested dimension before
 * being normalised.
 */
#include "KestrovaEngine/inference/LocalEmbedding.h"

#include <string>

#include "KestrovaEngine/inference/EmbeddingMath.h"
#include "KestrovaEngine/platform/TextWords.h"

namespace kestrova::embedding {
namespace {

constexpr std::string_view kEnglish = "en";

std::optional<std::vector<float>> sentencePath(std::string_view trimmed, std::int64_t dimension,
                                               const NaturalLanguageServices& services,
                                               std::string_view language) {
    const SentenceEmbedding* sentence = services.sentenceEmbedding(language);
    if (!sentence) {
        // English stands in only for a missing model. A model that exists but gives no vector
        // sends the text on to the word path.
        sentence = services.sentenceEmbedding(kEnglish);
    }
    if (!sentence) {
        return std::nullopt;
    }
    auto vector = sentence->vectorFor(trimmed);
    if (!vector) {
        return std::nullopt;
    }
    return normalizeVector(resampleVector(*vector, dimension), dimension);
}

std::optional<std::vector<float>> wordPath(std::string_view trimmed, std::int64_t dimension,
                                           const NaturalLanguageServices& services,
                                           std::string_view language) {
    const WordEmbedding* word = services.wordEmbedding(language);
    if (!word) {
        word = services.wordEmbedding(kEnglish);
    }
    if (!word) {
        return std::nullopt;
    }
    // The sum is not divided by the count of known words: the normalisation makes that moot.
    std::vector<double> sum(word->dimension(), 0.0);
    // Counts matches separately because a zero sum does not prove that no word was known; opposite
    // vectors can cancel out.
    std::size_t counted = 0;
    for (std::string_view piece : words::splitAlphanumeric(trimmed)) {
        if (word->accumulate(piece, sum)) {
            ++counted;
        }
    }
    if (counted == 0) {
        return std::nullopt;
    }
    return normalizeVector(resampleVector(sum, dimension), dimension);
}

} // namespace

std::vector<float> localEmbedding(std::string_view trimmed, std::int64_t dimension,
                                  const NaturalLanguageServices& services) {
    std::optional<std::string> recognised;
    if (const LanguageRecognizer* recognizer = services.recognizer()) {
        recognised = recognizer->dominantLanguage(trimmed);
    }
    // Without a recogniser, or when it cannot decide, the text is treated as English.
    std::string language = recognised.value_or(std::string(kEnglish));
    if (auto v = sentencePath(trimmed, dimension, services, language)) {
        return std::move(*v);
    }
    if (auto v = wordPath(trimmed, dimension, services, language)) {
        return std::move(*v);
    }
    // Needs no language service, so text that no model knows still gets a vector.
    return generateHashedEmbedding(trimmed, dimension);
}

} // namespace kestrova::embedding
