/*
 * Offers to move the running bundle into the user's Applications folder and carries the move out.
 * offerIfNeeded drives it: refresh the desktop entry, ask, end another running copy, move, refresh
 * the entry for the new place, relaunch. Each step relies on the one before, since the entry and
 * the relaunch need the path that move returns. Locations are compared in canonical form, so links
 * do not hide where a bundle really lies.
 */
#include "AppMover.h"

#include "MoveReason.h"
#include "engine/LS.h"
#include "engine/Loc.h"
#include "platform/AppBundle.h"
#include "platform/AppInfo.h"
#include "platform/DesktopEntry.h"
#include "platform/FolderMove.h"
#include "platform/Relauncher.h"
#include "platform/Trash.h"
#include "platform/UserSettings.h"
#include "platform/desktop/SingleInstance.h"

#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

QString canonical(const QString& path) {
    // Qt gives an empty canonical path for something that does not exist; the cleaned absolute
    // path then stands in, with its links unresolved.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : resolved;
}

bool within(const QString& path, const QString& folder) {
    // The added slash keeps /optional/app from counting as inside /opt. A folder is not within
    // itself.
    return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

QString launchPathOf(const QString& bundle) {
    const std::optional<AppBundle> moved = AppBundle::locate(bundle + QStringLiteral("/bin/kelvara"));
    return moved ? moved->launchPath() : bundle + QStringLiteral("/bin/kelvara");
}

// Error texts and paths are shown as they are, never as markup.
void plainInformativeText(QMessageBox& alert) {
    // Qt creates this label in setInformativeText, so this must run after that call; earlier, the
    // lookup finds nothing.
    if (auto* label = alert.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}

void showMoveFailure(const QString& reason) {
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Kelvara"), L("옮길 수 없습니다"));
    alert.setTextFormat(Qt::PlainText);
    alert.setInformativeText(L(LS::format(
        "Finder에서 Kelvara을 '응용 프로그램' 폴더로 드래그하면 옮길 수 있습니다.\n(%@)", reason)));
    plainInformativeText(alert);
    alert.exec();
}

} // namespace

std::optional<QString> AppMover::originalBundleURL() {
    const std::optional<AppBundle> bundle = AppBundle::current();
    if (!bundle) return std::nullopt;
    return bundle->path();
}

QString AppMover::applicationsFolder() {
    return QDir::homePath() + QStringLiteral("/Applications");
}

// System-wide installs under /opt and /usr count as well, so no move is offered for them.
bool AppMover::isInApplications(const QString& path) {
    const QString real = canonical(path);
    for (const char* system : {"/opt", "/usr"})
        if (within(real, QLatin1String(system))) return true;
    return within(real, canonical(applicationsFolder()));
}

// Returns the bundle's new path, or nothing with the reason in error, which may be null. The
// bundle keeps its folder name: /home/u/Downloads/kelvara becomes /home/u/Applications/kelvara.
std::optional<QString> AppMover::move(const QString& bundle, QString* error) {
    const auto fail = [error](const QString& reason) -> std::optional<QString> {
        if (error) *error = reason;
        return std::nullopt;
    };
    const QString target = applicationsFolder();
    const QFileInfo targetInfo(target);
    const Lang lang = Loc::lang();
    // exists() follows links, so a link that does not exist is one whose target is gone. Testing
    // it before mkpath gives the user this precise reason and not the general one.
    if (targetInfo.isSymLink() && !targetInfo.exists())
        return fail(MoveReason::text(MoveReason::Kind::brokenLink, target, lang));
    if (targetInfo.exists() && !targetInfo.isDir())
        return fail(MoveReason::text(MoveReason::Kind::notAFolder, target, lang));
    if (!QDir().mkpath(target)) return fail(MoveReason::text(MoveReason::Kind::cannotCreate, target, lang));

    const QString destination = target + QLatin1Char('/') + QFileInfo(bundle).fileName();
    // Through a linked Applications folder the destination may be the running bundle itself.
    if (canonical(destination) == canonical(bundle)) return destination;
    // A folder cannot be moved into itself, as would happen if the Applications folder resolved to
    // a place inside the bundle.
    if (within(canonical(target), canonical(bundle)))
        return fail(MoveReason::text(MoveReason::Kind::insideBundle, target, lang));
    const QFileInfo existing(destination);
    // isSymLink also catches a dangling link, which exists() reports as absent though it still
    // occupies the name. Whatever stands there goes to the Trash, not deleted outright.
    if (existing.exists() || existing.isSymLink()) {
        if (!Trash::moveToTrash(destination))
            return fail(MoveReason::text(MoveReason::Kind::cannotTrash, destination, lang));
    }
    // A zero error code converts to false, so only a failure enters. This error hides the
    // parameter; fail still writes through the pointer it captured.
    if (const std::error_code error = FolderMove::move(bundle, destination))
        return fail(MoveReason::text(error, lang));
    return destination;
}

void AppMover::quitOtherCopies() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return;
    const QString identifier = AppInfo::programIdentifier();
    const auto owned = [&bus, &identifier] {
        return bus.interface()->isServiceRegistered(identifier).value();
    };
    // Nothing to do when no one holds the program's bus name or this process holds it itself;
    // without the second test it would ask itself to quit.
    if (!owned() || bus.interface()->serviceOwner(identifier).value() == bus.baseService()) return;
    // The polite request: the other copy ends through its own quit path.
    SingleInstance::requestQuit(bus, identifier);
    // The wait ends when the name is released or after about 3 seconds, and the function returns
    // either way.
    QDeadlineTimer deadline(3000);
    // Events keep flowing while it waits, in 0.1-second slices.
    while (owned() && !deadline.hasExpired()) {
        QEventLoop slice;
        QTimer::singleShot(100, &slice, &QEventLoop::quit);
        slice.exec();
    }
}

