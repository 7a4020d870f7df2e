#include "QaSelfTest.h"

#include <QCoreApplication>

#include <cstdio>

QaSelfTest::QaSelfTest(OrbController& orb, QString reportPath)
    : orb(orb)
    , report(std::move(reportPath)) {}

void QaSelfTest::run() {
    std::fprintf(stderr, "kelvara: the self-test is not part of this build; no report was written to %s\n",
                 qUtf8Printable(report));
    QCoreApplication::exit(1);
}
