#include "KestrovaEngine/retrieval/NameTagger.h"

#include <initializer_list>
#include <string>
#include <unordered_set>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace kestrova {
namespace {

using WordSet = std::unordered_set<std::u16string>;

WordSet makeSet(std::initializer_list<const char16_t*> words) {
    WordSet set;
    for (const char16_t* w : words) {
        set.emplace(w);
    }
    return set;
}

const WordSet& honorifics() {
    static const WordSet set =
        makeSet({u"mr",        u"mrs",     u"ms",      u"miss", u"mx",   u"dr",       u"prof",
                 u"professor", u"judge",   u"justice", u"hon",  u"sir",  u"dame",     u"rev",
                 u"sen",       u"senator", u"rep",     u"gov",  u"atty", u"attorney", u"detective",
                 u"officer",   u"capt",    u"lt",      u"sgt",  u"col"});
    return set;
}

// Common given names of the United States and beyond, lower-cased.
const WordSet& givenNames() {
    static const WordSet set =
        makeSet({u"james",    u"john",      u"robert",    u"michael",   u"william",     u"david",
                 u"richard",  u"joseph",    u"thomas",    u"charles",   u"christopher", u"daniel",
                 u"matthew",  u"anthony",   u"mark",      u"donald",    u"steven",      u"paul",
                 u"andrew",   u"joshua",    u"kenneth",   u"kevin",     u"brian",       u"george",
                 u"timothy",  u"ronald",    u"edward",    u"jason",     u"jeffrey",     u"ryan",
                 u"jacob",    u"gary",      u"nicholas",  u"eric",      u"jonathan",    u"stephen",
                 u"larry",    u"justin",    u"scott",     u"brandon",   u"benjamin",    u"samuel",
                 u"gregory",  u"alexander", u"frank",     u"patrick",   u"raymond",     u"jack",
                 u"dennis",   u"jerry",     u"tyler",     u"aaron",     u"jose",        u"adam",
                 u"nathan",   u"henry",     u"douglas",   u"zachary",   u"peter",       u"kyle",
                 u"ethan",    u"walter",    u"noah",      u"jeremy",    u"christian",   u"keith",
                 u"roger",    u"terry",     u"gerald",    u"harold",    u"sean",        u"austin",
                 u"carl",     u"arthur",    u"lawrence",  u"dylan",     u"jesse",       u"jordan",
                 u"bryan",    u"billy",     u"joe",       u"bruce",     u"gabriel",     u"logan",
                 u"albert",   u"willie",    u"alan",      u"juan",      u"wayne",       u"elijah",
                 u"randy",    u"roy",       u"vincent",   u"ralph",     u"eugene",      u"russell",
                 u"bobby",    u"mason",     u"philip",    u"louis",     u"carlos",      u"luis",
                 u"miguel",   u"antonio",   u"jorge",     u"pedro",     u"ahmed",       u"mohammed",
                 u"muhammad", u"ali",       u"omar",      u"hassan",    u"wei",         u"hiroshi",
                 u"raj",      u"rahul",     u"amit",      u"ivan",      u"dmitri",      u"hans",
                 u"pierre",   u"luca",      u"marco",     u"mary",      u"patricia",    u"jennifer",
                 u"linda",    u"elizabeth", u"barbara",   u"susan",     u"jessica",     u"sarah",
                 u"karen",    u"lisa",      u"nancy",     u"betty",     u"margaret",    u"sandra",
                 u"ashley",   u"kimberly",  u"emily",     u"donna",     u"michelle",    u"carol",
                 u"amanda",   u"dorothy",   u"melissa",   u"deborah",   u"stephanie",   u"rebecca",
                 u"sharon",   u"laura",     u"cynthia",   u"kathleen",  u"amy",         u"angela",
                 u"shirley",  u"anna",      u"brenda",    u"pamela",    u"emma",        u"nicole",
                 u"helen",    u"samantha",  u"katherine", u"christine", u"debra",       u"rachel",
                 u"carolyn",  u"janet",     u"catherine", u"maria",     u"heather",     u"diane",
                 u"ruth",     u"julie",     u"olivia",    u"joyce",     u"virginia",    u"victoria",
                 u"kelly",    u"lauren",    u"christina", u"joan",      u"evelyn",      u"judith",
                 u"megan",    u"andrea",    u"cheryl",    u"hannah",    u"jacqueline",  u"martha",
                 u"gloria",   u"teresa",    u"ann",       u"sara",      u"madison",     u"frances",
                 u"kathryn",  u"janice",    u"jean",      u"abigail",   u"alice",       u"julia",
                 u"judy",     u"sophia",    u"grace",     u"denise",    u"amber",       u"doris",
                 u"marilyn",  u"danielle",  u"beverly",   u"isabella",  u"theresa",     u"diana",
                 u"natalie",  u"brittany",  u"charlotte", u"marie",     u"kayla",       u"alexis",
                 u"lori",     u"jane",      u"ana",       u"sofia",     u"lucia",       u"carmen",
                 u"rosa",     u"fatima",    u"aisha",     u"priya",     u"mei",         u"yuki",
                 u"olga",     u"anya",      u"ingrid",    u"claire",    u"sophie",      u"chloe"});
    return set;
}

// Words that end an organisation name.
const WordSet& organizationWords() {
    static const WordSet set = makeSet(
        {u"inc",       u"incorporated", u"corp",        u"corporation", u"company",    u"llc",
         u"l.l.c",     u"llp",          u"l.l.p",       u"lp",          u"ltd",        u"limited",
         u"plc",       u"gmbh",         u"n.a",         u"bank",        u"university", u"college",
         u"institute", u"foundation",   u"association", u"partners",    u"holdings",   u"group",
         u"hospital",  u"trust"});
    return set;
}

// Legal-form suffixes that may follow the name after a comma ("Acme, Inc.").
const WordSet& commaSuffixes() {
    static const WordSet set = makeSet({u"inc", u"incorporated", u"llc", u"l.l.c", u"llp", u"l.l.p",
                                        u"ltd", u"limited", u"plc", u"gmbh", u"corp", u"n.a"});
    return set;
}

// Institution words that take "of" and a place or subject ("Bank of America").
const WordSet& institutionWords() {
    static const WordSet set =
        makeSet({u"bank", u"university", u"college", u"institute", u"foundation", u"association"});
    return set;
}

// Abbreviations whose full stop does not end a sentence.
const WordSet& abbreviations() {
    static const WordSet set =
        makeSet({u"inc",   u"corp", u"co",  u"ltd",  u"jr",   u"sr", u"st",   u"mt",  u"l.l.c",
                 u"l.l.p", u"n.a",  u"mr",  u"mrs",  u"ms",   u"dr", u"prof", u"hon", u"rev",
                 u"sen",   u"rep",  u"gov", u"atty", u"capt", u"lt", u"sgt",  u"col", u"mx"});
    return set;
}

// Lower-case particles inside personal names.
const WordSet& nameParticles() {
    static const WordSet set = makeSet({u"de", u"del", u"della", u"der", u"den", u"van", u"von",
                                        u"da", u"di", u"du", u"la", u"le", u"bin", u"al", u"y"});
    return set;
}

// Capitalised words that open sentences and clauses rather than names.
const WordSet& sentenceWords() {
    static const WordSet set = makeSet(
        {u"the",     u"a",       u"an",    u"this",    u"that",    u"these", u"those",   u"in",
         u"on",      u"at",      u"by",    u"for",     u"from",    u"to",    u"with",    u"and",
         u"or",      u"but",     u"if",    u"of",      u"as",      u"our",   u"your",    u"their",
         u"his",     u"her",     u"its",   u"my",      u"we",      u"i",     u"it",      u"he",
         u"she",     u"they",    u"you",   u"dear",    u"each",    u"any",   u"all",     u"no",
         u"not",     u"upon",    u"under", u"between", u"whereas", u"when",  u"where",   u"while",
         u"after",   u"before",  u"per",   u"re",      u"cc",      u"attn",  u"section", u"article",
         u"exhibit", u"schedule"});
    return set;
}

struct Token {
    std::size_t start = 0;
    std::size_t end = 0;  // after the last letter
    std::u16string lower; // lower-cased letters (initialisms keep their inner full stops)
    bool capitalised = false;
    bool ampersand = false;
    bool period = false; // a full stop follows directly
};

bool isWordLetter(UChar32 c) {
    return u_isalpha(c) || (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
}

UChar32 codePointAt(std::u16string_view text, std::size_t i) {
    UChar32 c;
    U16_GET(text.data(), 0, i, text.size(), c);
    return c;
}

std::vector<Token> tokenize(std::u16string_view text) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        if (text[i] == u'&') {
            Token t;
            t.start = i;
            t.end = i + 1;
            t.ampersand = true;
            t.lower = u"&";
            tokens.push_back(std::move(t));
            ++i;
            continue;
        }
        UChar32 c = codePointAt(text, i);
        if (!isWordLetter(c)) {
            i += U16_LENGTH(c);
            continue;
        }
        Token t;
        t.start = i;
        t.capitalised = u_isupper(c) || u_istitle(c);
        std::size_t j = i;
        while (j < n) {
            UChar32 d = codePointAt(text, j);
            if (isWordLetter(d) || u_isdigit(d)) {
                UChar32 lower = u_tolower(d);
                char16_t units[2];
                std::size_t k = 0;
                U16_APPEND_UNSAFE(units, k, lower);
                t.lower.append(units, k);
                j += U16_LENGTH(d);
                continue;
            }
            // An apostrophe or hyphen between letters stays inside the word ("O'Brien").
            if ((d == u'\'' || d == 0x2019 || d == u'-') && j + 1 < n &&
                isWordLetter(codePointAt(text, j + 1))) {
                t.lower.push_back(static_cast<char16_t>(d));
                ++j;
                continue;
            }
            break;
        }
        // Initialisms: "L.L.C.", "N.A." become one word.
        auto lastPartIsOneLetter = [&t] {
            std::size_t dot = t.lower.find_last_of(u'.');
            return t.lower.size() - (dot == std::u16string::npos ? 0 : dot + 1) == 1;
        };
        while (lastPartIsOneLetter() && j + 1 < n && text[j] == u'.' &&
               !U16_IS_SURROGATE(text[j + 1]) && isWordLetter(text[j + 1]) &&
               (j + 2 >= n || text[j + 2] == u'.' || !isWordLetter(codePointAt(text, j + 2)))) {
            t.lower.push_back(u'.');
            t.lower.push_back(static_cast<char16_t>(u_tolower(text[j + 1])));
            j += 2;
        }
        t.end = j;
        t.period = j < n && text[j] == u'.';
        tokens.push_back(std::move(t));
        i = j;
    }
    return tokens;
}

