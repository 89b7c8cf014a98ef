// The register parameters' file: what export writes, import reads back, and
// a file with any line that is not an entry is refused whole.
#include "paramfile.h"

#include <gtest/gtest.h>

namespace {

using Formdeck::ParamEntry;
using Formdeck::RegisterParameter;

// The entries hold the awkward cases: an equals sign inside a caption, which must not split the
// text again, an empty caption, and number 298 used by both a value and a caption, which must stay
// two entries in their order.
TEST(ParamFile, WhatIsWrittenReadsBackTheSame)
{
    const QVector<ParamEntry> entries = {
        {{RegisterParameter::Value, 200}, "2"},
        {{RegisterParameter::Value, 15}, "18.5"},
        {{RegisterParameter::Caption, 121}, "Кассир = старший"},
        {{RegisterParameter::Caption, 298}, ""},
        {{RegisterParameter::Value, 298}, "1"},
    };
    QVector<ParamEntry> read;
    QString error;
    ASSERT_TRUE(Formdeck::readParamFile(Formdeck::writeParamFile(entries), &read, &error)) << error.toStdString();
    // Fatal on a mismatch, because the loop below indexes read by the positions of entries.
    ASSERT_EQ(read.size(), entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(read[i].parameter.kind, entries[i].parameter.kind) << i;
        EXPECT_EQ(read[i].parameter.number, entries[i].parameter.number) << i;
        EXPECT_EQ(read[i].text, entries[i].text) << i;
    }
}

// The format has one entry per line, so a raw line break would make "value 200=9" an entry of its
// own. The writer turns the break into a space, and one caption comes back.
TEST(ParamFile, ALineBreakInACaptionCannotForgeAnEntry)
{
    QVector<ParamEntry> read;
    QString error;
    const QString text = Formdeck::writeParamFile({{{RegisterParameter::Caption, 1}, "a\nvalue 200=9"}});
    ASSERT_TRUE(Formdeck::readParamFile(text, &read, &error)) << error.toStdString();
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].text, "a value 200=9");
}

TEST(ParamFile, AnyLineThatIsNotAnEntryRefusesTheFile)
{
    struct Row {
        const char *text;
        const char *error;
    };
    const Row rows[] = {
        {"value 200=2\nvalue x=1\n", "Строка 2"},
        {"value 200 2\n", "Строка 1"},
        {"\n\nnumber 3=1\n", "Строка 3"},
        {"value 200=два\n", "не число"},
        {"value 1234567=1\n", "Строка 1"},
        {"caption -1=text\n", "Строка 1"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        // The output starts with one entry, so the size check below catches both a reader that
        // clears it and one that appends to it before failing.
        QVector<ParamEntry> read = {{{RegisterParameter::Value, 1}, "kept"}};
        QString error;
        EXPECT_FALSE(Formdeck::readParamFile(QString::fromUtf8(row.text), &read, &error));
        EXPECT_NE(error.indexOf(QString::fromUtf8(row.error)), -1) << error.toStdString();
        ASSERT_EQ(read.size(), 1) << "nothing of a refused file is taken";
    }
}

TEST(ParamFile, CommentsBlankLinesAndWindowsLineEndsArePassedOver)
{
    QVector<ParamEntry> read;
    QString error;
    ASSERT_TRUE(Formdeck::readParamFile("# header\r\n\r\nvalue 7=1\r\n   \n", &read, &error)) << error.toStdString();
    ASSERT_EQ(read.size(), 1);
    // The exact match also shows that the carriage return did not stay at the end of the value.
    EXPECT_EQ(read[0].text, "1");
}

}  // namespace
