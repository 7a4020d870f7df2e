#pragma once
// One user setting: the key it is kept under in the user defaults, its type, the value it has when
// nothing usable is stored, and what a stored value must satisfy to be used. Every setting is
// declared once, in UserSettings.h; reads and writes go through it, never through a spelled key.

#include "Defaults.h"

#include <optional>
#include <type_traits>

// Whether the test-run switch (UserSettings::areIgnored) hides a setting.
enum class SettingScope {
    // A choice of the user that changes what the program makes or asks: hidden during a test run.
    userChoice,
    // What the program keeps for itself (where the orb sits, whether it was introduced): never hidden.
    programState,
};

// What every setting has, whatever its type.
class SettingKey {
public:
    SettingKey(QString key, SettingScope scope)
        : name(std::move(key))
        , kind(scope) {}

    const QString& key() const { return name; }
    SettingScope scope() const { return kind; }
    // Whether reads find nothing and writes store nothing right now: a user choice while user
    // settings are ignored.
    bool isHidden() const;
    // Whether anything is stored under the key, of whatever type.
    bool isStored(const Defaults& store = Defaults::standard()) const;
    // The stored value as it is, of whatever type; invalid when there is none.
    QVariant storedValue(const Defaults& store = Defaults::standard()) const;
    void remove(Defaults& store = Defaults::standard()) const;

protected:
    bool write(const QVariant& value, Defaults& store) const;

private:
    QString name;
    SettingScope kind;
};

template <typename T> class Setting : public SettingKey {
public:
    // What a stored value of the right type must satisfy to be used; none accepts every value.
    using Check = bool (*)(const T&);

    Setting(QString key, SettingScope scope, T fallback = T(), Check accepts = nullptr)
        : SettingKey(std::move(key), scope)
        , fallbackValue(std::move(fallback))
        , check(accepts) {}

    const T& fallback() const { return fallbackValue; }

    // The stored value when one is there, can be read as T and passes the check; none otherwise.
    std::optional<T> stored(const Defaults& store = Defaults::standard()) const {
        if (isHidden()) return std::nullopt;
        std::optional<T> value = read(store);
        if (value && check && !check(*value)) return std::nullopt;
        return value;
    }
    // The stored value, else the fallback.
    T value(const Defaults& store = Defaults::standard()) const {
        return stored(store).value_or(fallbackValue);
    }
    // Stores value as it is (the check applies to reads only); false when the store cannot hold it.
    bool set(const T& value, Defaults& store = Defaults::standard()) const {
        if constexpr (std::is_same_v<T, QVariant>)
            return write(value, store);
        else
            return write(QVariant::fromValue(value), store);
    }

private:
    template <typename> static constexpr bool unsupported = false;

    std::optional<T> read(const Defaults& store) const {
        if constexpr (std::is_same_v<T, bool>)
            return store.boolean(key());
        else if constexpr (std::is_same_v<T, qint64>)
            return store.integer(key());
        else if constexpr (std::is_same_v<T, double>)
            return store.real(key());
        else if constexpr (std::is_same_v<T, QString>)
            return store.string(key());
        else if constexpr (std::is_same_v<T, QDateTime>)
            return store.date(key());
        else if constexpr (std::is_same_v<T, QByteArray>)
            return store.data(key());
        else if constexpr (std::is_same_v<T, QStringList>)
            return store.stringList(key());
        else if constexpr (std::is_same_v<T, QVariantList>)
            return store.array(key());
        else if constexpr (std::is_same_v<T, QVariantMap>)
            return store.dictionary(key());
        else if constexpr (std::is_same_v<T, QVariant>) {
            QVariant value = store.value(key());
            if (!value.isValid()) return std::nullopt;
            return value;
        } else
            static_assert(unsupported<T>, "the user defaults keep no values of this type");
    }

    T fallbackValue;
    Check check;
};
