// The application's real QML over a test's AppState: one engine with the application's
// network rules and the AppState singleton, the chat windows of the shell, and lookups of
// items by objectName through the visual tree (delegates included).
#pragma once

#include "KestrovaApp/shell/AppModules.h"
#include "KestrovaApp/shell/ChatWindowScene.h"
#include "KestrovaApp/shell/QrcOnlyNetworkAccess.h"
#include "KestrovaApp/state/AppState.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <memory>

namespace vantorel::test {

class QmlHarness {
public:
    explicit QmlHarness(AppState& state) {
        // The application's style; Qt takes it only before the first Controls import.
        static const bool styled = [] {
            QQuickStyle::setStyle(QStringLiteral("Fusion"));
            return true;
        }();
        Q_UNUSED(styled);
        m_engine = std::make_unique<QQmlEngine>();
        QrcOnlyNetworkAccess::install(*m_engine);
        registerAppModules();
        registerAppStateSingleton(&state);
        m_scene = std::make_unique<ChatWindowScene>(state, *m_engine);
    }
    ~QmlHarness() {
        m_scene.reset();
        m_engine.reset();
    }

    QQmlEngine& engine() { return *m_engine; }
    ChatWindowScene& scene() { return *m_scene; }

    // Every item under `root` (itself included) whose objectName is `name`, in tree order.
    static QList<QQuickItem*> items(QQuickItem* root, const QString& name) {
        QList<QQuickItem*> found;
        if (!root) {
            return found;
        }
        if (root->objectName() == name) {
            found.append(root);
        }
        for (QQuickItem* child : root->childItems()) {
            found.append(items(child, name));
        }
        return found;
    }
    static QQuickItem* item(QQuickItem* root, const QString& name) {
        const auto all = items(root, name);
        return all.isEmpty() ? nullptr : all.front();
    }
    static QQuickItem* item(QQuickWindow* window, const QString& name) {
        return item(window->contentItem(), name);
    }
    // An item that is shown: itself and every ancestor visible.
    static bool isShown(QQuickItem* item) { return item && item->isVisible(); }
    // The first shown item of that name (rows keep the parts of their other kind, hidden).
    static QQuickItem* shownItem(QQuickWindow* window, const QString& name) {
        for (QQuickItem* found : items(window->contentItem(), name)) {
            if (found->isVisible()) {
                return found;
            }
        }
        return nullptr;
    }

    // The `text` of every shown item of that name, in tree order.
    static QStringList shownTexts(QQuickWindow* window, const QString& name) {
        return textsOf(shownItems(window, name));
    }
    // The same, top to bottom in the window: a ListView's delegates are not in row order among
    // its children (it makes them as rows come into sight), so tree order can differ.
    static QStringList shownTextsTopDown(QQuickWindow* window, const QString& name) {
        QList<QQuickItem*> shown = shownItems(window, name);
        std::stable_sort(shown.begin(), shown.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        return textsOf(shown);
    }

    // A component of the modules made over a parent item (for views tested alone).
    QObject* create(const QString& qmlFile, const QVariantMap& properties, QQuickItem* parent) {
        QQmlComponent component(m_engine.get(), moduleFileUrl(qmlFile));
        QObject* made = component.createWithInitialProperties(properties);
        if (!made) {
            qWarning("%s", qPrintable(component.errorString()));
            return nullptr;
        }
        if (auto* madeItem = qobject_cast<QQuickItem*>(made)) {
            madeItem->setParentItem(parent);
            madeItem->setParent(parent);
        }
        return made;
    }

private:
    // Where a QML file of ours lies: in the module of its role folder, qrc:/Vantorel/<Module>/.
    static QUrl moduleFileUrl(const QString& qmlFile) {
        for (const char* module :
             {"Controls", "State", "Viewer", "Setup", "Onboarding", "MainWindow", "Shell"}) {
            const QString file =
                QStringLiteral(":/Vantorel/%1/%2").arg(QLatin1String(module), qmlFile);
            if (QFile::exists(file)) {
                return QUrl(QStringLiteral("qrc") + file);
            }
        }
        qWarning("%s is in none of the application's QML modules", qPrintable(qmlFile));
        return {};
    }
    static QList<QQuickItem*> shownItems(QQuickWindow* window, const QString& name) {
        QList<QQuickItem*> shown;
        for (QQuickItem* found : items(window->contentItem(), name)) {
            if (found->isVisible()) {
                shown.append(found);
            }
        }
        return shown;
    }
    static QStringList textsOf(const QList<QQuickItem*>& found) {
        QStringList texts;
        for (QQuickItem* item : found) {
            texts.append(item->property("text").toString());
        }
        return texts;
    }

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<ChatWindowScene> m_scene;
};

// Screenshots for a person to look at; never part of the repository.
inline void saveScreenshot(QQuickWindow* window, const QString& name) {
    const QString path = QDir::temp().filePath(QStringLiteral("vantorel-") + name + ".png");
    QVERIFY(window->grabWindow().save(path));
    qInfo("screenshot: %s", qPrintable(path));
}

// A press and release at the centre of the item, as the user clicks it.
inline void clickAtCentre(QQuickWindow* window, QQuickItem* item) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

inline QStringList shownTexts(QQuickWindow* window, const char* name) {
    return QmlHarness::shownTexts(window, QString::fromLatin1(name));
}

} // namespace vantorel::test
