/*
 * Ties one switch row to the store in both directions: a user's switch goes to setAsksOrder, and
 * each change of the store brings the stored value back through sync().
 */
#include "PdfCard.h"

#include "SettingsStore.h"
#include "SwitchRow.h"
#include "engine/LS.h"

#include <QBoxLayout>

PdfCard::PdfCard(SettingsStore& store, QWidget* parent)
    : SettingsCard(QStringLiteral("PDF"), parent)
    , store(store) {
    asks = new SwitchRow(L("합치기 전에 순서 정하기"), L("PDF 한 권으로 합칠 때 파일 순서를 먼저 정합니다."),
                         SwitchRow::Fit::fixed, body());
    rows()->addWidget(asks);
    connect(asks, &SwitchRow::switched, &store, &SettingsStore::setAsksOrder);
    connect(&store, &SettingsStore::changed, this, &PdfCard::sync);
    sync();
}

void PdfCard::sync() {
    asks->showValue(store.asksOrder());
}
