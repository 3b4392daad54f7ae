/*
 * Builds repeatable text from six fixed sentences, so equal arguments give equal answers.
 * answerContent joins the steps: it writes the prose, cuts it and puts any reasoning before the
 * answer.
 */
#include "bench/common/AnswerProse.h"

namespace kestrova::bench {

std::string answerProse(std::size_t length, bool cites) {
    static const char* sentences[] = {
        "The agreement sets out the obligations of both parties in plain terms.",
        "Notice must be given in writing within thirty days of the event.",
        "The indemnity survives termination for a period of two years.",
        "Either party may assign its rights only with the other's written consent.",
        "Payment falls due within forty-five days of a correct invoice.",
        "The governing law clause names the courts of the seller's home state.",
    };
    std::string text;
    int n = 0;
    // Checked only between sentences, so the text ends on a whole one, usually past the length; 0
    // gives an empty text.
    while (text.size() < length) {
        text += sentences[n % 6];
        // Numbers cycle through 1, 2, 3: n = 1, 3, 5, 7 cite [1], [2], [3], [1].
        if (cites && n % 2 == 1)
            text += " [" + std::to_string(1 + (n / 2) % 3) + "]";
        text += (n % 5 == 4) ? "\n\n" : " ";
        ++n;
    }
    return text;
}

std::vector<std::string> answerPieces(const std::string& text) {
    std::vector<std::string> out;
    // The last piece holds the rest: 30 characters become 12, 12 and 6.
    for (std::size_t i = 0; i < text.size(); i += 12)
        out.push_back(text.substr(i, 12));
    return out;
}

std::vector<std::string> answerContent(std::size_t reasoningChars, std::size_t answerChars) {
    std::vector<std::string> content;
    if (reasoningChars > 0) {
        // Each tag is a piece of its own, so cutting cannot split it.
        content.push_back("<think>");
        for (auto& piece : answerPieces(answerProse(reasoningChars, false))) {
            content.push_back(std::move(piece));
        }
        content.push_back("</think>");
    }
    for (auto& piece : answerPieces(answerProse(answerChars, true))) {
        content.push_back(std::move(piece));
    }
    return content;
}

} // namespace kestrova::bench
