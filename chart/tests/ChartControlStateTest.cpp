// The chart control's stored state, the record the document keeps in the control's slot, and the faults
// around stored charts: lines' tables, templates, scripts' traces.
#include "ChartControlState.h"
#include "ChartFixture.h"
#include "ChartStoredFont.h"
#include "ChartTemplate.h"
#include "RecordingChartControl.h"
#include "ScriptHost.h"
#include "ScriptProject.h"
#include "StoredChartControl.h"
#include "AutomationError.h"
#include "ByteStream.h"
#include "ZelvanLines.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPointer>

namespace {

ChartControlState sampleState()
{
    ChartControlState s;
    s.paletteName = QStringLiteral("Fall");
    s.backgroundColor = QColor(10, 20, 30);
    s.plotColor = QColor(250, 240, 230);
    s.plotColorEnabled = false;
    s.legendVisible = true;
    s.chartFont = QFont(QStringLiteral("Sans"), 11);
    s.titleFonts[2] = QFont(QStringLiteral("Serif"), 14, QFont::Bold);
    s.gallery = 4;
    ChartAnnotationLine text;
    text.kind = ChartAnnotationLine::Kind::Text;
    text.start = {5, 6};
    text.end = {165, 46};
    text.caption = QStringLiteral("Pitting µ ± ä");
    ChartAnnotationLine arrow;
    arrow.kind = ChartAnnotationLine::Kind::Arrow;
    arrow.start = {-3, 400};
    arrow.end = {200, 7};
    arrow.color = QColor(0, 128, 0);
    arrow.text = QStringLiteral("1.5,2,3,4");
    s.annotations = {text, arrow};
    return s;
}

TEST(ChartControlState, ARecordReadsBackAsItselfAndAControlTakesIt)
{
    const ChartControlState s = sampleState();
    const std::optional<ChartControlState> back = ChartControlState::fromBytes(s.toBytes());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toBytes(), s.toBytes());
    EXPECT_EQ(back->annotations, s.annotations);
    EXPECT_EQ(back->backgroundColor, s.backgroundColor);
    EXPECT_EQ(back->titleFonts[2].family(), QStringLiteral("Serif"));

    RecordingChartControl control;
    control.addAnnotationLine({}); // replaced
    back->apply(control);
    EXPECT_EQ(control.paletteName(), QStringLiteral("Fall"));
    EXPECT_EQ(control.backgroundColor(), QColor(10, 20, 30));
    EXPECT_FALSE(control.plotColorEnabled());
    EXPECT_TRUE(control.legendVisible());
    EXPECT_EQ(control.gallery(), 4);
    ASSERT_EQ(control.annotationCount(), 2);
    EXPECT_EQ(*control.annotation(control.annotationId(0)), s.annotations[0]);
    EXPECT_EQ(ChartControlState::capture(control).annotations, s.annotations);
}

TEST(ChartControlState, EveryCutOrDamagedRecordIsRefusedWithoutHarm)
{
    const QByteArray whole = sampleState().toBytes();
    for (qsizetype n = 0; n < whole.size(); ++n)
        EXPECT_FALSE(ChartControlState::fromBytes(whole.left(n))) << n;
    EXPECT_FALSE(ChartControlState::fromBytes(whole + 'x'));
    // A count of annotations or a text length beyond what the record holds.
    QByteArray bad = whole;
    bad[4] = 2; // another version
    EXPECT_FALSE(ChartControlState::fromBytes(bad));
    const qsizetype paletteLength = 8;
    bad = whole;
    bad[paletteLength] = char(0xFF);
    bad[paletteLength + 1] = char(0xFF);
    bad[paletteLength + 2] = char(0xFF);
    bad[paletteLength + 3] = char(0x7F);
    EXPECT_FALSE(ChartControlState::fromBytes(bad));
    // An object's end far outside any control (found by fuzzing: its arithmetic overflowed when drawn).
    ChartControlState far = sampleState();
    far.annotations[1].end = QPoint(400, -2147483641);
    EXPECT_FALSE(ChartControlState::fromBytes(far.toBytes()));
}

// The most a record may hold: every object a text object with the longest caption, every font the largest.
ChartControlState fullestState()
{
    ChartControlState s = sampleState();
    QFont largest(QStringLiteral("DejaVu Sans"));
    largest.setPointSizeF(ChartStoredFont::MostPoints);
    s.chartFont = largest;
    s.titleFonts.fill(largest);
    ChartAnnotationLine text;
    text.kind = ChartAnnotationLine::Kind::Text;
    text.caption = QString(ChartControlState::MaxTextBytes, u'w');
    s.annotations.assign(ChartControlState::MaxAnnotations, text);
    for (int i = 0; i < ChartControlState::MaxAnnotations; ++i) {
        s.annotations[size_t(i)].start = QPoint(i % 700, i % 500);
        s.annotations[size_t(i)].end = QPoint(i % 700 + 40, i % 500 + 25);
    }
    return s;
}

