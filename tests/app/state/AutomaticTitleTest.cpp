// A chat's automatic title: 36 user-perceived characters at most, never a character cut in half.
#include "KestrovaApp/state/AutomaticTitle.h"
#include "tests/app/support/AppTestMain.h"

#include <QTest>

// Runs questions through vantorel::automaticTitle and compares each result with an exact title. Qt
// Test calls title once for each row of title_data, and the text goes to UTF-8 and back on the
// way. Most rows put a character made of several code units or code points at the limit.
class AutomaticTitleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void title_data() {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("title");
        const QString a35(35, u'a');
        const QString a36(36, u'a');
        QTest::newRow("short, one line, trimmed") << "  What kind of\nagreement? \n"
                                                  << "What kind of agreement?";
        QTest::newRow("36 characters stay whole") << a36 << a36;
        // The dots come on top of the 36 characters, so a cut title is 39 long.
        QTest::newRow("37 are cut to 36") << a36 + "b" << a36 + "...";
        // U+1F600 is two UTF-16 code units: cut after 36 of those, it was split into "?".
        QTest::newRow("emoji at the cut") << a35 + "\U0001F600b" << a35 + "\U0001F600...";
        // Three emoji joined by two U+200D are eight UTF-16 units but one character, the 36th, so
        // only the b gives way to the dots.
        QTest::newRow("emoji sequence at the cut")
            << a35 + "\U0001F468\u200D\U0001F469\u200D\U0001F467b"
            << a35 + "\U0001F468\u200D\U0001F469\u200D\U0001F467...";
        QTest::newRow("flag at the cut")
            << a35 + "\U0001F1E9\U0001F1EAb" << a35 + "\U0001F1E9\U0001F1EA...";
        QTest::newRow("combining accent at the cut") << a35 + "e\u0301b" << a35 + "e\u0301...";
        // These are 72 code points: a limit counted in code points would keep only 18 letters.
        QTest::newRow("36 characters with combining accents stay whole")
            << QString("e\u0301").repeated(36) << QString("e\u0301").repeated(36);
        QTest::newRow("CJK at the cut")
            << QString("契").repeated(40) << QString("契").repeated(36) + "...";
        QTest::newRow("astral CJK at the cut")
            << QString("\U00020000").repeated(37) << QString("\U00020000").repeated(36) + "...";
        QTest::newRow("only white space: no title") << " \n\t "
                                                    << "";
    }
    void title() {
        QFETCH(QString, question);
        QFETCH(QString, title);
        QCOMPARE(QString::fromStdString(vantorel::automaticTitle(question.toStdString())), title);
    }
};

VANTOREL_APP_TEST(AutomaticTitleTest)
#include "AutomaticTitleTest.moc"
