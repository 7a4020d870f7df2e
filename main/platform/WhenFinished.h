#pragma once
// Hands the result of background work back to an object's thread: done(future) runs there once
// the future has finished, and never when the object is gone by then. (QFuture::then with a
// context object asserts, in Qt 6.4, when the object is gone before the work ends.)

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

template <class T, class Done> void whenFinished(const QFuture<T>& future, QObject* context, Done done) {
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         done(watcher->future());
                     });
    watcher->setFuture(future);
}
