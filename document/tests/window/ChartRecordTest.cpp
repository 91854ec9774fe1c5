// The chart control's record in a document, as a QC run of the program opens it: the fullest record a chart keeps
// (every object it may hold, the longest texts, the largest fonts) opens and is laid out in seconds; a damaged
// one is named with its document and object, fails the run and leaves the file as it was. In the window, such a
// document is saved over its file only when the user agrees.
#include "QuarroDocFixture.h"

#include "ChartControlState.h"
#include "ChartStoredFont.h"
#include "FullestChartRecord.h"
#include "CompoundFile.h"
#include "CompoundStorage.h"
#include "CompoundStream.h"
#include "ProgramRunFixture.h"

#include <QtEndian>
#include <functional>

namespace {

// Rewrites the first chart control record of the document's body, and the two lengths that frame it: the
// control's own count of its record, and the frame of the object saver's record around it (class identifier
// and record).
void changeRecord(const QString& document, const std::function<QByteArray(const QByteArray&)>& change)
{
    std::unique_ptr<CompoundFile> file = CompoundFile::open(document, CompoundFile::Access::Exclusive);
    std::unique_ptr<CompoundStream> stream = file->root().openStream(QStringLiteral("ThisDocument"));
    QByteArray body = stream->readAll();
    const qsizetype at = body.indexOf("OCCS");
    ASSERT_GE(at, 24);
    const qint32 size = qFromLittleEndian<qint32>(body.constData() + at - 4);
    const QByteArray record = change(body.mid(at, size));
    const qint32 grown = qint32(record.size()) - size;
    const quint32 frame = qFromLittleEndian<quint32>(body.constData() + at - 24);
    qToLittleEndian<quint32>(quint32(qint64(frame) + grown), body.data() + at - 24);
    qToLittleEndian<qint32>(qint32(record.size()), body.data() + at - 4);
    body.replace(at, size, record);
    ASSERT_TRUE(stream->seek(0));
    ASSERT_EQ(stream->write(body), body.size());
    ASSERT_TRUE(stream->truncate(body.size()));
    stream.reset();
    file->commit();
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ChartRecordTest : public ::testing::Test, protected ProgramRunFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(isValid()); }

    Result qc(const QString& file, const QString& number) const
    {
        Options options;
        options.what = file;
        return runProgram({QStringLiteral("/QC ") + file + QStringLiteral("||") + number}, options);
    }

    // The document a QC run of the shipped example saves: its chart keeps a control record.
    QString savedExample() const
    {
        const Result run = qc(copyInData(QStringLiteral(ORVALIS_TEST_EXAMPLE)), QStringLiteral("1"));
        EXPECT_EQ(run.status, 0) << run.log.toStdString();
        return beside("Polarization.ZData");
    }
};

// Every object a chart keeps, each a text object with the longest caption over the plot, and every font at the
// largest size: the run opens, lays out, paints into its report and saves it in seconds.
TEST_F(ChartRecordTest, TheFullestRecordAChartKeepsOpensInSeconds)
{
    const QString document = savedExample();
    changeRecord(document, [](const QByteArray& record) {
        std::optional<ChartControlState> state = ChartControlState::fromBytes(record);
        EXPECT_TRUE(state);
        fillWithLargestTexts(*state, ChartControlState::MaxAnnotations, QPoint(100, 40));
        return state->toBytes();
    });
    const Result run = qc(document, QStringLiteral("0"));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0) << run.log.toStdString();
    EXPECT_TRUE(run.log.contains(QStringLiteral("\nQC: saved ") + document)) << run.log.toStdString();
    std::printf("[ chart record ] %d objects of %d bytes, fonts of %g pt: the QC run took %lld ms\n",
                ChartControlState::MaxAnnotations, ChartControlState::MaxTextBytes, ChartStoredFont::MostPoints,
                static_cast<long long>(run.msecs));
    // A release build on an idle machine takes seconds (printed above); the bound is far above a sanitizer build's
    // run on a busy machine, and only catches a run that is stuck.
    EXPECT_LT(run.msecs, 120000) << "a run that takes this long is stuck, not slow";
}

