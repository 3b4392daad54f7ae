/*
 * Builds the declaration level by level: each new entity refers ten times to the previous one, so
 * the text grows linearly while its expansion grows tenfold per level.
 */
#include "tests/support/XmlBombs.h"

namespace kestrova::test {

std::string billionLaughsDoctype(const std::string& root) {
    std::string dtd = "<!DOCTYPE " + root + " [<!ENTITY lol \"lollollollollollollollollollol\">";
    std::string previous = "lol";
    for (int i = 1; i <= 9; ++i) {
        std::string name = "lol" + std::to_string(i);
        dtd += "<!ENTITY " + name + " \"";
        for (int k = 0; k < 10; ++k) {
            dtd += "&" + previous + ";";
        }
        dtd += "\">";
        previous = name;
    }
    return dtd + "]>";
}

} // namespace kestrova::test
