#pragma once
// The portable folder the program runs from: bin/ with the executable and share/kelvara/ with
// the information file. It is what an update replaces and what the program is started again
// from. A build tree (it holds CMakeCache.txt) and the system's own prefixes are no bundle: there
// the program is looked after by whoever built or packaged it.

#include <QString>

#include <optional>

class AppBundle {
public:
    // The bundle of the executable at executablePath; none when it runs from anything else.
    static std::optional<AppBundle> locate(const QString& executablePath);
    // The bundle of the running program.
    static std::optional<AppBundle> current();

    // The folder, without symbolic links.
    QString path() const { return folder; }
    // What to start to run the program from the bundle: its executable inside the folder.
    QString launchPath() const { return folder + QLatin1Char('/') + executable; }

private:
    AppBundle(QString folder, QString executable)
        : folder(std::move(folder))
        , executable(std::move(executable)) {}
    QString folder;
    // The executable's path relative to the folder.
    QString executable;
};
