#pragma once
#include <QString>

// Builds a tag database file from the shipped SQL text and the test rows below, for the version-3 tests:
//   V3TEST   a test experiment: every object kind, a run of tables CURVE5.., wildcard-free names, and four
//            runs PARTA1.. to PARTD1.. for a file of many tables
//   V3OTHER  a tag whose TAG line names another analysis ("OTHERANALYSIS")
//   V3THIRD  one more file tag, for a file of three tags
void buildVersion3TagDatabase(const QString& path);