TEST(ChartControlState, ARecordHoldsWhatAChartCanShowAndSaysWhatItRefuses)
{
    const ChartControlState fullest = fullestState();
    const std::optional<ChartControlState> accepted = ChartControlState::fromBytes(fullest.toBytes());
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->annotations.size(), size_t(ChartControlState::MaxAnnotations));
    EXPECT_EQ(accepted->titleFonts[0].pointSizeF(), ChartStoredFont::MostPoints);

    const auto withFont = [](double points, bool pixels = false) {
        ChartControlState s = sampleState();
        if (pixels)
            s.titleFonts[1].setPixelSize(int(points));
        else
            s.titleFonts[1].setPointSizeF(points);
        return s;
    };
    ChartControlState oneMore = fullest;
    oneMore.annotations.push_back(oneMore.annotations.back());
    ChartControlState longText = sampleState();
    longText.annotations[0].caption = QString(ChartControlState::MaxTextBytes + 1, u'w');
    const struct
    {
        const char* name;
        QByteArray bytes;
        QString why;
    } refused[] = {
        {"one object more", oneMore.toBytes(), QStringLiteral("501 annotation objects (a chart keeps at most 500)")},
        {"a font too large", withFont(200.5).toBytes(), QStringLiteral("has a size of 200.5 pt; a chart's fonts are 1 to 200 pt")},
        {"a font too small", withFont(0.5).toBytes(), QStringLiteral("has a size of 0.5 pt")},
        {"a font in pixels too large", withFont(300, true).toBytes(), QStringLiteral("has a size of 225 pt")},
        {"a trailing byte", sampleState().toBytes() + '\0', QStringLiteral("it does not end where its last object ends")},
        {"cut short", sampleState().toBytes().chopped(1), QStringLiteral("it is cut short or damaged")},
    };
    for (const auto& r : refused) {
        QString why;
        EXPECT_FALSE(ChartControlState::fromBytes(r.bytes, &why)) << r.name;
        EXPECT_TRUE(why.contains(r.why)) << r.name << ": " << why.toStdString();
    }
    // A text too long for a record: the writer cuts it, the reader refuses it, and the control refuses to take it.
    QString why;
    const QByteArray written = QByteArray("\x00\x08\x00\x00", 4) + QByteArray(2048, 'w');
    const QByteArray longer = QByteArray("\x01\x08\x00\x00", 4) + QByteArray(2049, 'w');
    ASSERT_TRUE(longText.toBytes().contains(written));
    EXPECT_FALSE(ChartControlState::fromBytes(longText.toBytes().replace(written, longer), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("a text of 2049 bytes"))) << why.toStdString();
    EXPECT_EQ(ChartControlState::refusal(longText.annotations[0], 0),
              QStringLiteral("The text is 2049 bytes long; an annotation of a chart keeps at most 2048 bytes (UTF-8). "
                             "Shorten it and place it again."));
    EXPECT_EQ(ChartControlState::refusal(sampleState().annotations[0], ChartControlState::MaxAnnotations),
              QStringLiteral("The chart holds 500 annotation objects, as many as it can keep. Delete some before adding "
                             "another."));
    EXPECT_TRUE(ChartControlState::refusal(fullest.annotations[0], ChartControlState::MaxAnnotations - 1).isEmpty());
    // A text cut by the writer loses whole characters only.
    ChartControlState euro = sampleState();
    euro.annotations[0].caption = QString(ChartControlState::MaxTextBytes - 1, u'a') + QStringLiteral("€");
    const std::optional<ChartControlState> cut = ChartControlState::fromBytes(euro.toBytes());
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->annotations[0].caption, QString(ChartControlState::MaxTextBytes - 1, u'a'));
}

