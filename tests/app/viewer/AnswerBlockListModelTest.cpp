// An answer's blocks as its view binds them: rows that stay put while the answer streams,
// citation links made only for the answer's citations, and what a click on a link does.
#include "KestrovaApp/viewer/AnswerBlockListModel.h"
#include "KestrovaApp/shell/AppModules.h"
#include "tests/app/support/AppTestMain.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using vantorel::AnswerBlockListModel;
using vantorel::CitationRecord;

namespace {

CitationRecord citation(qlonglong sourceIndex, const QString& documentId) {
    CitationRecord record;
    record.sourceIndex = sourceIndex;
    record.documentId = documentId;
    record.snippet = QStringLiteral("text");
    return record;
}

// `call` counts emissions from 0; the citation is the signal's first argument, unpacked from its
// QVariant.
QString activatedDocument(const QSignalSpy& activated, qsizetype call) {
    return activated.at(call).at(0).value<CitationRecord>().documentId;
}

QVariant role(const AnswerBlockListModel& model, int row, int role) {
    return model.data(model.index(row), role);
}

} // namespace

// Receives the links QDesktopServices would hand to the browser.
class OpenedLinks : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices finds this by the name "open" given to setUrlHandler, so it must stay a
    // slot that takes one QUrl.
    void open(const QUrl& url) { urls.append(url); }
};

