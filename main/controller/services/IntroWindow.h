#pragma once
// The introduction shown over the screen on the first launch and after an update. Not part of
// this build yet: it never shows and always ends at once with false, so callers take the path
// of an introduction that could not be shown.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class IntroWindow : public QObject {
    Q_OBJECT
public:
    explicit IntroWindow(QObject* parent = nullptr);

    // Shows the introduction (updatedTo: the new version after an update, none on a first
    // launch) and calls onDone once, never inside this call, with whether the page was shown and
    // dismissed by the user.
    virtual void show(const std::optional<QString>& updatedTo, std::function<void(bool)> onDone);
};
