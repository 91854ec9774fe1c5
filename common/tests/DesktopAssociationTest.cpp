#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

QString desktopFile(const char* name)
{
    return QStringLiteral(ORVALIS_SOURCE_DIR "/data/desktop/") + QLatin1String(name);
}

// The MIME types a desktop entry opens, and its command.
struct Entry
{
    QSet<QString> types;
    QString exec;
};

Entry readEntry(const char* name)
{
    QFile f(desktopFile(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << name;
    Entry e;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line.startsWith(QLatin1String("MimeType=")))
            for (const QString& t : line.mid(9).split(u';', Qt::SkipEmptyParts))
                e.types << t;
        if (line.startsWith(QLatin1String("Exec=")))
            e.exec = line.mid(5);
    }
    return e;
}

TEST(DesktopAssociation, EveryFileTypeHasAProgram)
{
    QFile f(desktopFile("zelvan-orvalis.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    QHash<QString, QString> globToType;
    QString type;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("mime-type"))
            type = xml.attributes().value(QLatin1String("type")).toString();
        if (xml.name() == QLatin1String("glob"))
            globToType.insert(xml.attributes().value(QLatin1String("pattern")).toString(), type);
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();

    const Entry orvalis = readEntry("orvalis.desktop");
    const Entry kestrino = readEntry("kestrino.desktop");
    EXPECT_EQ(orvalis.exec, QStringLiteral("orvalis %f"));
    EXPECT_EQ(kestrino.exec, QStringLiteral("kestrino %f"));
    for (const char* glob : {"*.dta", "*.zdata", "*.zscript"})
        EXPECT_TRUE(orvalis.types.contains(globToType.value(QLatin1String(glob)))) << glob;
    EXPECT_TRUE(kestrino.types.contains(globToType.value(QStringLiteral("*.mdl"))));
    EXPECT_EQ(globToType.size(), 4);
}

} // namespace
