// The setup wizard's logic, one per presented sheet: the model and precision chosen (starting
// at the model recommended for this machine's memory and 4-bit), the rows of the offered
// models, the page, banner, buttons and height for the current setup state, the texts of the
// progress and success pages, and what the buttons and the Return and Escape keys do. It holds
// no setup logic: runs are begun and cancelled through AppState.
// Not final: QML derives its element type from it.
// Thread rules: main thread only.
#pragma once

#include "KestrovaApp/setup/SetupWizardLayout.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/ModelOptionRows.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vantorel {

class SetupWizardController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The application state the sheet works on; setting it selects the recommended model.
    Q_PROPERTY(vantorel::AppState* appState READ appState WRITE setAppState NOTIFY appStateChanged)
    Q_PROPERTY(QString selectedModelId READ selectedModelId NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedQuantization READ selectedQuantization WRITE setSelectedQuantization
                   NOTIFY selectionChanged)
    // One map per offered model, in offer order (see ModelOptionRows.h); no model counts as
    // installed here.
    Q_PROPERTY(QList<vantorel::ModelOptionRecord> modelRows READ modelRows NOTIFY selectionChanged)
    // One map per precision: id, displayName.
    Q_PROPERTY(QList<vantorel::QuantizationOptionRecord> quantizations READ quantizations CONSTANT)
    Q_PROPERTY(QString quantizationSummary READ quantizationSummary NOTIFY selectionChanged)
    Q_PROPERTY(QString memoryBadgeText READ memoryBadgeText NOTIFY appStateChanged)
    Q_PROPERTY(Page page READ page NOTIFY layoutChanged)
    Q_PROPERTY(Banner banner READ banner NOTIFY layoutChanged)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY layoutChanged)
    Q_PROPERTY(bool isBlocked READ isBlocked NOTIFY layoutChanged)
    Q_PROPERTY(int sheetHeight READ sheetHeight NOTIFY layoutChanged)
    Q_PROPERTY(bool showsCancel READ showsCancel NOTIFY layoutChanged)
    Q_PROPERTY(bool showsInstall READ showsInstall NOTIFY layoutChanged)
    Q_PROPERTY(bool showsStartChatting READ showsStartChatting NOTIFY layoutChanged)
    Q_PROPERTY(QString progressTitle READ progressTitle NOTIFY selectionChanged)
    Q_PROPERTY(QString progressStatus READ progressStatus NOTIFY layoutChanged)
    Q_PROPERTY(bool hasProgressFraction READ hasProgressFraction NOTIFY layoutChanged)
    Q_PROPERTY(double progressFraction READ progressFraction NOTIFY layoutChanged)
    Q_PROPERTY(QString progressBytesText READ progressBytesText NOTIFY layoutChanged)
    Q_PROPERTY(QString progressPercentText READ progressPercentText NOTIFY layoutChanged)
    Q_PROPERTY(QString successTitle READ successTitle NOTIFY selectionChanged)

public:
    explicit SetupWizardController(QObject* parent = nullptr);

    AppState* appState() const { return m_appState; }
    void setAppState(AppState* state);
    QString selectedModelId() const { return m_selectedModelId; }
    QString selectedQuantization() const { return m_selectedQuantization; }
    void setSelectedQuantization(const QString& raw);
    QList<ModelOptionRecord> modelRows() const;
    QList<QuantizationOptionRecord> quantizations() const;
    QString quantizationSummary() const;
    QString memoryBadgeText() const;
    // The page the sheet shows.
    enum class Page { ModelSelection, Progress, Success };
    Q_ENUM(Page)
    Page page() const;
    // The banner above the page: none, the last run's failure or its status line.
    enum class Banner { None, Error, Status };
    Q_ENUM(Banner)
    Banner banner() const;
    QString bannerText() const;
    bool isBlocked() const { return layout().isBlocked; }
    int sheetHeight() const { return layout().height; }
    bool showsCancel() const { return layout().showsCancel; }
    bool showsInstall() const { return layout().showsInstall; }
    bool showsStartChatting() const { return layout().showsStartChatting; }
    QString progressTitle() const;
    QString progressStatus() const;
    bool hasProgressFraction() const;
    double progressFraction() const;
    QString progressBytesText() const;
    QString progressPercentText() const;
    QString successTitle() const;
    SetupWizardLayout layout() const;

    // A row pressed: any offered model can be chosen, whatever its memory needs.
    Q_INVOKABLE void selectModel(const QString& modelId);
    // "Install & Start Model".
    Q_INVOKABLE void install();
    // "Temporarily Allow Setup Downloads": the one-time allowance, then a run.
    Q_INVOKABLE void allowDownloadsAndInstall();
    // "Cancel": ends a running setup and keeps the wizard open; otherwise closes the wizard.
    Q_INVOKABLE void cancel();
    // "Start Chatting": closes the wizard.
    Q_INVOKABLE void startChatting();
    // The sheet's keys: Return presses the default button of the page (none during a run),
    // Escape presses "Cancel".
    Q_INVOKABLE void pressReturn();
    Q_INVOKABLE void pressEscape();

signals:
    void appStateChanged();
    void selectionChanged();
    void layoutChanged();
    // The setup error became a (new) text: the page scrolls its banner into view.
    void errorBannerRevealRequested();

private:
    void onSetupStateChanged();
    void close();

    QPointer<AppState> m_appState;
    QString m_selectedModelId;
    QString m_selectedQuantization = QStringLiteral("q4_K_M");
    QString m_lastSetupError;
};

} // namespace vantorel
