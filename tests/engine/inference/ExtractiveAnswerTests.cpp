/*
 * Checks the extractive answer at three levels: sentences taken from one text, a whole answer
 * composed from several passages, and that answer sent as a stream. Small helpers build the input,
 * a conversation that ends with the question and a list of passages whose order gives the citation
 * numbers. The composing tests compare complete strings, so wording, bullets, spacing and
 * citations are all fixed by them. The streaming tests drain a stream to its end and look at the
 * pieces, the limits, the finish reason and cancellation.
 */
#include <gtest/gtest.h>

#include "KestrovaEngine/inference/ExtractiveAnswer.h"

namespace kestrova::extractive {
namespace {

// Puts an unrelated exchange before the question. The expected answers quote or match just the
// last user message, so using the earlier one would make the comparisons fail.
std::vector<ChatMessage> ask(const std::string& question) {
    ChatMessage earlier;
    earlier.role = ChatMessage::Role::user;
    earlier.content = "An earlier question about something else entirely?";
    ChatMessage reply;
    reply.role = ChatMessage::Role::assistant;
    reply.content = "An earlier answer.";
    ChatMessage last;
    last.role = ChatMessage::Role::user;
    last.content = question;
    return {earlier, reply, last};
}

// A text's place in the list is its citation number, counted from 1: the first text is cited as
// [1], the third as [3].
std::vector<DocumentChunk> passages(const std::vector<std::string>& texts) {
    std::vector<DocumentChunk> out;
    for (const auto& t : texts) {
        DocumentChunk c;
        c.textContent = t;
        out.push_back(c);
    }
    return out;
}

// The pieces are kept apart so that a test can see where the answer was cut. text() joins them
// with nothing between, so the spaces must already be in the pieces.
struct Streamed {
    std::vector<std::string> pieces;
    bool finishedWithStop = false;
    std::string text() const {
        std::string s;
        for (const auto& p : pieces)
            s += p;
        return s;
    }
};

// Runs the producer and reads the stream to its end before returning. The lambda holds references
// to the arguments, which works because the stream is local and is gone before they are.
Streamed stream(const std::vector<ChatMessage>& messages, const std::vector<DocumentChunk>& chunks,
                InferenceParameters parameters = {}) {
    AsyncStream<InferenceStreamChunk> s([&](AsyncStream<InferenceStreamChunk>::Continuation& c) {
        streamExtractiveFallback(messages, chunks, parameters, c);
    });
    Streamed out;
    while (auto chunk = s.next()) {
        if (const auto* content = chunk->asContent()) {
            // A non-fatal check, since gtest's fatal ASSERT macros cannot be used in a function
            // that returns a value.
            EXPECT_FALSE(out.finishedWithStop) << "content after the end";
            out.pieces.push_back(content->text);
        } else if (const auto* finished = chunk->asFinished()) {
            // Stays false when no finish chunk comes, and turns false when the finish has another
            // reason.
            out.finishedWithStop = finished->reason == StreamFinishReason::stop;
        } else {
            ADD_FAILURE() << "the extractive answer never thinks";
        }
    }
    return out;
}

TEST(ExtractiveSentences, LineKindsAndLastResort) {
    struct Case {
        std::string text;
        std::vector<std::string> expected;
    };
    // The last resort goes by length: "1. Scope" has eight characters and is dropped, while the
    // tab-separated line has eleven and is kept. In the lease line the pieces have six, three and
    // six words, and the three-word one is dropped.
    const std::vector<Case> cases = {
        // A short numbered heading is skipped, and "1. Scope" is too short for the last resort.
        {"1. Scope", {}},
        {"1. Scope\n2. Definitions", {"2. Definitions"}},
        // Six words without a final mark: the line is its own sentence.
        {"The tenant shall pay rent monthly", {"The tenant shall pay rent monthly"}},
        // Considered lines are cut at every mark; short pieces are dropped.
        {"  The lease ends on March 31. Rent is due! Does the tenant pay for water?  \n\n",
         {"The lease ends on March 31", "Does the tenant pay for water"}},
        // A numbered clause of nine words or more counts like any other line (its number is
        // a piece too short to be a sentence).
        {"12. The Supplier shall deliver all Products within thirty days.",
         {"The Supplier shall deliver all Products within thirty days"}},
        // A considered line without a qualifying piece gives itself when long enough.
        {"Tel. 555. Fax. 556. Ok.", {"Tel. 555. Fax. 556. Ok."}},
        // Tabs do not separate words: "a\tb\tc\td\te\tf" is one word and the line is skipped,
        // leaving the last resort to take it.
        {"a\tb\tc\td\te\tf", {"a\tb\tc\td\te\tf"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(extractSubstantiveSentences(c.text), c.expected) << c.text;
    }
}

TEST(ExtractiveAnswer, FormsChosenByTheQuestionsWording) {
    // The second passage gives no sentence but still takes a number, so the citations go from [1]
    // to [3].
    const auto five = passages({
        "The lease term begins on January 1, 2024 and ends on December 31, 2026.",
        "1. Scope",
        "The tenant shall pay rent of $2,500 on the first day of each month.",
        "The landlord is responsible for structural repairs to the building.",
        "Either party may terminate the lease with ninety days written notice.",
    });
    struct Case {
        std::string question;
        std::string expected;
    };
    // The summary form stops at three bullets although four passages have a sentence, and the
    // explaining form stops at two. Other questions give running text in order of score. With no
    // shared word only one sentence appears, because the first passage has just one.
    const std::vector<Case> cases = {
        {"Please summarize the agreement",
         "Here is a summary based on the documents:\n\n"
         "\u2022 The lease term begins on January 1, 2024 and ends on December 31, 2026 [1].\n\n"
         "\u2022 The tenant shall pay rent of $2,500 on the first day of each month [3].\n\n"
         "\u2022 The landlord is responsible for structural repairs to the building [4]."},
        // Both kinds of marker: the summary form wins.
        {"Summarize and explain clause 4",
         "Here is a summary based on the documents:\n\n"
         "\u2022 The lease term begins on January 1, 2024 and ends on December 31, 2026 [1].\n\n"
         "\u2022 The tenant shall pay rent of $2,500 on the first day of each month [3].\n\n"
         "\u2022 The landlord is responsible for structural repairs to the building [4]."},
        {"  How  ",
         "Key details from the referenced document:\n\n"
         "\u2022 The lease term begins on January 1, 2024 and ends on December 31, 2026 [1].\n\n"
         "\u2022 The tenant shall pay rent of $2,500 on the first day of each month [3]."},
        // All terms are stop words.
        {"What?",
         "Key details from the referenced document:\n\n"
         "\u2022 The lease term begins on January 1, 2024 and ends on December 31, 2026 [1].\n\n"
         "\u2022 The tenant shall pay rent of $2,500 on the first day of each month [3]."},
        // "lease" scores in passages 1 and 5 equally ("terminate" only in 5): 5 first.
        {"Who can terminate the lease?",
         "Either party may terminate the lease with ninety days written notice [5]. "
         "The lease term begins on January 1, 2024 and ends on December 31, 2026 [1]."},
        // Equal scores keep passage order.
        {"Which lease clause?",
         "The lease term begins on January 1, 2024 and ends on December 31, 2026 [1]. "
         "Either party may terminate the lease with ninety days written notice [5]."},
        // No shared word: the first passage's sentences, cited [1].
        {"Is there a parking space?",
         "The lease term begins on January 1, 2024 and ends on December 31, 2026 [1]."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(composeAnswer(ask(c.question), five), c.expected) << c.question;
    }
}

TEST(ExtractiveAnswer, FixedAnswersWhenThereIsNothingToQuote) {
    EXPECT_EQ(
        composeAnswer(ask("When does the lease end?"), {}),
        "The reference documents do not contain information to answer 'When does the lease end?'.");
    // Without any message the question counts as empty, and the quotes in the answer stay with
    // nothing between them.
    EXPECT_EQ(composeAnswer({}, {}),
              "The reference documents do not contain information to answer ''.");
    // Here a passage exists but yields no sentence. The reply then depends on the form of the
    // question: summary, explanation, or the same text as with no passages at all.
    const auto empty = passages({"1. Scope"});
    EXPECT_EQ(composeAnswer(ask("Give me an overview"), empty),
              "The document does not contain enough text to summarize.");
    EXPECT_EQ(composeAnswer(ask("Explain this"), empty),
              "The document does not contain enough context to explain 'Explain this'.");
    EXPECT_EQ(
        composeAnswer(ask("Where is the parking?"), empty),
        "The reference documents do not contain information to answer 'Where is the parking?'.");
}

TEST(ExtractiveAnswer, StreamsWordByWordAndHonoursLimits) {
    auto none = stream(ask("When does the lease end?"), {});
    EXPECT_EQ(
        none.text(),
        "The reference documents do not contain information to answer 'When does the lease end?'.");
    // The space belongs to the front of the following piece, so the first piece has none and the
    // joined text has no space at its end.
    EXPECT_EQ(none.pieces.front(), "The");
    EXPECT_EQ(none.pieces[1], " reference");
    EXPECT_TRUE(none.finishedWithStop);

    const auto chunks = passages({"The lease term begins on January 1, 2024 and ends later on.",
                                  "Either party may terminate the lease with ninety days notice."});
    // The limit counts pieces: "Here", " is", " a", " summary" and " based" make five. Reaching it
    // is still reported as stop, not as length.
    InferenceParameters five;
    five.maxTokens = 5;
    auto limited = stream(ask("Summarize it"), chunks, five);
    EXPECT_EQ(limited.text(), "Here is a summary based");
    EXPECT_TRUE(limited.finishedWithStop);

    // The empty sequence must be passed over, because it would match anywhere and leave no text.
    // "[2]" ends the answer before the piece that contains it, so the space in front of the
    // citation is not sent either.
    InferenceParameters stopAtTwo;
    stopAtTwo.stopSequences = {"", "[2]"};
    auto stopped = stream(ask("Who may terminate the lease?"), chunks, stopAtTwo);
    EXPECT_EQ(stopped.text(), "Either party may terminate the lease with ninety days notice");
    EXPECT_TRUE(stopped.finishedWithStop);

    // Two spaces in a row give an empty piece, sent as a lone space.
    auto doubled = stream(ask("What  is it?"), passages({"1. Scope"}));
    // The double space comes from the question, which the fixed answer quotes because the passage
    // yields no sentence.
    EXPECT_NE(std::find(doubled.pieces.begin(), doubled.pieces.end(), " "), doubled.pieces.end());
}

TEST(ExtractiveAnswer, CancellationStopsBeforeTheNextPiece) {
    std::string answer;
    // One long passage without a final mark. Quoted word by word in full, it would leave at least
    // 399 pieces after the first.
    for (int i = 0; i < 400; ++i)
        answer += "word" + std::to_string(i) + " ";
    // Kept outside the lambda, which refers to it for as long as the stream runs.
    auto messages = ask("anything");
    AsyncStream<InferenceStreamChunk> s([&](AsyncStream<InferenceStreamChunk>::Continuation& c) {
        streamExtractiveFallback(messages, passages({answer}), {}, c);
    });
    // Taking one piece first makes sure that the cancellation meets a stream already under way.
    ASSERT_TRUE(s.next().has_value());
    s.cancel();
    std::size_t rest = 0;
    bool sawFinished = false;
    // Some pieces may still arrive after the cancellation, so they are counted and only bounded
    // below. The stream must then end by throwing.
    try {
        while (auto chunk = s.next()) {
            ++rest;
            sawFinished = sawFinished || chunk->asFinished() != nullptr;
        }
        // Reached only when next() reports an ordinary end instead of throwing.
        ADD_FAILURE() << "a cancelled stream ends with the cancellation error";
    } catch (const CancellationError&) {
    }
    EXPECT_FALSE(sawFinished);
    EXPECT_LT(rest, 399u);
}

} // namespace
} // namespace kestrova::extractive