// One byte past the record's end, or a record that holds more than a chart keeps: the run says what was left out
// of which document, ends with 1 and writes nothing; the document is as it was.
TEST_F(ChartRecordTest, ADamagedRecordIsNamedFailsTheRunAndIsNotSavedOver)
{
    const QString document = savedExample();
    const QByteArray whole = contents(document);
    const struct
    {
        const char* name;
        std::function<QByteArray(const QByteArray&)> change;
        QString why;
    } cases[] = {
        {"a trailing byte", [](const QByteArray& r) { return r + '\0'; },
         QStringLiteral("it does not end where its last object ends")},
        {"a font of 1000 pt",
         [](const QByteArray& r) {
             std::optional<ChartControlState> state = ChartControlState::fromBytes(r);
             EXPECT_TRUE(state);
             state->titleFonts[2].setPointSizeF(1000);
             return state->toBytes();
         },
         QStringLiteral("has a size of 1000 pt")},
    };
    for (const auto& c : cases) {
        QFile::remove(document);
        {
            QFile f(document);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(whole);
        }
        changeRecord(document, c.change);
        const QByteArray damaged = contents(document);
        const QStringList before = dataFiles();
        const Result run = qc(document, QStringLiteral("0"));
        ASSERT_TRUE(run.finished) << c.name;
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.log.toStdString();
        const QString leftOut =
            QStringLiteral("Parts of the document \"Polarization.ZData\" could not be read and were left out:");
        for (const QString& said : {leftOut, QStringLiteral("\" on page "), c.why}) {
            EXPECT_TRUE(run.log.contains(said)) << c.name << ": " << said.toStdString() << "\n"
                                                << run.log.toStdString();
            EXPECT_TRUE(run.errors.contains(said)) << c.name << ": " << said.toStdString();
        }
        EXPECT_TRUE(run.log.contains(QStringLiteral("\nQC: nothing written: %1: Parts of the document").arg(document)))
            << run.log.toStdString();
        EXPECT_EQ(contents(document), damaged) << c.name;
        EXPECT_EQ(dataFiles(), before) << c.name;
    }
}

// The window opens a document whose chart record is damaged with the same message, and its Save asks first: "No"
// keeps the file as it was, "Yes" saves the document as it is now over it, and the next save asks no more.
class ChartRecordWindowTest : public QuarroDocTest
{
};

TEST_F(ChartRecordWindowTest, ADocumentWithPartsLeftOutIsSavedOverItsFileOnlyWhenTheUserAgrees)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    const QString path = frame().m_InitQuarroDir + QStringLiteral("/Damaged.ZData");
    QDir().mkpath(frame().m_InitQuarroDir);
    ASSERT_TRUE(doc->InternalSaveAs(path));
    ASSERT_TRUE(frame().closeDocumentWindow(doc));
    changeRecord(path, [](const QByteArray& record) { return record + '\0'; });
    const QByteArray damaged = contents(path);

    messages.clear();
    doc = open(path);
    ASSERT_NE(doc, nullptr);
    const auto said = std::find_if(messages.begin(), messages.end(), [](const auto& m) {
        return m.text.startsWith(
            QStringLiteral("Parts of the document \"Damaged.ZData\" could not be read and were left out:\n\""));
    });
    ASSERT_NE(said, messages.end());
    EXPECT_EQ(said->title, path);
    EXPECT_TRUE(said->text.contains(QStringLiteral("it does not end where its last object ends")))
        << said->text.toStdString();

    messages.clear();
    answers = {MessageService::No};
    EXPECT_FALSE(doc->FileSave());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(
        messages.back().text.startsWith(QStringLiteral("Parts of \"Damaged.ZData\" could not be read when it opened")))
        << messages.back().text.toStdString();
    EXPECT_TRUE(messages.back().text.endsWith(QStringLiteral("Save over it anyway?")));
    EXPECT_EQ(contents(path), damaged);

    messages.clear();
    answers = {MessageService::Yes};
    EXPECT_TRUE(doc->FileSave());
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_NE(contents(path), damaged);
    messages.clear();
    EXPECT_TRUE(doc->FileSave());
    EXPECT_TRUE(messages.empty());
}

} // namespace
