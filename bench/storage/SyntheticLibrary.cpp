#include "bench/storage/SyntheticLibrary.h"

#include <cmath>
#include <cstdlib>

namespace kestrova::bench {
namespace {

// Common words first: the draw below favours the front of the list, as natural text does.
const std::vector<std::string>& vocabulary() {
    static const std::vector<std::string> words = {"the",
                                                   "of",
                                                   "and",
                                                   "to",
                                                   "in",
                                                   "a",
                                                   "shall",
                                                   "what",
                                                   "be",
                                                   "or",
                                                   "by",
                                                   "for",
                                                   "any",
                                                   "this",
                                                   "is",
                                                   "such",
                                                   "that",
                                                   "with",
                                                   "as",
                                                   "on",
                                                   "not",
                                                   "party",
                                                   "agreement",
                                                   "which",
                                                   "its",
                                                   "under",
                                                   "from",
                                                   "all",
                                                   "other",
                                                   "may",
                                                   "at",
                                                   "notice",
                                                   "period",
                                                   "days",
                                                   "written",
                                                   "tenant",
                                                   "landlord",
                                                   "lease",
                                                   "premises",
                                                   "rent",
                                                   "payment",
                                                   "term",
                                                   "termination",
                                                   "terminate",
                                                   "obligations",
                                                   "liability",
                                                   "indemnify",
                                                   "indemnification",
                                                   "damages",
                                                   "breach",
                                                   "material",
                                                   "cure",
                                                   "within",
                                                   "thirty",
                                                   "sixty",
                                                   "ninety",
                                                   "calendar",
                                                   "business",
                                                   "effective",
                                                   "date",
                                                   "hereof",
                                                   "herein",
                                                   "thereof",
                                                   "pursuant",
                                                   "section",
                                                   "clause",
                                                   "schedule",
                                                   "exhibit",
                                                   "amendment",
                                                   "consent",
                                                   "prior",
                                                   "reasonable",
                                                   "unreasonably",
                                                   "withheld",
                                                   "delayed",
                                                   "assignment",
                                                   "sublease",
                                                   "successor",
                                                   "assigns",
                                                   "governing",
                                                   "law",
                                                   "jurisdiction",
                                                   "court",
                                                   "arbitration",
                                                   "dispute",
                                                   "claim",
                                                   "claims",
                                                   "losses",
                                                   "costs",
                                                   "expenses",
                                                   "attorneys",
                                                   "fees",
                                                   "insurance",
                                                   "coverage",
                                                   "policy",
                                                   "deposit",
                                                   "security",
                                                   "interest",
                                                   "default",
                                                   "event",
                                                   "remedy",
                                                   "remedies",
                                                   "waiver",
                                                   "force",
                                                   "majeure",
                                                   "confidential",
                                                   "information",
                                                   "disclosure",
                                                   "recipient",
                                                   "owner",
                                                   "property",
                                                   "intellectual",
                                                   "license",
                                                   "warranty",
                                                   "representations",
                                                   "covenants",
                                                   "compliance",
                                                   "applicable",
                                                   "regulations",
                                                   "deposition",
                                                   "witness",
                                                   "testimony",
                                                   "counsel",
                                                   "plaintiff",
                                                   "defendant",
                                                   "exhibit",
                                                   "record",
                                                   "transcript",
                                                   "question",
                                                   "answer",
                                                   "objection",
                                                   "sustained",
                                                   "overruled",
                                                   "contract",
                                                   "purchase",
                                                   "price",
                                                   "closing",
                                                   "buyer",
                                                   "seller",
                                                   "escrow",
                                                   "title",
                                                   "survey",
                                                   "inspection",
                                                   "repair",
                                                   "maintenance",
                                                   "utilities",
                                                   "taxes",
                                                   "assessment",
                                                   "renewal",
                                                   "option",
                                                   "extend",
                                                   "holdover",
                                                   "surrender",
                                                   "condition",
                                                   "alterations",
                                                   "improvements",
                                                   "fixtures",
                                                   "employee",
                                                   "employer",
                                                   "compensation",
                                                   "salary",
                                                   "bonus",
                                                   "benefits",
                                                   "severance",
                                                   "cause",
                                                   "resignation",
                                                   "non-compete",
                                                   "solicitation",
                                                   "territory",
                                                   "duration"};
    return words;
}

} // namespace

SyntheticLibrary::SyntheticLibrary(int documents, int vectorDocuments) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vantorel-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::abort();
    }
    m_folder = pattern;
    m_database = std::make_unique<SQLiteDatabase>((m_folder / "vantorel.sqlite").string());
    m_store = std::make_unique<VectorStore>(*m_database);
    m_store->saveMatter(Matter("vector-matter", "Vector Matter", Date{1}, Date{1}));
    for (int d = 0; d < documents; ++d) {
        const std::string id = "library-" + std::to_string(d);
        const bool inVectorMatter = d < vectorDocuments;
        m_store->saveDocument(Document(
            id, "Document " + std::to_string(d), "/library/" + id + ".pdf", "pdf", std::nullopt,
            1 << 20, std::string(64, 'f'), 40, inVectorMatter ? "vector-matter" : "general",
            Date{1000.0 + d}, Date{1000.0 + d}));
        std::vector<DocumentChunk> chunks = makeChunks(id);
        if (inVectorMatter) {
            for (const DocumentChunk& chunk : chunks) {
                m_matterVectors.insert(m_matterVectors.end(), chunk.embedding->begin(),
                                       chunk.embedding->end());
            }
        }
        m_store->saveChunks(chunks);
    }
}

SyntheticLibrary::~SyntheticLibrary() {
    m_store.reset();
    m_database.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

std::vector<float> SyntheticLibrary::randomUnitVector() {
    std::normal_distribution<float> normal;
    std::vector<float> v(dimensions);
    double squares = 0;
    for (float& x : v) {
        x = normal(m_random);
        squares += double(x) * x;
    }
    const float scale = static_cast<float>(1.0 / std::sqrt(squares));
    for (float& x : v) {
        x *= scale;
    }
    return v;
}

std::string SyntheticLibrary::paragraph() {
    // About 2,000 characters: 500 tokens by the system's estimate of 4 characters a token.
    const std::vector<std::string>& words = vocabulary();
    std::exponential_distribution<double> rank(1.0 / 25.0);
    std::uniform_int_distribution<int> sentence(8, 24);
    std::string text;
    int untilStop = sentence(m_random);
    while (text.size() < 2000) {
        const auto index =
            std::min<std::size_t>(static_cast<std::size_t>(rank(m_random)), words.size() - 1);
        text += words[index];
        if (--untilStop == 0) {
            text += ". ";
            untilStop = sentence(m_random);
        } else {
            text += ' ';
        }
    }
    return text;
}

std::vector<DocumentChunk> SyntheticLibrary::makeChunks(const std::string& documentId) {
    std::vector<DocumentChunk> chunks;
    chunks.reserve(chunksPerDocument);
    for (int i = 0; i < chunksPerDocument; ++i) {
        std::string text = paragraph();
        const auto tokens = static_cast<std::int64_t>((text.size() + 3) / 4);
        chunks.emplace_back(documentId + "_chunk_" + std::to_string(i), documentId, i,
                            std::move(text), tokens, SemanticAnchor::page(i / 3 + 1),
                            randomUnitVector(), embeddingModel, Date{5000.0 + i});
    }
    return chunks;
}

} // namespace kestrova::bench
