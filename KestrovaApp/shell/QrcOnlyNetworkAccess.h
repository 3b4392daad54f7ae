// The QML engine's network access: every request that is not for the application's own
// resources (qrc:) fails at once. Model answers and document text may carry image or link
// markup, and nothing shown in a window may fetch from the network behind the user's back.
// Thread rules: the QML engine calls create() on its loader threads; the factory holds no state.
#pragma once

#include <QQmlNetworkAccessManagerFactory>

class QQmlEngine;

namespace vantorel {

class QrcOnlyNetworkAccess final : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override;

    // Installs one factory on the engine, owned by it; every engine the application or a test
    // makes goes through here.
    static void install(QQmlEngine& engine);
};

} // namespace vantorel
