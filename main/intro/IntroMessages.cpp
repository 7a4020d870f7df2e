/*
 * Relays string messages, testing the JSON type first because toString() would turn a number into
 * an empty string.
 */
#include "IntroMessages.h"

void IntroMessages::postMessage(const QJsonValue& body) {
    if (body.isString()) Q_EMIT received(body.toString());
}