class Tagger {
public:
    Tagger(std::u16string_view text, std::vector<PIIEntity>& out)
        : m_text(text), m_tokens(tokenize(text)), m_out(out) {}

    void run() {
        std::size_t i = 0;
        while (i < m_tokens.size()) {
            if (!m_tokens[i].capitalised) {
                ++i;
                continue;
            }
            std::size_t last = runEnd(i);
            tagRun(i, last);
            i = last + 1;
        }
    }

private:
    const Token& at(std::size_t k) const { return m_tokens[k]; }
    bool in(const WordSet& set, std::size_t k) const { return set.contains(at(k).lower); }

    // A full stop after a word that is neither an initial nor an abbreviation ends a sentence.
    bool endsSentence(std::size_t k) const {
        const Token& t = at(k);
        if (!t.period) {
            return false;
        }
        bool initial = t.lower.size() == 1 || t.lower.find(u'.') != std::u16string::npos;
        return !initial && !abbreviations().contains(t.lower);
    }

    // The white space between two neighbouring words: one or two spaces or tabs, after the
    // first word's full stop when it has one; with `comma`, a comma may stand first.
    bool joined(std::size_t k, bool comma) const {
        std::size_t from = at(k).end + (at(k).period ? 1 : 0);
        std::size_t to = at(k + 1).start;
        if (from >= to) {
            return false;
        }
        if (comma && m_text[from] == u',') {
            ++from;
        }
        std::size_t spaces = to - from;
        if (spaces < 1 || spaces > 2) {
            return false;
        }
        for (std::size_t p = from; p < to; ++p) {
            if (m_text[p] != u' ' && m_text[p] != u'\t') {
                return false;
            }
        }
        return true;
    }

