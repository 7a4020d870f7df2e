#pragma once
// What a job leaves: the files it wrote, in input order; its failures and size warnings, each
// with its kind; and what to show in the file manager afterwards.

#include "JobMessage.h"

#include <QString>

#include <vector>

struct JobOutcome {
    std::vector<QString> outputs;
    std::vector<JobMessage> messages;
    std::vector<QString> reveal;
};
