/*
 * Joins two switches and a version row to an updater and to the stored usage setting. A user's
 * click goes out to the updater or the setting, while change signals from either lead to sync,
 * which reads the values again and shows them in the rows. The updater is held by a guarded
 * pointer that turns null when the updater is destroyed, so it is tested before each use.
 */
#include "UpdatesCard.h"

#include "SettingsUpdater.h"
#include "SettingsView.h"
#include "SwitchRow.h"
#include "VersionRow.h"
#include "engine/LS.h"
#include "platform/UserSettings.h"

#include <QBoxLayout>
#include <QPushButton>

UpdatesCard::UpdatesCard(QWidget* parent)
    : SettingsCard(L("업데이트"), parent) {
    automatic = new SwitchRow(L("자동 업데이트"), L("새로운 버전을 자동으로 다운로드합니다."),
                              SwitchRow::Fit::fixed, body());
    usage = new SwitchRow(
        L("사용 통계 보내기"),
        L("Kelvara 개선을 위해 기능과 오류의 횟수만 보냅니다. 파일과 개인정보는 보내지 않습니다."),
        SwitchRow::Fit::grows, body());
    version = new VersionRow(body());
    rows()->addWidget(automatic);
    rows()->addWidget(usage);
    rows()->addWidget(version);

    connect(automatic, &SwitchRow::switched, this, [this](bool on) {
        if (source) source->setAutomatic(on);
    });
    connect(usage, &SwitchRow::switched, this, [this](bool on) {
        // The stored switch first, then the counters: switching off deletes what they kept.
        UserSettings::usageEnabled.set(on);
        if (source) source->setUsageEnabled(on);
    });
    connect(version->button(), &QPushButton::clicked, this, &UpdatesCard::act);
    connect(&Defaults::standard(), &Defaults::changed, this, [this](const QString& key) {
        if (key == UserSettings::usageEnabled.key() || key == UserSettings::updateAutomaticChecks.key())
            sync();
    });
    sync();
}

void UpdatesCard::setUpdater(SettingsUpdater* updater) {
    if (updater == source) return;
    // Drops the previous updater's signal, which would otherwise go on refreshing a card that
    // shows another one.
    disconnect(following);
    source = updater;
    if (updater) following = connect(updater, &SettingsUpdater::changed, this, &UpdatesCard::sync);
    sync();
}

void UpdatesCard::sync() {
    const bool available = source && source->isAvailable();
    setVisible(available);
    if (!available) return;
    automatic->showValue(source->automatic());
    usage->showValue(UserSettings::usageEnabled.value());
    const std::optional<QString> ready = source->readyVersion();
    version->setTexts(QStringLiteral("Kelvara ") + source->version(),
                      SettingsView::versionNote(ready, source->checking(), source->checkedAt()));
    // A ready version keeps the button enabled even during a check; with none ready, a running
    // check disables it.
    version->setAction(ready ? L("지금 설치") : L("지금 확인"), ready || !source->checking());
}

void UpdatesCard::act() {
    if (!source) return;
    // Asked again at the click, so the choice follows the updater's state and not the button's
    // title.
    if (source->readyVersion())
        source->installAndRelaunch();
    else
        source->checkNow();
}
