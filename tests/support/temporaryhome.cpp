/*
 * Points HOME at a temporary folder in SetUp() and puts the earlier value back in TearDown().
 */
#include "temporaryhome.h"

void TemporaryHome::SetUp()
{
    previous_ = qgetenv("HOME");
    ASSERT_TRUE(home_.isValid());
    qputenv("HOME", home_.path().toLocal8Bit());
}

void TemporaryHome::TearDown()
{
    qputenv("HOME", previous_);
}