    bool isConnector(std::size_t k) const {
        const Token& t = at(k);
        return t.ampersand ||
               (!t.capitalised && (t.lower == u"of" || t.lower == u"and" || t.lower == u"the" ||
                                   t.lower == u"for" || nameParticles().contains(t.lower)));
    }

    // The last word of the capitalised run that starts at `first`.
    std::size_t runEnd(std::size_t first) const {
        std::size_t last = first;
        while (last + 1 < m_tokens.size() && !endsSentence(last)) {
            std::size_t next = last + 1;
            if (at(next).capitalised && joined(last, false)) {
                last = next;
            } else if (at(next).capitalised && joined(last, true) && in(commaSuffixes(), next)) {
                last = next;
            } else if (isConnector(next) && joined(last, false)) {
                // One to three connectors between capitalised words: "Bank of the West",
                // "Maria de la Cruz".
                std::size_t name = next;
                while (name < m_tokens.size() && name - next < 3 && isConnector(name) &&
                       !endsSentence(name) && name + 1 < m_tokens.size() && joined(name, false)) {
                    ++name;
                }
                if (name >= m_tokens.size() || name == next || !at(name).capitalised ||
                    isConnector(name)) {
                    break;
                }
                last = name;
            } else {
                break;
            }
        }
        return last;
    }

