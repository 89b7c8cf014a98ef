// The dialog library exports its one entry point and nothing else: an internal
// name left exported could bind to a host program's own or to the driver
// library's loaded beside it.
#include "exportednames.h"

#include <gtest/gtest.h>

TEST(FormdeckLibrary, ExportsOnlyItsEntryPoint)
{
    std::string error;
    EXPECT_EQ(exportedNames(FORMDECK_LIBRARY, &error), (std::set<std::string>{"ShowUDrvProperties"}));
    EXPECT_EQ(error, "");
}