bool AppMover::relaunch(const QString& bundle) {
    return Relauncher::relaunch(launchPathOf(bundle));
}

void AppMover::updateDesktopEntry(const std::optional<QString>& bundle) {
    const QString identifier = AppInfo::programIdentifier();
    // Only a copy in the user's own Applications folder gets an entry here; one under /opt or /usr
    // takes the path below. An absent icon file is passed as an empty string.
    if (bundle && within(canonical(*bundle), canonical(applicationsFolder()))) {
        const QString icon = *bundle + QStringLiteral("/share/kelvara/kelvara.svg");
        DesktopEntry::install(identifier, launchPathOf(*bundle), QFileInfo(icon).isFile() ? icon : QString());
        return;
    }
    // An entry left by a copy that has since moved or gone starts nothing: it goes.
    const std::optional<QString> program = DesktopEntry::program(identifier);
    if (program && !QFileInfo(*program).isExecutable()) DesktopEntry::remove(identifier);
}

// Returns false only after a successful move, once relaunch has been called. Having nothing to
// move, a declined offer and a failed move all return true.
bool AppMover::offerIfNeeded() {
    const std::optional<QString> bundle = originalBundleURL();
    // Comes before the early returns, so the entry is brought up to date even when no question is
    // shown.
    updateDesktopEntry(bundle);
    if (!bundle || isInApplications(*bundle)) return true;
    if (UserSettings::moverDontAsk.value()) return true;

    QMessageBox alert(QMessageBox::NoIcon, QStringLiteral("Kelvara"),
                      L("응용 프로그램 폴더로 옮기겠습니까?"));
    alert.setTextFormat(Qt::PlainText);
    alert.setInformativeText(L("다운로드 폴더를 정리해도 Kelvara은 그대로 남습니다."));
    plainInformativeText(alert);
    QPushButton* moveButton = alert.addButton(L("옮기기"), QMessageBox::AcceptRole);
    alert.addButton(L("그대로 두기"), QMessageBox::RejectRole);
    alert.setDefaultButton(moveButton);
    alert.setCheckBox(new QCheckBox(L("다시 묻지 않기")));
    alert.raise();
    alert.activateWindow();
    alert.exec();
    // Stored whichever button closed the question, and before the move, so the choice holds even
    // if the move fails.
    if (alert.checkBox()->isChecked()) UserSettings::moverDontAsk.set(true);
    if (alert.clickedButton() != moveButton) return true;

    // Runs before move, which may put an existing copy at the destination in the Trash while that
    // copy is still running.
    quitOtherCopies();
    QString reason;
    const std::optional<QString> moved = move(*bundle, &reason);
    if (!moved) {
        showMoveFailure(reason);
        return true;
    }
    updateDesktopEntry(moved);
    relaunch(*moved);
    return false;
}
