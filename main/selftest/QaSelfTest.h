#pragma once
// The scripted self-test that drives the live orb and writes a report. Not part of this build
// yet: running it says so and ends the program with status 1, writing no report.

#include <QString>

class OrbController;

class QaSelfTest {
public:
    QaSelfTest(OrbController& orb, QString reportPath);

    // Runs the scenarios, writes the report and ends the program with the run's status.
    void run();

    const QString& reportPath() const { return report; }

private:
    OrbController& orb;
    QString report;
};
