/*
 * Builds a throwaway database of synthetic legal prose and vectors for benchmarks to query. The
 * constructor makes a fresh temporary folder, opens a database and a store in it, then generates
 * and saves one document after another; the destructor closes both and deletes the folder. Text
 * and vectors are drawn from one generator with a fixed seed, so what a call returns depends on
 * the calls made before it. Within one build, the same calls in the same order give the same
 * library.
 */
#include "bench/storage/SyntheticLibrary.h"

#include <cmath>
#include <cstdlib>

namespace kestrova::bench {
namespace {

// Words of the kinds that make up a legal library: the function words of English, which every
// passage holds, the words of each document's subject, and a long tail shared by all. In every
// list the front is drawn most often, as in natural text.
const std::vector<std::string> functionWords = {
    "the", "of",   "and",   "to",   "a",     "in",   "is",   "that",  "for",  "be",
    "by",  "or",   "shall", "with", "as",    "on",   "any",  "this",  "such", "not",
    "are", "its",  "at",    "from", "which", "all",  "may",  "other", "an",   "under",
    "has", "have", "will",  "no",   "if",    "each", "been", "than",  "into"};

// The row index is the topic that makeChunks picks, so adding or removing a row changes which
// subject a document gets. Some words stand in several rows ("notice" under lease, employment and
// insurance), so the subjects overlap in a word search.
const std::vector<std::vector<std::string>> topicWords = {
    {"lease",     "tenant",   "landlord",     "premises",    "rent",     "term",     "notice",
     "period",    "renewal",  "termination",  "terminate",   "deposit",  "repair",   "maintenance",
     "utilities", "holdover", "surrender",    "alterations", "fixtures", "sublease", "assignment",
     "month",     "monthly",  "commencement", "expiration",  "square",   "feet",     "building",
     "common",    "areas",    "parking"},
    {"employee",    "employer",     "employment",  "salary",      "bonus",    "benefits",
     "severance",   "cause",        "resignation", "termination", "notice",   "period",
     "non-compete", "solicitation", "duties",      "position",    "vacation", "leave",
     "probation",   "performance",  "review",      "compensation"},
    {"buyer",           "seller",    "purchase",  "price",           "closing",
     "escrow",          "title",     "survey",    "inspection",      "deposit",
     "contingency",     "financing", "deed",      "conveyance",      "warranty",
     "representations", "covenants", "indemnify", "indemnification", "losses",
     "damages"},
    {"witness", "question", "answer",   "what",      "did",        "you",     "when",
     "where",   "recall",   "remember", "testimony", "deposition", "counsel", "objection",
     "form",    "exhibit",  "document", "meeting",   "email",      "sent",    "said",
     "told",    "know",     "yes",      "correct",   "time",       "day"},
    {"plaintiff", "defendant",  "court",    "motion",   "complaint",    "claim",
     "claims",    "discovery",  "judgment", "appeal",   "jurisdiction", "venue",
     "filed",     "order",      "hearing",  "evidence", "breach",       "damages",
     "relief",    "injunction", "summary",  "trial",    "jury",         "counsel"},
    {"confidential", "information", "disclosure", "recipient",   "discloser",   "purpose",
     "return",       "destroy",     "trade",      "secrets",     "proprietary", "protect",
     "care",         "third",       "parties",    "obligations", "survive",     "termination",
     "years",        "remedy",      "injunctive", "relief"},
    {"insurance",    "policy",      "coverage",    "insured",   "insurer",     "premium",
     "deductible",   "claim",       "loss",        "liability", "limits",      "occurrence",
     "aggregate",    "additional",  "certificate", "exclusion", "endorsement", "notice",
     "cancellation", "subrogation", "waiver"},
    {"license",   "licensor",     "licensee",  "software", "intellectual", "property",
     "patent",    "copyright",    "trademark", "royalty",  "fees",         "grant",
     "exclusive", "territory",    "source",    "code",     "support",      "updates",
     "warranty",  "infringement", "audit",     "term",     "renewal"}};

// Some subject words return here, such as "lease" and "notice", so they also turn up in documents
// on other subjects.
const std::vector<std::string> sharedWords = {
    "agreement",   "party",      "parties",      "section",      "clause",     "schedule",
    "exhibit",     "hereof",     "herein",       "thereof",      "pursuant",   "written",
    "consent",     "prior",      "reasonable",   "days",         "thirty",     "sixty",
    "ninety",      "calendar",   "business",     "effective",    "date",       "law",
    "governing",   "applicable", "provided",     "including",    "without",    "limitation",
    "respect",     "terms",      "conditions",   "amendment",    "waiver",     "successors",
    "assigns",     "entire",     "counterparts", "severability", "force",      "majeure",
    "arbitration", "dispute",    "costs",        "expenses",     "attorneys",  "fees",
    "payment",     "payable",    "default",      "event",        "cure",       "material",
    "what",        "period",     "notice",       "lease",        "obligation", "rights",
    "remedies",    "require",    "required",     "first",        "second",     "following",
    "above",       "below",      "set",          "forth",        "same",       "extent"};

} // namespace

// A document is in "vector-matter" while its number is below vectorDocuments: with 5 and 2,
// library-0 and library-1 are, the other three are in "general". With 0, m_matterVectors stays
// empty.
SyntheticLibrary::SyntheticLibrary(int documents, int vectorDocuments) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vantorel-bench-XXXXXX").string();
    // mkdtemp overwrites the six X in place, so it needs the writable buffer, and the folder's
    // real name can be read from pattern only afterwards.
    if (!mkdtemp(pattern.data())) {
        std::abort();
    }
    m_folder = pattern;
    // The store is built on a reference to the database, so the database must exist first.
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
            // Appends 1,000 x 384 = 384,000 floats per document, so the vector of the n-th saved
            // chunk starts at n x 384. The embedding is read without a check because makeChunks
            // gives one to every chunk.
            for (const DocumentChunk& chunk : chunks) {
                m_matterVectors.insert(m_matterVectors.end(), chunk.embedding->begin(),
                                       chunk.embedding->end());
            }
        }
        m_store->saveChunks(chunks);
    }
}

