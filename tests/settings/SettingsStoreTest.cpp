#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

TEST(SettingsStore, typedSizes) {
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"1.5MB", 1'500'000},
        {"300 KB", 300'000},
        {"2", 2'000'000},
        {"1,5 m", 1'500'000},
        {"0.5", 500'000},
        {"1e3k", 1'000'000},
        {"10kb", 10'000},
        {"9.9kb", 9'900},
        {"200", 200'000'000},
        {"200.0000001", 200'000'000},
        {"1 . 5 M B", 1'500'000},
        {"1.", 1'000'000},
        {".5m", 500'000},
        {"2.5K", 2'500},
        {"1,5000", 1'500'000},
        {"0.0000005", 1},
        // No value.
        {"1.5 GB", std::nullopt},
        {"k", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"0", std::nullopt},
        {"1e30", std::nullopt},
        {"1e400", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"1.5.5", std::nullopt},
        {"abc", std::nullopt},
        // A grouping comma is never read as a decimal one.
        {"10,000 KB", std::nullopt},
        {"15,000kb", std::nullopt},
        {"1,500,000", std::nullopt},
        {"1,500", std::nullopt},
    };
    for (const auto& [typed, bytes] : cases)
        EXPECT_EQ(SettingsStore::bytes(typed), bytes) << typed;
}
