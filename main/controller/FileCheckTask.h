#pragma once
// Gathering a gesture's files and checking them away from the main thread: a damaged or huge
// file can take minutes to read, and the orb must go on answering and painting meanwhile.

#include "FileCheck.h"
#include "engine/Refusals.h"

#include <QFuture>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class QObject;

class FileCheckTask {
public:
    struct Result {
        // The files the paths name, folders expanded.
        std::vector<SourceImage> given;
        FileCheck check;
        // Why nothing named can be used, when no file is found at all.
        std::optional<ImageConverter::Refusal> refusal;
    };

    // Starts expanding and checking the paths on a thread of the checks' own.
    static FileCheckTask start(const QStringList& paths);

    // The result, when it is known within the wait.
    std::optional<Result> result(std::chrono::milliseconds wait) const;
    // Whether a check is still reading files: one may go on for minutes, and the program does not
    // wait for it when it quits.
    static bool anyRunning();
    // Hands the result to done on the context's thread once known; never once the context is gone.
    void whenDone(QObject* context, std::function<void(const Result&)> done) const;

private:
    struct State;
    std::shared_ptr<State> state;
    QFuture<void> work;
};
