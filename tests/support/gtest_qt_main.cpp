/*
 * Runs a console program's tests under a QCoreApplication, once the test environment is prepared.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "testenvironment.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    prepareTestEnvironment();
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
