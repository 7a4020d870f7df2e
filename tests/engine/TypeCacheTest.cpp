// The remembered file types: an answer holds only for the content it was read from, and the
// cache keeps its size by forgetting the earliest files first.

#include "engine/TypeCache.h"

#include <gtest/gtest.h>

namespace {
const TypeCache::Stamp first{10, 1, 100};
const auto png = FileType::named(QStringLiteral("image/png"));
} // namespace

TEST(TypeCache, answersOnlyForTheSameContent) {
    TypeCache cache(4);
    EXPECT_FALSE(cache.find("/a", first));
    cache.insert("/a", first, png);
    cache.insert("/text", first, std::nullopt);
    EXPECT_EQ(cache.find("/a", first), std::optional<std::optional<FileType>>(png));
    // A file known to be of no usable type is an answer too.
    ASSERT_TRUE(cache.find("/text", first));
    EXPECT_FALSE(*cache.find("/text", first));
    for (const TypeCache::Stamp changed :
         {TypeCache::Stamp{11, 1, 100}, TypeCache::Stamp{10, 2, 100}, TypeCache::Stamp{10, 1, 101}})
        EXPECT_FALSE(cache.find("/a", changed));
    cache.insert("/a", {11, 1, 100}, std::nullopt);
    EXPECT_FALSE(*cache.find("/a", {11, 1, 100}));
    EXPECT_EQ(cache.size(), 2u);
}

TEST(TypeCache, forgetsTheEarliestFilesWhenFull) {
    TypeCache cache(3);
    for (const char* path : {"/1", "/2", "/3"})
        cache.insert(path, first, png);
    // Seeing a remembered file again neither grows the cache nor makes it forget another.
    cache.insert("/1", first, png);
    EXPECT_EQ(cache.size(), 3u);
    cache.insert("/4", first, png);
    cache.insert("/5", first, png);
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_FALSE(cache.find("/1", first));
    EXPECT_FALSE(cache.find("/2", first));
    for (const char* path : {"/3", "/4", "/5"})
        EXPECT_TRUE(cache.find(path, first)) << path;
}
