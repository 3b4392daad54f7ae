// Drives a QML engine's asynchronous object creation (asynchronous Loaders, and the delegates
// created inside them) in short slices, one per event-loop turn, so that making a large window
// never holds the main thread for long: input, timers and replies from the pool run between
// the slices. Without a controller an engine creates everything at once.
// Thread rules: main thread only.
#pragma once

#include <QObject>
#include <QQmlIncubationController>
#include <QTimer>

class QQmlEngine;

namespace vantorel {

class SlicedIncubation final : public QObject, public QQmlIncubationController {
    Q_OBJECT
public:
    // A slice long enough to make a few dozen items, short enough to keep every event-loop
    // turn well under a tenth of a second.
    static constexpr int kSliceMilliseconds = 12;

    // Installs a controller owned by the engine, unless the engine already has one.
    static void install(QQmlEngine& engine);

protected:
    void incubatingObjectCountChanged(int count) override;

private:
    explicit SlicedIncubation(QObject* parent);
    void runSlice();

    QTimer m_nextSlice;
};

} // namespace vantorel
