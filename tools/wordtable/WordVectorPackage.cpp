/*
 * Parses the package's JSON text as a stream of events and keeps only the vectors the caller
 * wants. The handler tracks its place by nesting depth and the last top-level key, and its
 * callbacks file each string or number accordingly. A callback that returns false stops the parse
 * and leaves its reason in `m_error`. Checks between the three top-level entries wait for
 * `finish()`, so these may come in any order in the text.
 */
#include "tools/wordtable/WordVectorPackage.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace kestrova::wordtable {
namespace {

using nlohmann::json;

// Streams the package through a SAX handler: the whole document as a tree would take several
// gigabytes for 34 million numbers.
class PackageHandler {
public:
    explicit PackageHandler(const std::function<bool(std::string_view)>& wanted)
        : m_wanted(wanted) {}

    // NaN marks a value that is not a number. `finish()` refuses it as the dimension, a kept
    // component or a position, since NaN fails those comparisons.
    bool null() { return scalar(std::numeric_limits<double>::quiet_NaN()); }
    bool boolean(bool) { return scalar(std::numeric_limits<double>::quiet_NaN()); }
    bool number_integer(json::number_integer_t value) { return scalar(double(value)); }
    bool number_unsigned(json::number_unsigned_t value) { return scalar(double(value)); }
    bool number_float(json::number_float_t value, const json::string_t&) { return scalar(value); }
    bool binary(json::binary_t&) { return fail("unexpected binary value"); }

    bool string(json::string_t& value) {
        if (m_depth == 2 && m_topKey == "words" && m_inArray) {
            m_words.push_back(std::move(value));
            return true;
        }
        if (m_depth == 3 && m_inVector) {
            return fail("a vector holds a string");
        }
        return true;
    }

    bool start_object(std::size_t) {
        ++m_depth;
        if (m_depth == 1) {
            m_sawObject = true;
        } else if (m_depth == 2 && m_topKey == "vectors") {
            m_inVectors = true;
        }
        return true;
    }
    // Depth is tested before it is lowered, so 2 means the closing object sits directly under the
    // root.
    bool end_object() {
        if (m_depth == 2) {
            m_inVectors = false;
        }
        --m_depth;
        return true;
    }
    bool key(json::string_t& name) {
        if (m_depth == 1) {
            m_topKey = name;
        } else if (m_depth == 2 && m_inVectors) {
            m_word = std::move(name);
        }
        return true;
    }
    bool start_array(std::size_t) {
        ++m_depth;
        if (m_depth == 2 && m_topKey == "words") {
            if (m_sawWords) {
                return fail("two word lists");
            }
            m_sawWords = true;
            m_inArray = true;
        } else if (m_depth == 3 && m_inVectors) {
            m_inVector = true;
            // The choice is made once per vector, before its numbers arrive, so an unwanted vector
            // is never stored.
            m_keepVector = m_wanted(m_word);
            m_entries.clear();
        }
        return true;
    }
    bool end_array() {
        if (m_depth == 2) {
            m_inArray = false;
        } else if (m_depth == 3 && m_inVector) {
            m_inVector = false;
            ++m_vectorCount;
            // `m_word` is moved out here and the next key refills it; `m_entries` is copied and
            // serves as the buffer for the next vector.
            if (m_keepVector && !m_vectors.emplace(std::move(m_word), m_entries).second) {
                return fail("a word has two vectors");
            }
        }
        --m_depth;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) {
        m_error = "not valid JSON at byte " + std::to_string(position) + ": " + e.what();
        return false;
    }

