#include <QApplication>
#include <gtest/gtest.h>

#include "testenvironment.h"

// Main of the window tests: the same set-up as the console one, with a
// QApplication so that widgets can be built and driven.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    prepareTestEnvironment();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