    void emit(std::size_t first, std::size_t last, PIIEntityKind kind) {
        const Token& end = at(last);
        bool keepStop =
            end.period && (end.lower.size() == 1 || end.lower.find(u'.') != std::u16string::npos ||
                           abbreviations().contains(end.lower));
        std::size_t stop = end.end + (keepStop ? 1 : 0);
        m_out.push_back({{at(first).start, stop - at(first).start}, kind});
    }

    // The last word of a personal name whose first word is `first`, within the run.
    std::size_t personEnd(std::size_t first, std::size_t runLast) const {
        std::size_t last = first;
        std::size_t words = 1;
        bool hasSurname = !isGivenName(first) && !isInitial(first);
        while (last < runLast && words < 4 && !endsSentence(last)) {
            std::size_t next = last + 1;
            if (isBreakWord(next) || (hasSurname && startsAnotherName(next, runLast))) {
                break;
            }
            if (at(next).capitalised) {
                hasSurname = hasSurname || (!isGivenName(next) && !isInitial(next));
                last = next;
            } else if (in(nameParticles(), next)) {
                // "de la Cruz": particles count only when a capitalised name follows them.
                std::size_t name = next;
                while (name < runLast && in(nameParticles(), name)) {
                    ++name;
                }
                if (!at(name).capitalised || isBreakWord(name)) {
                    break;
                }
                hasSurname = true;
                last = name;
            } else {
                break;
            }
            ++words;
        }
        return last;
    }

    // "A." and "I." are initials, not the article and the pronoun.
    bool isBreakWord(std::size_t k) const {
        return at(k).ampersand || isOrganizationWord(k) || in(honorifics(), k) ||
               (in(sentenceWords(), k) && !isInitial(k));
    }

    bool isInitial(std::size_t k) const {
        return at(k).capitalised && at(k).period && at(k).lower.size() == 1;
    }

    // Once a name has its surname, a given name followed by another name word begins the next
    // name ("Stephen A. Schwarzman Stephen A. Schwarzman" under a signature line).
    bool startsAnotherName(std::size_t k, std::size_t runLast) const {
        return isGivenName(k) && at(k).capitalised && k < runLast && !endsSentence(k) &&
               isSurnameLike(k + 1);
    }

    // "Co." counts only with its full stop: "CO" is also Colorado.
    bool isOrganizationWord(std::size_t k) const {
        return in(organizationWords(), k) || (at(k).lower == u"co" && at(k).period);
    }

    // A given name of the list, also as the first half of a double name ("Mary-Jane").
    bool isGivenName(std::size_t k) const {
        const std::u16string& w = at(k).lower;
        std::size_t hyphen = w.find(u'-');
        return givenNames().contains(hyphen == std::u16string::npos ? w : w.substr(0, hyphen));
    }

