#pragma once
// The application's information entries: identifier, version, build number and the addresses and
// key of the product's services. They come from the information file generated at build time,
// which lies in share/kelvara/ beside the executable's bin/ folder, in the build tree and when
// installed alike. Test programs read none and see empty entries.

#include <QJsonObject>
#include <QString>

#include <optional>

class AppInfo {
public:
    AppInfo() = default;
    explicit AppInfo(QJsonObject entries);

    // Reads the information file; no file or a damaged one gives empty entries.
    static AppInfo fromFile(const QString& path);
    // The information file beside an executable in dir: dir/../share/kelvara/Info.json.
    static QString filePathFor(const QString& executableDir);

    // The identifier the build gives the program, which its information file holds: its desktop
    // entries, its name on the session bus and its windows' desktop file name.
    static QString programIdentifier();

    // The program-wide entries; empty until install() is called.
    static const AppInfo& current();
    static void install(const AppInfo& info);

    // An entry when it is a text, else none.
    std::optional<QString> text(const QString& key) const;

    std::optional<QString> bundleIdentifier() const { return text(QStringLiteral("CFBundleIdentifier")); }
    std::optional<QString> version() const { return text(QStringLiteral("CFBundleShortVersionString")); }
    std::optional<QString> build() const { return text(QStringLiteral("CFBundleVersion")); }
    // Empty when not configured: the services that need them stay off.
    QString feedUrl() const { return text(QStringLiteral("KelvaraFeedURL")).value_or(QString()); }
    QString publicKey() const { return text(QStringLiteral("KelvaraPublicEDKey")).value_or(QString()); }
    QString updateServer() const { return text(QStringLiteral("KelvaraUpdateServer")).value_or(QString()); }
    QString mirrorHost() const { return text(QStringLiteral("KelvaraMirrorHost")).value_or(QString()); }
    QString feedbackAddress() const {
        return text(QStringLiteral("KelvaraFeedbackAddress")).value_or(QString());
    }

    const QJsonObject& entries() const { return values; }

private:
    QJsonObject values;
};
