#pragma once
// The user defaults: a typed key-value store kept as one JSON file in the user's config folder.
// The program reads and writes it through its settings, each declared once in UserSettings.h.
// A value keeps its type across a restart: a Bool stays a Bool, a date stays a date. A value that
// cannot be read as the asked type (wrong type, a fraction where an integer is asked, beyond 64
// bits) reads as absent, so garbage on disk never reaches the program as a value.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class Defaults : public QObject {
    Q_OBJECT
public:
    // Loads the store kept at filePath; a missing file is an empty store. A damaged file is kept
    // aside under a new name, never overwritten, and the store starts empty.
    explicit Defaults(QString filePath, QObject* parent = nullptr);

    // The program-wide store. Unless one was installed, it lives in
    // $XDG_CONFIG_HOME/kelvara/defaults.json.
    static Defaults& standard();
    // Installs the program-wide store (tests point it at a temporary folder); not owned.
    // nullptr goes back to the default one.
    static void setStandard(Defaults* store);
    static QString standardFilePath();

    QString filePath() const { return path; }

    bool contains(const QString& key) const;
    // The stored value as it is: bool, qint64, double, QString, QDateTime, QByteArray,
    // QVariantList or QVariantMap; invalid when absent.
    QVariant value(const QString& key) const;

    std::optional<bool> boolean(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<double> real(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    std::optional<QDateTime> date(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    // An array of texts; an array holding anything else reads as absent.
    std::optional<QStringList> stringList(const QString& key) const;
    std::optional<QVariantList> array(const QString& key) const;
    std::optional<QVariantMap> dictionary(const QString& key) const;

    // Stores a value of one of the types above (int and QStringList are taken too) and writes the
    // file. Returns false, storing nothing, for a value of any other type or a non-finite number.
    bool set(const QString& key, const QVariant& value);
    void remove(const QString& key);

Q_SIGNALS:
    // Emitted after every set or remove of the key, also when the value did not change.
    void changed(const QString& key);

private:
    void load();
    void save();

    QString path;
    mutable QMutex lock;
    QVariantMap values;
};
