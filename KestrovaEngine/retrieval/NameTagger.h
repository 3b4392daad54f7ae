// Finds personal and organisation names in English running text without a language model, for
// masking. A small rule tagger; over-masking a capitalised phrase is preferred to leaking a
// name, but it is no substitute for a statistical tagger.
//
// What it finds:
//   - a person after an honorific: "Mr.", "Mrs.", "Ms.", "Dr.", "Prof.", "Judge", "Justice",
//     "Hon." and the like, followed by one to four capitalised words or initials ("Dr. Ayala",
//     "Ms. Jane Q. Public"); the honorific itself stays outside the name;
//   - a person whose first word is a common given name (a fixed list of a few hundred) followed
//     by at least one capitalised word, with initials, particles ("de", "van", "von" ...) and
//     "Jr."/"Sr."/"II"/"III" ("John F. Kennedy", "Maria de la Cruz", "Robert Smith Jr."); "A."
//     and "I." are initials there, and once a name has its surname a given name followed by
//     another name word begins the next name ("Stephen A. Schwarzman Stephen A. Schwarzman");
//   - an organisation: a run of capitalised words ending in a company or institution word
//     ("Inc.", "LLC", "L.L.C.", "Ltd", "Corp.", "Corporation", "Company", "Co.", "LLP", "PLC",
//     "GmbH", "N.A.", "Bank", "University", "College", "Institute", "Foundation", "Association",
//     "Partners", "Holdings", "Group", "Hospital", "Trust"), a comma allowed before the legal
//     suffixes ("Acme, Inc."), "&"/"and" inside ("Johnson & Johnson LLP"), and "of" after an
//     institution word ("Bank of America", "University of Chicago"). Leading sentence words
//     ("The", "This", ...) are left out.
//   Words in capitals ("JOHN SMITH", "ACME CORP.") count as capitalised.
//
// What it misses:
//   - given names outside the list and names without an honorific or given name ("Okonkwo
//     testified"), a given name standing alone ("Sarah agreed"), surnames in lower case;
//   - organisations without a company word ("Acme agrees", "Google"), and names split over a
//     line break;
//   - it also tags capitalised phrases that only look like names ("Grace Period" begins with
//     a given name; "Working Group" ends with a company word).
//
// Thread rules: immutable; the word lists are built once per process and shared read-only.
#pragma once

#include "KestrovaEngine/retrieval/PIIEntityDetector.h"

namespace kestrova {

class NameTagger final : public PIIEntityDetector {
public:
    std::vector<PIIEntity> detect(const PIIText& text) const override;
};

} // namespace kestrova
