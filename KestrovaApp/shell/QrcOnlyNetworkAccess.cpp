#include "KestrovaApp/shell/QrcOnlyNetworkAccess.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QQmlEngine>
#include <memory>

namespace vantorel {

namespace {

class QrcOnlyManager final : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override {
        if (request.url().scheme() == QLatin1String("qrc")) {
            return QNetworkAccessManager::createRequest(op, request, outgoingData);
        }
        // A scheme no handler knows: the manager answers with a failed reply, no socket opened.
        QNetworkRequest refused(request);
        refused.setUrl(QUrl(QStringLiteral("refused-by-vantorel:")));
        return QNetworkAccessManager::createRequest(op, refused, nullptr);
    }
};

// The engine takes no ownership of its factory; one per engine, alive as long as it.
class FactoryHolder final : public QObject {
public:
    QrcOnlyNetworkAccess factory;
};

} // namespace

QNetworkAccessManager* QrcOnlyNetworkAccess::create(QObject* parent) {
    return new QrcOnlyManager(parent);
}

void QrcOnlyNetworkAccess::install(QQmlEngine& engine) {
    auto* holder = new FactoryHolder;
    holder->setParent(&engine);
    engine.setNetworkAccessManagerFactory(&holder->factory);
}

} // namespace vantorel
