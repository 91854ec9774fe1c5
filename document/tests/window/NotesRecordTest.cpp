// A notes object in a document, as the program saves and opens it: a text whose stored form passes 1 MiB comes
// back whole through a QC run of the saved document and through the window's save and open; a notes record that
// cannot be read is named with its document, fails the run and leaves the file as it was.
#include "QuarroDocFixture.h"

#include "CompoundFile.h"
#include "CompoundStorage.h"
#include "CompoundStream.h"
#include "ProgramRunFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QtEndian>

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile::remove(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A text in its stored form: the byte count, the UTF-16LE characters and the terminator.
QByteArray storedText(const QString& text)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(quint32(2 * text.size() + 2), bytes.data());
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes + QByteArray(2, '\0');
}

QByteArray documentBody(const QString& document)
{
    std::unique_ptr<CompoundFile> file = CompoundFile::open(document, CompoundFile::Access::Exclusive);
    return file ? file->root().openStream(QStringLiteral("ThisDocument"))->readAll() : QByteArray();
}

void setDocumentBody(const QString& document, const QByteArray& body)
{
    std::unique_ptr<CompoundFile> file = CompoundFile::open(document, CompoundFile::Access::Exclusive);
    ASSERT_TRUE(file);
    std::unique_ptr<CompoundStream> stream = file->root().openStream(QStringLiteral("ThisDocument"));
    ASSERT_TRUE(stream->seek(0));
    ASSERT_EQ(stream->write(body), body.size());
    ASSERT_TRUE(stream->truncate(body.size()));
    stream.reset();
    file->commit();
}

// 600 lines of 1,000 characters: 601,200 characters with their line ends, 1,202,402 bytes stored, where
// 524,288 characters are the first to pass 1 MiB.
constexpr int NotesLines = 600;

QString notesLine(int i)
{
    const QString head = QStringLiteral("line %1 of the notes ").arg(i);
    return head + QString(1000 - head.size(), QChar(u'a' + i % 26));
}

// The notes text the example's notes lines give (each line and a line end).
QString longNotes()
{
    QString text;
    for (int i = 1; i <= NotesLines; ++i)
        text += notesLine(i) + QStringLiteral("\r\n");
    return text;
}

// The example data file with its two notes lines replaced by the long ones.
QByteArray exampleWithLongNotes()
{
    QByteArray data = contents(TestSupport::sourcePath(QStringLiteral("data/examples/Polarization.DTA")));
    const QByteArray header = "NOTES\tNOTES\t2\t";
    const qsizetype at = data.indexOf(header);
    EXPECT_GE(at, 0);
    qsizetype end = at;
    for (int line = 0; line < 3; ++line)
        end = data.indexOf('\n', end) + 1;
    QByteArray notes = "NOTES\tNOTES\t" + QByteArray::number(NotesLines) + "\t&Notes...\r\n";
    for (int i = 1; i <= NotesLines; ++i)
        notes += '\t' + notesLine(i).toLatin1() + "\r\n";
    return data.replace(at, end - at, notes);
}

class NotesRecordTest : public ::testing::Test, protected ProgramRunFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(isValid()); }

    Result qc(const QString& file, const QString& number, const QString& script = QString()) const
    {
        Options options;
        options.timeoutMsecs = 300000;
        options.what = file;
        return runProgram({QStringLiteral("/QC ") + file + QLatin1Char('|') + script + QLatin1Char('|') + number}, options);
    }

    // An analysis script of one module whose Main is the given source, packed beside the data.
    QString script(const QByteArray& main) const
    {
        const QString source = data() + QStringLiteral("/Main.js");
        const QString packed = data() + QStringLiteral("/Notes.ZScript");
        put(source, main);
        EXPECT_EQ(QProcess::execute(QCoreApplication::applicationDirPath() + QStringLiteral("/orvalis_pack_script"),
                                    {packed, QStringLiteral("ZScript"), QStringLiteral("Main=") + source}),
                  0);
        QFile::remove(source);
        return packed;
    }
};

