#include "KestrovaEngine/platform/NaturalLanguage.h"

#include "KestrovaEngine/platform/WordTable.h"

namespace kestrova {
namespace {

// "en", or English of some region ("en-GB", "en_US"), in any letter case.
bool isEnglish(std::string_view language) {
    if (language.size() < 2 || (language[0] | 0x20) != 'e' || (language[1] | 0x20) != 'n') {
        return false;
    }
    return language.size() == 2 || language[2] == '-' || language[2] == '_';
}

// What this platform has: an English word table. No language recogniser and no sentence
// embedding, so the engine asks for English and goes on to the word vectors.
class PlatformNaturalLanguage final : public NaturalLanguageServices {
public:
    const LanguageRecognizer* recognizer() const override { return nullptr; }
    const SentenceEmbedding* sentenceEmbedding(std::string_view) const override { return nullptr; }
    const WordEmbedding* wordEmbedding(std::string_view language) const override {
        return isEnglish(language) ? &WordTable::embedded() : nullptr;
    }
};

} // namespace

const NaturalLanguageServices& platformNaturalLanguage() {
    static const PlatformNaturalLanguage services;
    return services;
}

} // namespace kestrova
