#pragma once
// Tells of left and right button presses that go to other programs' windows, for as long as it
// lives. On an X server it selects the input extension's raw button presses on the root window
// (sent to every client that asks, whatever window gets the press) and leaves out presses over
// the program's own windows; elsewhere, the program losing activation stands for such a press.
// The callback runs on the main thread, after the event that told of the press.

#include <QAbstractNativeEventFilter>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>

class OutsideClickWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    // Watches until the token is dropped; dropping it from inside onPress is allowed.
    static std::shared_ptr<void> start(std::function<void()> onPress);
    ~OutsideClickWatch() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Whether raw presses are watched (else loss of activation).
    bool watchesRawPresses() const { return rawOpcode != 0; }

private:
    explicit OutsideClickWatch(std::function<void()> onPress);
    void pressed();
    void stop();

    std::function<void()> onPress;
    quint8 rawOpcode = 0;
    QMetaObject::Connection activation;
};
