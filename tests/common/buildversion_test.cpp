#include <gtest/gtest.h>

#include "qbuildversion.h"

TEST(BuildVersion, FromTheCompilersDateText)
{
    EXPECT_EQ(QBuildVersion::fromBuildDate("May 30 2019", "-linux"), "5.19.5.30-linux");
    // The compiler pads one-digit days with a blank.
    EXPECT_EQ(QBuildVersion::fromBuildDate("Jan  1 2021", "-linux-ovra"), "5.21.1.1-linux-ovra");
    EXPECT_EQ(QBuildVersion::fromBuildDate("Dec 18 2026", ""), "5.26.12.18");
}
