// The chart control's record in a document, as a QC run of the program opens it: the fullest record a chart keeps
// (every object it may hold, the longest texts, the largest fonts) opens and is laid out in seconds; a damaged
// one, or one with a font a chart does not show, is named with its document and object, fails the run and leaves
// the file as it was. In the window, such a document is saved over its file only when the user agrees, and a
// chart template with such a font is refused with its line.
#include "QuarroDocFixture.h"

#include "BandTool.h"
#include "ChartCommandIds.h"
#include "ChartContainer.h"
#include "ChartControl.h"
#include "ChartControlState.h"
#include "ChartStoredFont.h"
#include "CommonDialogService.h"
#include "FullestChartRecord.h"
#include "CompoundFile.h"
#include "CompoundStorage.h"
#include "CompoundStream.h"
#include "ProgramRunFixture.h"
#include "ZelvanChart.h"
#include "ZelvanObject.h"
#include "ZelvanPage.h"

#include <QAction>
#include <QtEndian>
#include <functional>

namespace {

// Fonts as a record or a template stores them, at the ends of what a chart shows and beyond them, with the reason
// a chart gives for refusing them (none for the two it shows). QFont would read the sizes below 1 as its default
// size, so only the stored text tells them.
const struct
{
    const char* description;
    const char* why;
    double points;
} FontCases[] = {
    {"DejaVu Sans,0,-1,5,700,0,0,0,0,0,0,0,0,0,0,1", "the font \"DejaVu Sans\" has a size of 0 pt", 0},
    {"DejaVu Sans,-1,-1,5,700,0,0,0,0,0,0,0,0,0,0,1", "the font \"DejaVu Sans\" has a size of -1 pt", 0},
    {"DejaVu Sans,-5,-1,5,700,0,0,0,0,0,0,0,0,0,0,1", "the font \"DejaVu Sans\" has a size of -5 pt", 0},
    {"DejaVu Sans,nan,-1,5,700,0,0,0,0,0,0,0,0,0,0,1", "the font \"DejaVu Sans\" has a size of nan pt", 0},
    {"DejaVu Sans,-1,0,5,700,0,0,0,0,0,0,0,0,0,0,1", "the font \"DejaVu Sans\" has a size of 0 pt (0 px)", 0},
    {"DejaVu Sans,1,-1,5,700,0,0,0,0,0,0,0,0,0,0,1", nullptr, 1},
    {"DejaVu Sans,200,-1,5,700,0,0,0,0,0,0,0,0,0,0,1", nullptr, 200},
};

// The record with its top title's font stored as that description, whatever size it names.
QByteArray withTopTitleFont(const QByteArray& record, const QString& description)
{
    std::optional<ChartControlState> state = ChartControlState::fromBytes(record);
    EXPECT_TRUE(state);
    if (!state)
        return record;
    const QFont marker(QStringLiteral("Marker Family"), 37);
    state->titleFonts[size_t(ChartTitlePlace::Top)] = marker;
    QByteArray bytes = state->toBytes();
    const QByteArray stored = marker.toString().toUtf8();
    const qsizetype at = bytes.indexOf(stored);
    EXPECT_GE(at, 4);
    const QByteArray text = description.toUtf8();
    qToLittleEndian<quint32>(quint32(text.size()), bytes.data() + at - 4);
    bytes.replace(at, stored.size(), text);
    return bytes;
}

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

// The document's file made again from its bytes (the compound file is changed in place).
void restore(const QString& document, const QByteArray& bytes)
{
    QFile::remove(document);
    QFile f(document);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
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
        const Result run = qc(copyInData(TestSupport::sourcePath(QStringLiteral("data/examples/Polarization.DTA"))), QStringLiteral("1"));
        EXPECT_EQ(run.status, 0) << run.log.toStdString();
        return beside("Polarization.ZData");
    }

    // A QC run of the document whose record was changed: it says what was left out of which document and why,
    // ends with 1 and writes nothing; the document is as it was.
    void expectLeftOut(const QString& document, const QString& why, const char* name) const
    {
        const QByteArray damaged = contents(document);
        const QStringList before = dataFiles();
        const Result run = qc(document, QStringLiteral("0"));
        ASSERT_TRUE(run.finished) << name;
        EXPECT_EQ(run.status, 1) << name << "\n" << run.log.toStdString();
        const QString leftOut =
            QStringLiteral("Parts of the document \"Polarization.ZData\" could not be read and were left out:");
        for (const QString& said : {leftOut, QStringLiteral("\" on page "), why}) {
            EXPECT_TRUE(run.log.contains(said)) << name << ": " << said.toStdString() << "\n" << run.log.toStdString();
            EXPECT_TRUE(run.errors.contains(said)) << name << ": " << said.toStdString();
        }
        EXPECT_TRUE(run.log.contains(QStringLiteral("\nQC: nothing written: %1: Parts of the document").arg(document)))
            << run.log.toStdString();
        EXPECT_EQ(contents(document), damaged) << name;
        EXPECT_EQ(dataFiles(), before) << name;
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
        ASSERT_NO_FATAL_FAILURE(restore(document, whole));
        changeRecord(document, c.change);
        expectLeftOut(document, c.why, c.name);
    }
}