// Each test has a model of its own, so nothing carries over between them except what is
// process-wide: the URL handlers and the clipboard.
class AnswerBlockListModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sets a text and then a longer one that begins with it, as a streamed answer grows, and
    // counts the model's signals. A reset would make a view drop and rebuild its delegates, so the
    // row signals have to be enough. The tester checks along the way that those signals agree with
    // the row count.
    void streamingChangesOnlyTheRowsThatGrow() {
        AnswerBlockListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);

        model.setContent("Intro\n```python\nprint(1)");
        // The fence is not closed yet, but the text after it already counts as a code block.
        QCOMPARE(model.count(), 2);
        QCOMPARE(role(model, 1, AnswerBlockListModel::kindRole).toInt(),
                 int(AnswerBlockListModel::Kind::Code));
        QCOMPARE(role(model, 1, AnswerBlockListModel::languageRole).toString(), QString("python"));
        // Both rows arrive in a single insertion.
        QCOMPARE(inserts.count(), 1);

        model.setContent("Intro\n```python\nprint(1)\nprint(2)\n```\nAfter **it**.");
        QCOMPARE(model.count(), 3);
        QCOMPARE(changes.count(), 1); // the code block only; the intro is untouched
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 1);
        // The closing fence and the line break before it are not part of the code.
        QCOMPARE(role(model, 1, AnswerBlockListModel::codeRole).toString(), QString("print(1)\nprint(2)"));
        QCOMPARE(role(model, 2, AnswerBlockListModel::kindRole).toInt(),
                 int(AnswerBlockListModel::Kind::Prose));
        QVERIFY(role(model, 2, AnswerBlockListModel::htmlRole).toString().contains("<b>it</b>"));

        model.setContent("Shorter");
        QCOMPARE(model.count(), 1);
        model.setContent("");
        QCOMPARE(model.count(), 0);
        // Covers the shrinking too: three rows to one, then one to none, without a reset.
        QCOMPARE(resets.count(), 0);
    }

    void linksOnlyForTheAnswersCitations() {
        AnswerBlockListModel model;
        model.setContent("See [1] and [2].");
        QVERIFY(!role(model, 0, AnswerBlockListModel::htmlRole).toString().contains("<a "));
        // The content is already set, so the citations must change the HTML of a row that exists.
        // Only number 1 has a citation, so [2] stays plain text.
        model.setCitations({citation(1, "doc-a")});
        const QString html = role(model, 0, AnswerBlockListModel::htmlRole).toString();
        QVERIFY(html.contains("<a href=\"kestrova://cite/1\">[1]</a>"));
        QVERIFY(!html.contains("kestrova://cite/2"));
    }

    void citationLinkSelectsTheFirstCitationOfItsNumber() {
        AnswerBlockListModel model;
        // Two citations share number 1 and list order decides between them. The one numbered 2
        // stands at the front, so a lookup by list position instead of sourceIndex would pick the
        // wrong document.
        model.setCitations({citation(2, "doc-b"), citation(1, "doc-first"), citation(1, "doc-second")});
        QSignalSpy activated(&model, &AnswerBlockListModel::citationActivated);
        QVERIFY(model.activateLink("kestrova://cite/1"));
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activatedDocument(activated, 0), QString("doc-first"));
        // The sign is accepted as part of the number: "+2" means 2 and finds doc-b.
        QVERIFY(model.activateLink("kestrova://cite/+2"));
        QCOMPARE(activatedDocument(activated, 1), QString("doc-b"));
        // A number no citation carries is handled and does nothing.
        QVERIFY(model.activateLink("kestrova://cite/9"));
        // False means the link was not handled at all, unlike number 9 above, which is handled
        // without effect. The count below stays at two because neither of them emits.
        QVERIFY(!model.activateLink("KESTROVA://cite/1"));
        QCOMPARE(activated.count(), 2);
    }

    void onlyWebLinksOpen() {
        OpenedLinks opened;
        // The handler also takes the schemes that must not open, so a link let through by mistake
        // would show up in `opened` and not start a desktop program.
        for (const char* scheme : {"https", "http", "mailto", "file"}) {
            QDesktopServices::setUrlHandler(scheme, &opened, "open");
        }
        AnswerBlockListModel model;
        QVERIFY(model.activateLink("https://example.com/a?b=1"));
        QVERIFY(!model.activateLink("mailto:someone@example.com"));
        QVERIFY(!model.activateLink("file:///etc/passwd"));
        QCOMPARE(opened.urls, QList<QUrl>{QUrl("https://example.com/a?b=1")});
        // Handlers are registered for the whole process and point at the local `opened`, so they
        // must not outlast it.
        for (const char* scheme : {"https", "http", "mailto", "file"}) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
    }

    // A view declares the model in QML and routes its Text's links through it.
    void declaredInQml() {
        // The QML below imports Vantorel.Viewer, which has to be registered before the component
        // is compiled.
        vantorel::registerAppModules();
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Vantorel.Viewer
            Repeater {
                id: view
                property alias blocks: answer
                property var citations: []
                model: AnswerBlockListModel {
                    id: answer
                    content: "See [1].\n```sh\nls\n```"
                    citations: view.citations
                }
                delegate: Item { property int kind: model.kind; property string html: model.html }
            }
        )", QUrl());
        // The citations as a message row hands them on.
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{"citations", QVariant::fromValue(QList<CitationRecord>{citation(1, "doc-a")})}}));
        // Creation returns null on a QML error, and errorString() then says which.
        QVERIFY2(root, qPrintable(component.errorString()));
        // This is the Repeater's own count: one prose block and one sh block.
        QCOMPARE(root->property("count").toInt(), 2);
        auto* model = root->property("blocks").value<AnswerBlockListModel*>();
        QVERIFY(model);
        QSignalSpy activated(model, &AnswerBlockListModel::citationActivated);
        // Calls by name through the meta-object, as QML does, so it fails if activateLink is no
        // longer invokable. The result tells only that the call was made; the signal count below
        // tells what it did.
        QVERIFY(QMetaObject::invokeMethod(model, "activateLink", Q_ARG(QString, "kestrova://cite/1")));
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activatedDocument(activated, 0), QString("doc-a"));
    }

    void copyPutsTheCodeOnTheClipboard() {
        AnswerBlockListModel model;
        model.setContent("Run:\n```\nmake -j4\nctest\n```\n");
        QCOMPARE(model.count(), 2);
        // A fence without a language gives an empty string.
        QCOMPARE(role(model, 1, AnswerBlockListModel::languageRole).toString(), QString());
        model.copyCode(1);
        // The line break between the two commands is kept, the one before the closing fence is
        // not.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("make -j4\nctest"));
    }
};

VANTOREL_APP_TEST(AnswerBlockListModelTest)
#include "AnswerBlockListModelTest.moc"