    WordVectorPackage finish() {
        // Comes first because a stopped parse leaves the other fields half filled.
        if (!m_error.empty()) {
            throw std::runtime_error("The word vector package is malformed: " + m_error);
        }
        if (!m_sawObject || !m_sawWords) {
            throw std::runtime_error("The word vector package has no word list.");
        }
        // Written as a negated range so that NaN is refused too. A package without "dimensions"
        // leaves 0 and fails here, and 2.5 fails the `floor` test.
        if (!(m_dimension >= 1 && m_dimension <= 4096 && m_dimension == std::floor(m_dimension))) {
            throw std::runtime_error("The word vector package has no valid dimension.");
        }
        WordVectorPackage package;
        package.dimension = std::size_t(m_dimension);
        package.vectors.resize(m_words.size());
        for (std::size_t i = 0; i < m_words.size(); ++i) {
            auto found = m_vectors.find(m_words[i]);
            if (found == m_vectors.end()) {
                // An unwanted word keeps its empty slot in `vectors`, so indexes still line up
                // with `words`.
                if (m_wanted(m_words[i])) {
                    throw std::runtime_error("The word vector package has no vector for \"" +
                                             m_words[i] + "\".");
                }
                continue;
            }
            // With dimension 3, the third word needs 5 entries, and `entries[4]` must be 2.
            std::vector<double>& entries = found->second;
            // After the entries come the vector's length and the word's position in the list;
            // a position that disagrees means the frequency ranks cannot be trusted.
            if (entries.size() != package.dimension + 2 ||
                entries[package.dimension + 1] != double(i)) {
                throw std::runtime_error("The word vector package's vector for \"" + m_words[i] +
                                         "\" does not match its word list.");
            }
            // Cuts off the length and position, leaving just the components for the check below
            // and for the caller.
            entries.resize(package.dimension);
            for (double entry : entries) {
                if (!std::isfinite(entry)) {
                    throw std::runtime_error("The word vector package's vector for \"" +
                                             m_words[i] + "\" is not numeric.");
                }
            }
            package.vectors[i] = std::move(entries);
            // What remains in the map after the loop is vectors whose word is not in the list.
            m_vectors.erase(found);
        }
        // The count includes dropped vectors, so a differing total shows up even when the words
        // concerned were not wanted.
        if (m_vectorCount != m_words.size() || !m_vectors.empty()) {
            throw std::runtime_error(
                "The word vector package's vectors do not match its word list.");
        }
        package.words = std::move(m_words);
        return package;
    }

private:
    bool scalar(double value) {
        if (m_depth == 1 && m_topKey == "dimensions") {
            m_dimension = value;
        } else if (m_depth == 2 && m_inArray) {
            return fail("the word list holds a non-string");
        } else if (m_depth == 3 && m_inVector && m_keepVector) {
            m_entries.push_back(value);
        }
        return true;
    }
    bool fail(const std::string& why) {
        m_error = why;
        return false;
    }

    // Held by reference, so the function must outlive the handler. It must also answer
    // consistently: false while parsing and true in `finish()` ends in a missing-vector error.
    const std::function<bool(std::string_view)>& m_wanted;
    // In {"words":["a"],"vectors":{"a":[0.5]}} the listed "a" arrives at depth 2 and 0.5 at depth
    // 3.
    int m_depth = 0;
    bool m_sawObject = false;
    bool m_sawWords = false;
    bool m_inArray = false;
    bool m_inVectors = false;
    bool m_inVector = false;
    bool m_keepVector = false;
    double m_dimension = 0;
    std::string m_topKey;
    std::string m_word;
    std::string m_error;
    std::vector<double> m_entries;
    std::vector<std::string> m_words;
    std::unordered_map<std::string, std::vector<double>> m_vectors;
    std::size_t m_vectorCount = 0;
};

} // namespace

WordVectorPackage readWordVectorPackage(std::string_view json,
                                        const std::function<bool(std::string_view)>& wanted) {
    PackageHandler handler(wanted);
    // The result can be ignored because each failing callback sets `m_error`, which `finish()`
    // turns into an exception. Before `::` the name `json` means the library type, not the
    // parameter.
    json::sax_parse(json.begin(), json.end(), &handler);
    return handler.finish();
}

} // namespace kestrova::wordtable
