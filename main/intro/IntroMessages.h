#pragma once
// The object the page talks to as "intro": it passes on text messages and drops every other body
// (numbers, objects, arrays), which the page contract says to ignore.

#include <QJsonValue>
#include <QObject>
#include <QString>

class IntroMessages : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Called from the page. A QJsonValue, not a QString, so a number is not turned into text.
    Q_INVOKABLE void postMessage(const QJsonValue& body);

Q_SIGNALS:
    void received(const QString& text);
};