    bool isSurnameLike(std::size_t k) const { return at(k).capitalised && !isBreakWord(k); }

    // An organisation whose company word is at or after `from`: the index of that word (the
    // end of the name after any "of ..." extension) and the first word of the name.
    bool organization(std::size_t from, std::size_t runLast, std::size_t& first,
                      std::size_t& last) const {
        for (std::size_t k = from; k <= runLast; ++k) {
            if (!isOrganizationWord(k)) {
                continue;
            }
            // The name begins after the last "of"/"the"/"for"/"and" that does not follow an
            // institution word, and after the sentence words that lead the run.
            std::size_t start = from;
            for (std::size_t p = from; p < k; ++p) {
                const std::u16string& w = at(p).lower;
                bool weak =
                    !at(p).capitalised && (w == u"of" || w == u"the" || w == u"for" || w == u"and");
                if (weak && !(p > from && in(institutionWords(), p - 1))) {
                    start = p + 1;
                }
            }
            while (start < k && in(sentenceWords(), start)) {
                ++start;
            }
            std::size_t end = k;
            if (in(institutionWords(), k) && k + 2 <= runLast && at(k + 1).lower == u"of" &&
                !at(k + 1).capitalised) {
                end = k + 2;
                while (end + 1 <= runLast && at(end + 1).capitalised &&
                       !isOrganizationWord(end + 1)) {
                    ++end;
                }
            }
            // Legal forms after the name: "Acme Holdings, Inc.", "Bank of America, N.A.".
            while (end + 1 <= runLast && isOrganizationWord(end + 1)) {
                ++end;
            }
            if (start == k && end == k) {
                continue; // a company word alone names nothing
            }
            first = start;
            last = end;
            return true;
        }
        return false;
    }

    void tagRun(std::size_t first, std::size_t runLast) {
        std::size_t pos = first;
        while (pos <= runLast) {
            if (in(honorifics(), pos) && pos < runLast && isSurnameLike(pos + 1) &&
                !endsSentence(pos)) {
                std::size_t last = personEnd(pos + 1, runLast);
                emit(pos + 1, last, PIIEntityKind::personalName);
                pos = last + 1;
                continue;
            }
            std::size_t orgFirst = 0;
            std::size_t orgLast = 0;
            bool hasOrg = organization(pos, runLast, orgFirst, orgLast);
            std::size_t personLimit = hasOrg ? orgFirst : runLast + 1;
            bool person = false;
            for (std::size_t p = pos; p < personLimit; ++p) {
                if (in(honorifics(), p)) {
                    break; // handled from there on the next turn
                }
                if (isGivenName(p) && at(p).capitalised && p + 1 < personLimit &&
                    !endsSentence(p) && personEnd(p, personLimit - 1) > p) {
                    std::size_t last = personEnd(p, personLimit - 1);
                    emit(p, last, PIIEntityKind::personalName);
                    pos = last + 1;
                    person = true;
                    break;
                }
            }
            if (person) {
                continue;
            }
            if (hasOrg && !hasHonorificBetween(pos, orgFirst)) {
                emit(orgFirst, orgLast, PIIEntityKind::organizationName);
                pos = orgLast + 1;
                continue;
            }
            std::size_t next = nextHonorific(pos + 1, runLast);
            if (next > runLast) {
                return;
            }
            pos = next;
        }
    }

    bool hasHonorificBetween(std::size_t from, std::size_t to) const {
        for (std::size_t p = from; p < to; ++p) {
            if (in(honorifics(), p)) {
                return true;
            }
        }
        return false;
    }

    std::size_t nextHonorific(std::size_t from, std::size_t runLast) const {
        std::size_t p = from;
        while (p <= runLast && !in(honorifics(), p)) {
            ++p;
        }
        return p;
    }

    std::u16string_view m_text;
    std::vector<Token> m_tokens;
    std::vector<PIIEntity>& m_out;
};

} // namespace

std::vector<PIIEntity> NameTagger::detect(const PIIText& text) const {
    std::vector<PIIEntity> found;
    Tagger(text.utf16, found).run();
    return found;
}

} // namespace kestrova