// The resets are explicit because members are otherwise destroyed after this body, when the folder
// would already be gone. The store goes first, as it refers to the database. The error_code
// overload keeps a failed removal from throwing out of the destructor.
SyntheticLibrary::~SyntheticLibrary() {
    m_store.reset();
    m_database.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

// Independent normal components favour no direction, which uniform ones would. Dividing by the
// length then makes the dot product of two such vectors their cosine: (3, 4) has squares 25 and
// scale 0.2, giving (0.6, 0.8).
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

std::string SyntheticLibrary::paragraph(std::size_t topic) {
    // About 2,000 characters: 500 tokens by the system's estimate of 4 characters a token.
    std::uniform_real_distribution<double> kind(0, 1);
    std::uniform_int_distribution<int> sentence(8, 24);
    // Picks a word by an exponentially distributed rank, cut to a whole index. With mean 8, a rank
    // of 8.6 gives functionWords[8], "for"; a rank past the end, such as 50.2, is clamped to the
    // last word. A larger mean spreads the draws further down the list.
    auto draw = [&](const std::vector<std::string>& words, double mean) -> const std::string& {
        std::exponential_distribution<double> rank(1.0 / mean);
        return words[std::min<std::size_t>(static_cast<std::size_t>(rank(m_random)),
                                           words.size() - 1)];
    };
    std::string text;
    int untilStop = sentence(m_random);
    while (text.size() < 2000) {
        const double k = kind(m_random);
        // About 45% function words, 30% words of the subject and 25% shared words.
        text += k < 0.45   ? draw(functionWords, 8)
                : k < 0.75 ? draw(topicWords[topic], 10)
                           : draw(sharedWords, 20);
        if (--untilStop == 0) {
            text += ". ";
            untilStop = sentence(m_random);
        } else {
            text += ' ';
        }
    }
    return text;
}

// Only generates: nothing is saved and m_matterVectors is untouched, but the shared generator
// moves on. The subject comes from a hash of the id, so all chunks of a document share it.
std::vector<DocumentChunk> SyntheticLibrary::makeChunks(const std::string& documentId) {
    std::vector<DocumentChunk> chunks;
    chunks.reserve(chunksPerDocument);
    const std::size_t topic = std::hash<std::string>{}(documentId) % topicWords.size();
    for (int i = 0; i < chunksPerDocument; ++i) {
        std::string text = paragraph(topic);
        // Rounds up: 2,000 characters give 500 tokens, 2,001 give 501. It is computed before the
        // call below, which moves the text away.
        const auto tokens = static_cast<std::int64_t>((text.size() + 3) / 4);
        // Three chunks share a page: chunks 0 to 2 are on page 1, chunk 999 on page 334.
        chunks.emplace_back(documentId + "_chunk_" + std::to_string(i), documentId, i,
                            std::move(text), tokens, SemanticAnchor::page(i / 3 + 1),
                            randomUnitVector(), embeddingModel, Date{5000.0 + i});
    }
    return chunks;
}

} // namespace kestrova::bench
