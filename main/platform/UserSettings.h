#pragma once
// The registry of user settings: every key the program keeps in the user defaults, declared once
// with its type, the value it reads as when nothing usable is stored, and what a stored value must
// satisfy. Keys are spelled as stored files have them. Also the test-run switch: while it is on,
// the user's choices read as unset and are not stored, so a run does the same whatever the user
// chose; the program's own state is kept as usual.

#include "Setting.h"

#include <vector>

namespace UserSettings {

// The test-run switch.
bool areIgnored();
void setIgnored(bool on);

// Where the orb sits: its centre as "{x, y}" in screen points, y up.
inline const Setting<QString> orbCenter{QStringLiteral("orb.center"), SettingScope::programState};
// The place of older versions: the centre as fractions of the main screen's visible area, "{x, y}".
inline const Setting<QString> orbHomeFraction{QStringLiteral("orb.homeFraction"), SettingScope::programState};
inline const Setting<bool> orbPinnedToDesktop{QStringLiteral("orb.pinnedToDesktop"),
                                              SettingScope::programState, false};
// Whether the introduction was offered.
inline const Setting<bool> orbOnboarded{QStringLiteral("orb.onboarded"), SettingScope::programState, false};
// The build number of the last run that had one.
inline const Setting<qint64> orbLastBuild{QStringLiteral("orb.lastBuild"), SettingScope::programState, 0};

// The six slots: UTF-8 JSON, an array of slot objects.
inline const Setting<QByteArray> slotList{QStringLiteral("slots.v1"), SettingScope::userChoice};
// The slot list as it was before it was last replaced or repaired, of whatever type it had, so a
// list this program cannot read in full (one written by a newer version, say) is never simply lost.
inline const Setting<QVariant> slotListBackup{QStringLiteral("slots.v1.bak"), SettingScope::userChoice};
// The format menu of older versions, as stored words; read, never written.
inline const Setting<QStringList> formatMenu{QStringLiteral("menu.formats"), SettingScope::userChoice};
// The default save folder as a folder bookmark; unset means next to the originals.
inline const Setting<QByteArray> saveFolder{QStringLiteral("save.folder"), SettingScope::userChoice};
// Whether a merge of several files asks for the order first.
// The user asked never again to be offered a move into the Applications folder.
inline const Setting<bool> moverDontAsk{QStringLiteral("mover.dontAsk"), SettingScope::userChoice, false};
inline const Setting<bool> mergeAsksOrder{QStringLiteral("merge.asksOrder"), SettingScope::userChoice, true};

// Updates: whether the updater checks by itself once a day, and whether it then fetches what it
// finds; when it last tried on its own schedule; when the last check ended with an answer.
inline const Setting<bool> updateAutomaticChecks{QStringLiteral("update.automaticChecks"),
                                                 SettingScope::userChoice, true};
inline const Setting<bool> updateAutomaticDownloads{QStringLiteral("update.automaticDownloads"),
                                                    SettingScope::userChoice, true};
inline const Setting<QDateTime> updateLastCheckTime{QStringLiteral("update.lastCheckTime"),
                                                    SettingScope::programState};
inline const Setting<QDateTime> updateCheckedAt{QStringLiteral("update.checkedAt"),
                                                SettingScope::programState};

// The crop window's last choices: the ratio's stored word, the typed output size as [width,
// height] (0 for an empty field), the output format's stored word (unset: each image's own) and
// the byte limit (0: original size; unset: the older per-format limit).
inline const Setting<QString> cropRatio{QStringLiteral("crop.ratio"), SettingScope::userChoice};
inline const Setting<QVariantList> cropSize{QStringLiteral("crop.size"), SettingScope::userChoice};
inline const Setting<QString> cropFormat{QStringLiteral("crop.format"), SettingScope::userChoice};
inline const Setting<qint64> cropLimit{QStringLiteral("crop.limit"), SettingScope::userChoice};

// The usage statistics switch: anything but a stored Bool reads as on.
inline const Setting<bool> usageEnabled{QStringLiteral("usage.enabled"), SettingScope::programState, true};
// A run has started and not yet ended cleanly.
inline const Setting<bool> usageRunning{QStringLiteral("usage.running"), SettingScope::programState, false};
// The day, in Seoul time as "yyyy-MM-dd", of the last answer of the update server that was recorded.
inline const Setting<QString> usageLastDay{QStringLiteral("usage.lastDay"), SettingScope::programState};
// An answer to a request that said it was the installation's first has been recorded.
inline const Setting<bool> usageFirstSent{QStringLiteral("usage.firstSent"), SettingScope::programState,
                                          false};
// The next feed request goes past the relay, without usage items.
inline const Setting<bool> usageSkipRelayOnce{QStringLiteral("usage.skipRelayOnce"),
                                              SettingScope::programState, false};

// The usage count of a counter key, under usageCountPrefix() and the key ("usage.count.jpg"); not
// yet confirmed as sent. A negative stored count reads as none.
QString usageCountPrefix();
Setting<qint64> usageCount(const QString& counterKey);

// The per-format byte limit of older versions, under sizeLimitPrefix() and the format's stored word
// ("size.png"); a limit below 1 byte is none.
QString sizeLimitPrefix();
Setting<qint64> sizeLimit(const QString& formatWord);

// Every setting above except the size limits and usage counts, which are one per format or counter.
const std::vector<const SettingKey*>& all();

} // namespace UserSettings
