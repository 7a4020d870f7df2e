/*
 * Reads version and build from AppInfo and the system's details from QSysInfo at each call,
 * keeping nothing.
 */
#include "VersionText.h"

#include "platform/AppInfo.h"

#include <QSysInfo>

namespace VersionText {

namespace {

// A missing entry and an empty one both become the dash.
QString entryOrDash(const std::optional<QString>& entry) {
    return entry && !entry->isEmpty() ? *entry : QStringLiteral("–");
}

} // namespace

QString version() {
    return entryOrDash(AppInfo::current().version());
}

QString build() {
    return entryOrDash(AppInfo::current().build());
}

QString system() {
    const QString kernel = QSysInfo::kernelType();
    const QString kernelText = (kernel == QLatin1String("linux") ? QStringLiteral("Linux") : kernel) +
                               QLatin1Char(' ') + QSysInfo::kernelVersion();
    const QString product = QSysInfo::prettyProductName();
    // Without a usable product name the kernel text alone describes the system.
    if (product.isEmpty() || product.startsWith(QLatin1String("Unknown"))) return kernelText;
    return product + QStringLiteral(", ") + kernelText;
}

QString architecture() {
    return QSysInfo::currentCpuArchitecture();
}

} // namespace VersionText
