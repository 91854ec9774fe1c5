#pragma once
// Tests that run the program headless in QC mode on records they make (InstrumentRecord) and read its status and
// its report.
#include "ProgramRunFixture.h"
#include "StatusLine.h"

#include <QFile>

#include <gtest/gtest.h>

class RecordRunFixture : public ::testing::Test, protected ProgramRunFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(isValid()); }

    // A QC run of command k on these bytes that must be analysed (exit 0, no error text of a class's own): its last
    // status line; report holds the words of its report.
    QString analysed(const char* name, const QByteArray& bytes, int k)
    {
        const QString what = QStringLiteral("%1, command %2").arg(QLatin1String(name)).arg(k);
        const Result run = runQcOn(QStringLiteral("Record.DTA"), bytes, k, what);
        EXPECT_EQ(run.status, 0) << what.toStdString() << "\n" << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QStringLiteral("CZelvan"))) << what.toStdString();
        report = printedText(data() + QStringLiteral("/Record.pdf"));
        for (const QString& file : dataFiles())
            QFile::remove(data() + QLatin1Char('/') + file);
        return StatusLine::last(run.log);
    }

    QString report; // the text of the last analysed run's report (printedText)
};
