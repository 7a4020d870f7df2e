#pragma once
// The usage counters: what the program counts while statistics are on. Not part of this build
// yet: nothing is counted.

#include <QString>
#include <QStringList>

#include <optional>

class ImageFormat;

class Usage {
public:
    // The program has launched and shows the orb.
    static void launched();
    // The program is about to end cleanly.
    static void terminating();

    // Adds n to the counter of key ("merge", "split", "fit", "crop", "folder", ...).
    static void add(const QString& key, qint64 n = 1);
    // One conversion job to the format.
    static void add(ImageFormat format);
    // One to the counter of each failure's usage key (ConversionError::usageKey), repeats counted.
    static void add(const QStringList& failureKeys);

    // The address the updater asks its feed from: the relayed feed with the usage items, or none
    // when the request goes past the relay. manual is true for a check the user asked for.
    static std::optional<QString> feedURL(bool manual);
    // The relayed feed has answered: what the request carried is delivered.
    static void delivered();
    // The relayed feed request failed before the feed loaded.
    static void relayFailed();
};
