#include <QApplication>
#include <gtest/gtest.h>

#include "testenvironment.h"

// Main of the tests of Qt's own texts: the process runs under a Russian
// system locale, set before the application object reads it.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    prepareTestEnvironment();
    qputenv("LC_ALL", "ru_RU.UTF-8");
    qputenv("LANG", "ru_RU.UTF-8");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
