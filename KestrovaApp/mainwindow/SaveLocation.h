// Where a save panel writes: the folder it opens in, and the one file a typed name means in the
// folder it shows. The chat export and the diagnostics report share it, so both save exactly the
// name typed, start in ~/Documents (the home folder when there is none, never the working
// folder), and ask before an existing file is replaced.
// Thread rules: stateless; the file checks read the disk, so call it for one typed name at a
// time (the panel does, on Save).
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace vantorel {

// What a typed name means. An empty path: nothing that can be saved (an empty name, or a
// folder path that does not exist).
struct SaveTarget {
    Q_GADGET
    QML_VALUE_TYPE(saveTarget)
    Q_PROPERTY(bool valid READ isValid)
    Q_PROPERTY(QString path MEMBER path)
    Q_PROPERTY(QUrl url READ url)
    Q_PROPERTY(bool isFolder MEMBER isFolder)
    Q_PROPERTY(bool exists MEMBER exists)
public:
    QString path;
    bool isFolder = false; // the name leads to a folder: the panel goes there instead
    bool exists = false;   // a file (or a link, even a broken one) is in the way

    bool isValid() const { return !path.isEmpty(); }
    QUrl url() const { return QUrl::fromLocalFile(path); }
    bool operator==(const SaveTarget&) const = default;
};

class SaveLocation final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // `documents` when it is a folder, else `home`.
    static QString startFolder(const QString& documents, const QString& home);
    // The typed name, an absolute path, "~/..." or a path relative to the folder shown.
    static SaveTarget resolve(const QString& typed, const QString& shownFolder,
                              const QString& home);

    // The user's documents folder when it exists, else the home folder, joined with `name`.
    Q_INVOKABLE static QUrl inStartFolder(const QString& name);
    // resolve() for the panel, from the folder it shows and the user's home.
    Q_INVOKABLE static vantorel::SaveTarget target(const QString& typed, const QUrl& shownFolder);
    // "\"<name>\" already exists. Do you want to replace it?"
    Q_INVOKABLE static QString replaceQuestion(const QUrl& file);

    Q_INVOKABLE static QString localPath(const QUrl& url) { return url.toLocalFile(); }
    Q_INVOKABLE static QString fileName(const QUrl& file);
    Q_INVOKABLE static QUrl folderOf(const QUrl& file);
};

} // namespace vantorel
