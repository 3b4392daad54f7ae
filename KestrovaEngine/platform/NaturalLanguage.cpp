#include "KestrovaEngine/platform/NaturalLanguage.h"

namespace kestrova {
namespace {

// Nothing is offered yet: no recogniser, no sentence or word embeddings.
class NoNaturalLanguage final : public NaturalLanguageServices {
public:
    const LanguageRecognizer* recognizer() const override { return nullptr; }
    const SentenceEmbedding* sentenceEmbedding(std::string_view) const override { return nullptr; }
    const WordEmbedding* wordEmbedding(std::string_view) const override { return nullptr; }
};

} // namespace

const NaturalLanguageServices& platformNaturalLanguage() {
    static const NoNaturalLanguage services;
    return services;
}

} // namespace kestrova