TEST(ChartTemplateText, AFontOutsideWhatAChartShowsIsRefusedWithTheLine)
{
    QString error;
    EXPECT_TRUE(ChartTemplate::parse(QByteArrayLiteral("ZTemplate 1\nChartFont=DejaVu Sans,200,-1,5,400,0,0,0,0,0\n"), &error))
        << error.toStdString();
    EXPECT_FALSE(ChartTemplate::parse(QByteArrayLiteral("ZTemplate 1\nTitleFont.Top=DejaVu Sans,8541,-1,5,400,0,0,0,0,0\n"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("line 2: the font \"DejaVu Sans\" has a size of 8541 pt"))) << error.toStdString();
}

TEST(StoredChartControl, TheDocumentsSlotHoldsOneFramedRecordThatLoadsIntoANewControl)
{
    StoredChartControl saved;
    sampleState().apply(saved);
    QByteArray bytes;
    {
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        ByteStream stream(&out);
        saved.save(stream, true);
        stream.writeI32(12345); // the next block
    }
    StoredChartControl read;
    EXPECT_FALSE(read.restored());
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    ByteStream stream(&in);
    read.load(stream);
    EXPECT_TRUE(read.restored());
    qint32 next = 0;
    ASSERT_TRUE(stream.readI32(next));
    EXPECT_EQ(next, 12345);
    EXPECT_EQ(read.annotationCount(), 2);
    EXPECT_EQ(read.paletteName(), QStringLiteral("Fall"));

    // A frame longer than the stream is refused and the control stays as it was.
    QByteArray cut = bytes.left(bytes.size() - 20);
    QBuffer short_(&cut);
    short_.open(QIODevice::ReadOnly);
    ByteStream shortStream(&short_);
    StoredChartControl fresh;
    EXPECT_THROW(fresh.load(shortStream), AutomationError);
    EXPECT_FALSE(fresh.restored());
    EXPECT_EQ(fresh.annotationCount(), 0);
}

TEST(ChartTemplateText, AValueWithControlCharactersIsRefusedSoEveryAcceptedValueReadsBackAsItself)
{
    QString error;
    for (const QByteArray& text : {QByteArrayLiteral("ZTemplate 1\r\nChartFont=Sans,9,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\r\r\n"),
                                   QByteArrayLiteral("ZTemplate 1\nPalette=Fall\r\r\n"),
                                   QByteArrayLiteral("ZTemplate 1\nTitleFont.Top=Serif,12\t\n")})
        EXPECT_FALSE(ChartTemplate::parse(text, &error)) << text.toStdString();
    const std::optional<ChartTemplate> crlf = ChartTemplate::parse(QByteArrayLiteral("ZTemplate 1\r\nPalette=Fall\r\n"), &error);
    ASSERT_TRUE(crlf);
    const std::optional<ChartTemplate> again = ChartTemplate::parse(crlf->text(), &error);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->entries(), crlf->entries());
}

TEST_F(ChartTest, AnAcceptedLinesTableGoesWithTheLine)
{
    ZelvanChart chart;
    auto* table = new ZelvanTable;
    table->Init(QStringLiteral("Line"), QStringLiteral("Temp Table"), {QStringLiteral("COL1"), QStringLiteral("COL2")},
                {QStringLiteral("X"), QStringLiteral("Y")}, {QString(), QString()});
    table->AddRow({1, 2});
    table->AddRow({3, 6});
    table->setParent(&chart);
    chart.lines()->Add(table, 2, 0);
    // As the user line's acceptance does: the table belongs to the line's trace.
    for (ZelvanTrace* trace : chart.traces()->list())
        if (trace->DataSource() == table)
            table->setParent(trace);
    QPointer<ZelvanTable> watched(table);
    chart.lines()->Remove(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(chart.traces()->Count(), 0);
}

TEST_F(ChartTest, AScriptsTraceWithoutTableIsRefusedAsTheTracesSay)
{
    QObject root;
    ScriptHost host;
    host.setRootObject(&root);
    host.setRunTimeLimit(5000);
    ScriptProject* project = host.addProject(QStringLiteral("Analysis"));
    project->addModule(QStringLiteral("Main"), QStringLiteral(R"(
function Build() {
    var chart = CreateObject('ZelvanOrvalis.ZelvanChart');
    var answers = [];
    var values = [null, undefined, 5, 'text'];
    for (var i = 0; i < values.length; i++) {
        try { chart.Traces.Add(256, values[i], 0, 1); answers.push('added'); }
        catch (e) { answers.push(e.description); }
    }
    chart.AlternateIV = true;
    chart.VsEref = true;
    answers.push(chart.AlternateIV, chart.VsEref, typeof chart.AlternateIV);
    return answers;
}
)"));
    const QVariantList answer = project->run(QStringLiteral("Main"), QStringLiteral("Build")).toList();
    ASSERT_EQ(answer.size(), 7);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(answer[i].toString(), QStringLiteral("Table object required.")) << i;
    EXPECT_FALSE(answer[4].toBool());
    EXPECT_FALSE(answer[5].toBool());
    EXPECT_EQ(answer[6].toString(), QStringLiteral("boolean"));
}

} // namespace
