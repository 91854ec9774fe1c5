// What a command says in the status line (its results, and how they were found: gaps in a record, points left out,
// a fit that is uncertain) reaches the report and the saved document: the notes "Notices" at the foot of the page
// that shows the command's results, for every family, through the program itself.
#include "ExamplesFixture.h"
#include "ProgramRunFixture.h"
#include "ZelvanObject.h"
#include "ZelvanScript.h"

#include <QRegularExpression>

namespace {

// The last status line ("Notify: ...") of a run's log.
QString lastStatus(const QString& log)
{
    const QStringList lines = log.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^Notify: ")));
    return lines.isEmpty() ? QString() : lines.last().mid(8);
}

// The words of a text, as a reader compares them: the ligatures a PDF's text gives spelled out, the ";" and ":"
// that end a word (the notices put the parts of a status on lines of their own) left out.
QStringList words(QString text)
{
    text.replace(QChar(0xFB03), QStringLiteral("ffi")).replace(QChar(0xFB04), QStringLiteral("ffl"))
        .replace(QChar(0xFB01), QStringLiteral("fi")).replace(QChar(0xFB00), QStringLiteral("ff"))
        .replace(QChar(0xFB02), QStringLiteral("fl"));
    QStringList list = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (QString& w : list)
        if (w.endsWith(QLatin1Char(';')) || w.endsWith(QLatin1Char(':')))
            w.chop(1);
    return list;
}

// Whether the words of `part` stand one after another in `whole`.
bool saysInTurn(const QStringList& whole, const QStringList& part)
{
    return !part.isEmpty() && (QLatin1Char(' ') + whole.join(u' ') + QLatin1Char(' '))
                                  .contains(QLatin1Char(' ') + part.join(u' ') + QLatin1Char(' '));
}

// A shipped example's bytes.
QByteArray shipped(const char* name)
{
    QFile file(TestSupport::sourcePath(QStringLiteral("data/examples/") + QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The data rows of a record's tables ("\t<Pt>\t<T>\t..."), each changed by `change` (its fields from Pt on).
QByteArray withRows(const QByteArray& bytes, const std::function<void(QList<QByteArray>&)>& change)
{
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray& line : lines) {
        QList<QByteArray> fields = line.trimmed().split('\t');
        bool number = false;
        fields.value(0).toInt(&number);
        if (!line.startsWith('\t') || !number || fields.size() < 4)
            continue;
        change(fields);
        line = "\t" + fields.join('\t') + (line.endsWith('\r') ? "\r" : "");
    }
    return lines.join('\n');
}

// The shipped cycling record as a cycler writes it that does not log its rests: an hour without rows wherever the
// current turns from charge to discharge or back (five gaps over three cycles).
QByteArray cyclingWithGaps()
{
    double shift = 0, last = 0;
    return withRows(shipped("BatteryCycling.DTA"), [&](QList<QByteArray>& f) {
        const double current = f[3].toDouble();
        if (last != 0 && (current > 0) != (last > 0))
            shift += 3600;
        last = current;
        f[1] = QByteArray::number(f[1].toDouble() + shift, 'g', 10);
    });
}

// The shipped voltammogram with the current of point 150 of its first cycle written 10 times too large, as an
// autoranging instrument writes a row at a range change.
QByteArray voltammogramWithALonePoint()
{
    bool first = false;
    QList<QByteArray> lines = shipped("CyclicVoltammetry.DTA").split('\n');
    for (QByteArray& line : lines) {
        if (line.startsWith("CURVE"))
            first = line.startsWith("CURVE1\t");
        const QList<QByteArray> f = line.trimmed().split('\t');
        if (first && f.size() == 4 && f[0] == "150")
            line = "\t150\t" + f[1] + '\t' + f[2] + '\t' + QByteArray::number(10 * f[3].toDouble(), 'E', 6) + '\r';
    }
    return lines.join('\n');
}

class NoticesTest : public ExamplesTest
{
protected:
    // The notes of the notices on the page of this name, and whether the page shows them as its foot.
    QString notices(QuarroDoc* doc, const QString& pageName, bool& atFoot)
    {
        atFoot = false;
        const QString tag = pageName + QStringLiteral("Notices");
        auto* pages = qobject_cast<ZelvanPages*>(doc->Pages());
        for (int i = 1; i <= pages->Count(); ++i)
            if (ZelvanPage* page = pages->Item(i); page->Name() == pageName && page->Objects()->Exists(tag))
                atFoot = page->Objects()->Item(tag)->pageFoot();
        QObject* notes = object(doc, tag);
        return notes ? notes->property("Text").toString() : QString();
    }

    ProgramRunFixture program;
};

// A QC command's status, every word of it in turn, is in the report the run writes (as pdftotext reads it) and in
// the notices at the foot of the command's results page of the document it saves: the gaps of a cycling record
// (Cycle Capacity, on the page "Capacity") and the lone point left out of a voltammogram's peaks (Find Peaks, on
// the page "Results"). The shipped voltammogram, which has no lone point, says none.
TEST_F(NoticesTest, AQcCommandsNoticesReachTheReportAndTheSavedResultsPage)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        int command;
        const char* page;  // the page that shows the command's results
        const char* says;  // a notice beyond the numbers; empty: the status must not say "left out"
    } cases[] = {
        {"cycling record with gaps", cyclingWithGaps(), 1, "Capacity", "5 gaps in the record, 1.815e+4 s in all,"},
        {"voltammogram with a lone point", voltammogramWithALonePoint(), 3, "Results",
         "left out, far off its neighbours: 1 point (CURVE1 point 150)"},
        {"voltammogram as shipped", shipped("CyclicVoltammetry.DTA"), 3, "Results", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRunFixture::Result run = program.runQcOn(QStringLiteral("Record.DTA"), c.bytes, c.command,
                                                              QLatin1String(c.name));
        ASSERT_EQ(run.status, 0) << run.errors.toStdString();
        const QString status = lastStatus(run.log);
        if (*c.says)
            EXPECT_TRUE(status.contains(QLatin1String(c.says))) << status.toStdString();
        else
            EXPECT_FALSE(status.contains(QStringLiteral("left out"))) << status.toStdString();
        const QStringList said = words(status);
        const QStringList report = words(ProgramRunFixture::printedText(program.beside("Record.pdf")));
        EXPECT_TRUE(saysInTurn(report, said)) << status.toStdString() << "\n" << report.join(u' ').toStdString();
        EXPECT_EQ(saysInTurn(report, words(QLatin1String(c.says))), *c.says != 0);

        answers.push_back(MessageService::No); // its pages and data, without running its scripts
        QuarroDoc* doc = openPath(program.beside("Record.ZData"));
        ASSERT_NE(doc, nullptr) << texts();
        answers.clear();
        bool atFoot = false;
        const QString text = notices(doc, QLatin1String(c.page), atFoot);
        EXPECT_TRUE(atFoot) << text.toStdString();
        EXPECT_TRUE(saysInTurn(words(text), said)) << text.toStdString();
        EXPECT_TRUE(closeUnsaved(doc));
        for (const QString& file : program.dataFiles())
            QFile::remove(program.data() + QLatin1Char('/') + file);
    }
}

// In the window each command keeps one paragraph of the page's notices, its last, headed by its caption, and the
// notices lie across the page's foot below every other object of the page, overlapping none. A command refused
// (nothing to fit within a selection that holds no point) leaves the notices as they were.
TEST_F(NoticesTest, EachCommandKeepsItsLastNoticeOnThePageOverNothingElse)
{
    QuarroDoc* doc = open(QStringLiteral("Polarization.DTA"));
    ASSERT_NE(doc, nullptr) << texts();
    frame().show();
    doc->showMaximized();
    for (const char* command : {"miPolTafelFit", "miPolResistance", "miPolTafelFit"})
        ASSERT_NO_FATAL_FAILURE(click(command));
    bool atFoot = false;
    const QString text = notices(doc, QStringLiteral("Results"), atFoot);
    EXPECT_TRUE(atFoot);
    const QStringList paragraphs = text.split(QStringLiteral("\n\n"));
    ASSERT_EQ(paragraphs.size(), 2) << text.toStdString();
    EXPECT_TRUE(paragraphs[0].startsWith(QStringLiteral("Tafel Fit\nEcorr = "))) << text.toStdString();
    EXPECT_TRUE(paragraphs[1].startsWith(QStringLiteral("Polarization Resistance\nRp = "))) << text.toStdString();
    EXPECT_TRUE(saysInTurn(words(text), words(doc->Notify()))) << doc->Notify().toStdString();
    auto* script = qobject_cast<ZelvanScript*>(doc->ZelvanScript());
    ASSERT_NE(script, nullptr);
    script->SetOption(QStringLiteral("RpRange"), QStringLiteral("0.0001"), false); // one point within 0.1 mV
    ASSERT_NO_FATAL_FAILURE(click("miPolResistance"));
    EXPECT_TRUE(doc->Notify().startsWith(QStringLiteral("Polarization Resistance: too few points"))) << doc->Notify().toStdString();
    EXPECT_EQ(notices(doc, QStringLiteral("Results"), atFoot), text);

    auto* pages = qobject_cast<ZelvanPages*>(doc->Pages());
    ZelvanPage* results = nullptr;
    for (int i = 1; i <= pages->Count(); ++i)
        if (pages->Item(i)->Name() == QStringLiteral("Results")) {
            results = pages->Item(i);
            doc->selectTab(i);
        }
    ASSERT_NE(results, nullptr);
    QCoreApplication::processEvents();
    std::vector<QRect> placed;
    QRect foot;
    for (ZelvanObject* entry : results->Objects()->entries()) {
        const QRect at = qobject_cast<QWidget*>(entry->TheControl())->geometry();
        (entry->pageFoot() ? foot : placed.emplace_back()) = at;
    }
    ASSERT_GE(placed.size(), 2u); // the grids of both commands
    EXPECT_GT(foot.height(), 60) << "room for five lines";
    for (const QRect& at : placed) {
        EXPECT_FALSE(at.intersects(foot));
        EXPECT_LT(at.bottom(), foot.top());
        EXPECT_GE(foot.width(), at.width());
    }
}

} // namespace