// The example with its long notes is saved by one run; a run of that document saves it again, and the document
// then still holds the whole text.
TEST_F(NotesRecordTest, ALongNotesTextOutlivesTheNextRunOfItsDocument)
{
    const QString example = beside("Polarization.DTA");
    ASSERT_NO_FATAL_FAILURE(put(example, exampleWithLongNotes()));
    const QString document = beside("Polarization.ZData");
    const QByteArray stored = storedText(longNotes());
    ASSERT_GT(stored.size(), 4 + (1 << 20));

    const Result first = qc(example, QStringLiteral("1"));
    ASSERT_TRUE(first.finished);
    ASSERT_EQ(first.status, 0) << first.log.toStdString();
    EXPECT_TRUE(documentBody(document).contains(stored));

    const Result again = qc(document, QStringLiteral("0"));
    ASSERT_TRUE(again.finished);
    EXPECT_EQ(again.status, 0) << again.log.toStdString();
    EXPECT_TRUE(again.log.contains(QStringLiteral("\nQC: saved ") + document)) << again.log.toStdString();
    EXPECT_FALSE(again.log.contains(QStringLiteral("left out"))) << again.log.toStdString();
    EXPECT_TRUE(documentBody(document).contains(stored));
}

// A notes record whose text count is odd, runs past the document's end (2 MiB), or passes what any text may hold:
// the run names the object in the document's message, ends with 1 and writes nothing; the file is as it was.
TEST_F(NotesRecordTest, ANotesRecordThatCannotBeReadIsNamedFailsTheRunAndIsNotSavedOver)
{
    const QString document = beside("Polarization.ZData");
    {
        const Result run = qc(copyInData(TestSupport::sourcePath(QStringLiteral("data/examples/Polarization.DTA"))), QStringLiteral("1"));
        ASSERT_EQ(run.status, 0) << run.log.toStdString();
    }
    const QByteArray body = documentBody(document);
    ASSERT_LT(body.size(), 2 << 20) << "a count of 2 MiB runs past the document's end";
    const QByteArray notes = storedText(QStringLiteral("Carbon steel coupon")).mid(4, 38);
    const qsizetype at = body.indexOf(notes);
    ASSERT_GE(at, 4);
    ASSERT_EQ(body.indexOf(notes, at + 1), -1) << "the notes text is stored once";
    const quint32 count = qFromLittleEndian<quint32>(body.constData() + at - 4);
    const QByteArray whole = contents(document);
    const struct
    {
        const char* name;
        quint32 count;
    } cases[] = {{"an odd count", count - 1}, {"a count past the end", 2u << 20}, {"a count past any text", 0x7FFFFFFEu}};
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(put(document, whole));
        QByteArray crafted = body;
        qToLittleEndian<quint32>(c.count, crafted.data() + at - 4);
        ASSERT_NO_FATAL_FAILURE(setDocumentBody(document, crafted));
        const QByteArray damaged = contents(document);
        const QStringList before = dataFiles();
        const Result run = qc(document, QStringLiteral("0"));
        ASSERT_TRUE(run.finished) << c.name;
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.log.toStdString();
        const QString said[] = {
            QStringLiteral("Parts of the document \"Polarization.ZData\" could not be read and were left out:\n\""),
            QStringLiteral("!NOTES\" among the document's objects: its object could not be read"),
            QStringLiteral("Unable to read property Text."),
        };
        for (const QString& text : said) {
            EXPECT_TRUE(run.log.contains(text)) << c.name << ": " << text.toStdString() << "\n" << run.log.toStdString();
            EXPECT_TRUE(run.errors.contains(text)) << c.name << ": " << text.toStdString();
        }
        // One left-out line, the notes' own: the message ends its list after it.
        EXPECT_TRUE(run.log.contains(QRegularExpression(QStringLiteral("left out:\\n\"[^\n]*!NOTES\" among the document's "
                                                                       "objects: [^\n]*\\n\\nIt is not saved over"))))
            << c.name << "\n" << run.log.toStdString();
        EXPECT_TRUE(run.log.contains(QStringLiteral("\nQC: nothing written: %1: Parts of the document").arg(document)))
            << run.log.toStdString();
        EXPECT_EQ(contents(document), damaged) << c.name;
        EXPECT_EQ(dataFiles(), before) << c.name;
    }
}