// A record whose top title's font is stored with a size a chart does not show, 0, -1, -5 or NaN pt or 0 px, is
// named and refused as one of 1000 pt is; fonts of 1 and 200 pt open and are saved again as they were.
TEST_F(ChartRecordTest, ARecordWithAFontOfNoSizeAChartShowsIsNamedAndFailsTheRun)
{
    const QString document = savedExample();
    const QByteArray whole = contents(document);
    for (const auto& c : FontCases) {
        ASSERT_NO_FATAL_FAILURE(restore(document, whole));
        const QString description = QString::fromLatin1(c.description);
        changeRecord(document, [&](const QByteArray& r) { return withTopTitleFont(r, description); });
        if (c.why) {
            expectLeftOut(document, QString::fromUtf8(c.why), c.description);
            continue;
        }
        const Result run = qc(document, QStringLiteral("0"));
        ASSERT_TRUE(run.finished) << c.description;
        EXPECT_EQ(run.status, 0) << c.description << "\n" << run.log.toStdString();
        EXPECT_TRUE(run.log.contains(QStringLiteral("\nQC: saved ") + document)) << run.log.toStdString();
        changeRecord(document, [&](const QByteArray& r) {
            const std::optional<ChartControlState> saved = ChartControlState::fromBytes(r);
            EXPECT_TRUE(saved) << c.description;
            if (saved) {
                EXPECT_EQ(saved->titleFonts[size_t(ChartTitlePlace::Top)].pointSizeF(), c.points) << c.description;
            }
            return r;
        });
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

// A chart template applied to the example's chart through its Apply Template button: a font of a size a chart does
// not show is refused with its line, and nothing of the template is applied; fonts of 1 and 200 pt are given to
// the chart's title.
TEST_F(ChartRecordWindowTest, ATemplateWithAFontOfNoSizeAChartShowsIsRefusedWithItsLine)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    ZelvanChart* chart = nullptr;
    for (ZelvanPage* page : pages(doc).pages())
        for (ZelvanObject* entry : page->Objects()->entries())
            if (auto* found = qobject_cast<ZelvanChart*>(entry->TheObject()); found && !chart)
                chart = found;
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(chart->container(), nullptr);
    auto* control = dynamic_cast<ChartControl*>(chart->ChartControl());
    ASSERT_NE(control, nullptr);
    const QString path = frame().m_InitQuarroDir + QStringLiteral("/Look.ZTemplate");
    QDir().mkpath(frame().m_InitQuarroDir);
    CommonDialogService::setResponder([&](const CommonDialogService::Request&) {
        CommonDialogService::Answer a;
        a.accepted = true;
        a.paths = {path};
        return a;
    });
    for (const auto& c : FontCases) {
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArrayLiteral("ZTemplate 1\nBackgroundColor=#102030\nTitleFont.Top=") + c.description + '\n');
        }
        control->setBackgroundColor(Qt::white);
        control->setTitleFont(ChartTitlePlace::Top, QFont(QStringLiteral("DejaVu Sans"), 12));
        messages.clear();
        chart->container()->command(ChartCommandId::ApplyTemplate)->action()->trigger();
        if (c.why) {
            EXPECT_EQ(messages.size(), 1u) << c.description;
            if (!messages.empty()) {
                EXPECT_EQ(messages[0].text, QStringLiteral("The chart template could not be applied: line 3: %1; a "
                                                           "chart's fonts are 1 to 200 pt.")
                                                .arg(QString::fromUtf8(c.why)));
            }
            EXPECT_EQ(control->backgroundColor(), QColor(Qt::white)) << c.description;
            EXPECT_EQ(control->titleFont(ChartTitlePlace::Top).pointSizeF(), 12) << c.description;
        } else {
            EXPECT_TRUE(messages.empty()) << c.description;
            EXPECT_EQ(control->backgroundColor(), QColor(0x10, 0x20, 0x30)) << c.description;
            EXPECT_EQ(control->titleFont(ChartTitlePlace::Top).pointSizeF(), c.points) << c.description;
        }
    }
    CommonDialogService::setResponder({});
}

} // namespace
