// A key is masked wherever a text spells it, however the text escapes it, and nothing else of
// the text changes.
#include <gtest/gtest.h>

#include "KestrovaEngine/inference/EchoedKeyMask.h"

using namespace kestrova;

TEST(EchoedKeyMask, MasksTheKeyInEveryEscapingAndLeavesTheRest) {
    struct Case {
        const char* reading;
        std::string key;
        std::string text;
        std::string masked;
    };
    const Case cases[] = {
        {"as written, twice", "sk-a+b", "sk-a+b and sk-a+b", "# and #"},
        {"a character beyond the basic plane as a surrogate pair", "k\xC3\xBC\xF0\x9F\x98\x80z",
         R"(x "k\u00fc\ud83d\ude00z" y)", R"(x "#" y)"},
        {"a JSON text quoted inside another", "sk-a+b", R"({"m":"{\"k\":\"sk-a\\u002Bb\"}"})",
         R"({"m":"{\"k\":\"#\"}"})"},
        {"percent-encoded inside JSON", "sk-a+b", R"({"u":"?k=sk-a%2Bb"})", R"({"u":"?k=#"})"},
        {"broken escapes stand for themselves", "sk-a+b", R"(\ud83d \u12 \q 100% end\)",
         R"(\ud83d \u12 \q 100% end\)"},
        {"a text that only starts like the key", "sk-a+b", R"(sk-a\u002B)", R"(sk-a\u002B)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(maskEchoedKey(c.text, c.key, "#"), c.masked) << c.reading;
    }
    EXPECT_EQ(maskEchoedKey("text", "", "#"), "text");
}