// Notes a script made whose texts a document cannot hold (268,435,455 characters at most, 536,870,912 bytes
// stored): a text put over the bound is refused where it is put; a prompt over it, and a text one character
// shorter (which the text takes, but whose record no longer fits the document's stream), fail the save with the
// object's name and the true reason. Each run ends with 1 and the document keeps what it held byte for byte.
TEST_F(NotesRecordTest, NotesADocumentCannotHoldFailTheRunAndLeaveTheDocumentAsItWas)
{
    const QString example = copyInData(TestSupport::sourcePath(QStringLiteral("data/examples/Polarization.DTA")));
    const QString document = beside("Polarization.ZData");
    {
        const Result run = qc(example, QStringLiteral("1"));
        ASSERT_EQ(run.status, 0) << run.log.toStdString();
    }
    const QByteArray saved = contents(document);
    const QStringList files = dataFiles();
    const char* const notSaved = "QC: not saved %1: The document could not be saved; the file keeps what it held.\n"
                                 "The document could not be written: the object \"BigNotes\" could not be written: ";
    const struct
    {
        const char* name;
        const char* property;
        qint64 characters;
        QString said;
    } cases[] = {
        {"a text over the bound", "Text", 268435456,
         QStringLiteral("The text of \"BigNotes\" has 268435456 characters, more than the 268435455 a document can hold.")},
        {"a prompt over the bound", "Prompt", 268435456,
         QString::fromLatin1(notSaved).arg(document) +
             QStringLiteral("CZelvanNotes:Save - Unable to write property Prompt: a text of 268435456 characters is "
                            "longer than a document can hold (268435455 at most).")},
        {"a text one character shorter", "Text", 268435455,
         QString::fromLatin1(notSaved).arg(document) +
             QStringLiteral("CZelvanNotes:Save - Unable to write property Text: the stream \"ThisDocument\" would hold ")},
    };
    for (const auto& c : cases) {
        const QString packed = script(QByteArray("function Main(doc, number) {\n"
                                                 "    const notes = CreateObject('ZelvanQuilletObjects.ZelvanNotes.1');\n"
                                                 "    notes.Tag = 'BigNotes';\n"
                                                 "    notes.") +
                                      c.property + " = 'n'.repeat(" + QByteArray::number(c.characters) +
                                      ");\n"
                                      "    doc.Objects().Add(notes);\n"
                                      "}\n");
        const Result run = qc(example, QStringLiteral("0"), packed);
        QFile::remove(packed);
        ASSERT_TRUE(run.finished) << c.name;
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.log.toStdString();
        EXPECT_TRUE(run.log.contains(c.said)) << c.name << "\n" << run.log.toStdString();
        EXPECT_FALSE(run.log.contains(QStringLiteral("QC: saved"))) << c.name;
        EXPECT_TRUE(contents(document) == saved) << c.name << ": the document changed";
        EXPECT_EQ(dataFiles(), files) << c.name;
    }
}

// The window's own save and open keep the long notes text, and say nothing of it.
class NotesRecordWindowTest : public QuarroDocTest
{
};

TEST_F(NotesRecordWindowTest, ALongNotesTextIsSavedAndOpenedWhole)
{
    const QString withNotes = documents + QStringLiteral("/LongNotes.DTA");
    ASSERT_NO_FATAL_FAILURE(put(withNotes, exampleWithLongNotes()));
    QuarroDoc* doc = open(withNotes);
    ASSERT_NE(doc, nullptr);
    QObject* notes = objects(doc).ItemObject(QStringLiteral("NOTES"));
    ASSERT_NE(notes, nullptr);
    ASSERT_EQ(notes->property("Text").toString(), longNotes());
    QDir().mkpath(frame().m_InitQuarroDir);
    QuarroDoc* back = saveAndReopen(doc, frame().m_InitQuarroDir + QStringLiteral("/LongNotes.ZData"));
    ASSERT_NE(back, nullptr);
    notes = objects(back).ItemObject(QStringLiteral("NOTES"));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->property("Text").toString(), longNotes());
}

} // namespace
