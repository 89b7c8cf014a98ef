#pragma once

#include <QString>

#include <vector>

// A run of vocabulary keys whose labels differ only in a number counting up
// with the key; a single item is a run of one key with no "%1" in its label.
struct VocabularyRun
{
    int first;
    int last;
    const char *label;
    int firstNumber;
};

// "key:label;" for every key of every run, in order.
QString vocabularyFromRuns(const std::vector<VocabularyRun> &runs);

// The register's setting numbers, named as the driver names them.
const std::vector<VocabularyRun> &valueRuns();
// The register's text-setting numbers.
const std::vector<VocabularyRun> &captionRuns();
// The numbers of the register query.
const std::vector<VocabularyRun> &registerRuns();
