/*
 * Small path and text helpers plus two identifier counters shared by the whole program. Paths are
 * split at whichever of "/" or "\" comes last, so paths read from data files split the same way as
 * native ones. The counters live in this file's anonymous namespace, are reset by SetCounters, and
 * are only advanced through next, which refuses to pass the largest 32-bit value.
 */
#include "modUtilities.h"

#include "AutomationError.h"
#include "StoredText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <limits>

namespace {

qint32 toolCounter = 100;
qint32 menuCounter = 100;

qint32 next(qint32& counter)
{
    // The check comes before the increment, so the largest value can still be returned once and
    // the call after it throws. From a start of 100, the first NextToolID gives 101 and the first
    // NextMenuName gives "Menu101".
    if (counter == std::numeric_limits<qint32>::max())
        throw AutomationError(QStringLiteral("Overflow"), QStringLiteral("ZelvanOrvalis"), 6);
    return ++counter;
}

qsizetype lastSeparator(const QString& path)
{
    // Gives -1 when the path has neither separator, because both searches return -1.
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

} // namespace

QString modUtilities::ProgramFileName()
{
    // Without an application object there is no file path, so the fixed name is used.
    // completeBaseName removes only the last extension.
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return QStringLiteral("orvalis");
}

void modUtilities::SplitAtLast(const QString& text, QChar separator, QString& before, QString& after)
{
    const qsizetype at = text.lastIndexOf(separator);
    if (at < 0) {
        before = text;
        after.clear();
        return;
    }
    before = text.left(at);
    after = text.mid(at + 1);
}

void modUtilities::SplitPath(const QString& path, QString& folder, QString& base, QString& extension)
{
    if (path.isEmpty())
        return;
    const qsizetype at = lastSeparator(path);
    // For "/data/Run 1.dta" this gives folder "/data", rest "Run 1.dta", base "Run 1" and
    // extension "dta". With no separator, rest is empty, so base and extension come out empty.
    const QString rest = at < 0 ? QString() : path.mid(at + 1);
    folder = at < 0 ? path : path.left(at);
    SplitAtLast(rest, u'.', base, extension);
}

QString modUtilities::WithTrailingSeparator(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

QString modUtilities::FileNameOfPath(const QString& path)
{
    const qsizetype at = lastSeparator(path);
    if (at < 0)
        return path;
    const QString name = path.mid(at + 1);
    // For "/data/" the name part is empty, so the result is "/data".
    return name.isEmpty() ? path.left(at) : name;
}

QString modUtilities::DataSourceDisplayName(const QString& key)
{
    QString file, name;
    SplitAtLast(key, u'!', file, name);
    if (!key.contains(u'!'))
        return FileNameOfPath(key);
    // For "/d/run.dta!CURVE1" this gives "CURVE1 (run.dta)".
    return name + QStringLiteral(" (") + FileNameOfPath(file) + u')';
}

QString modUtilities::FileFromDataSourceKey(const QString& key)
{
    QString file, name;
    SplitAtLast(key, u'!', file, name);
    return file;
}

QString modUtilities::DocumentKey(const QString& parent, const QString& tag)
{
    if (parent.isEmpty())
        return tag;
    // Keys compare without regard to letter case in the document's collection.
    if (tag.size() > parent.size() && tag.at(parent.size()) == u'!' && tag.startsWith(parent, Qt::CaseInsensitive))
        return tag;
    // For parent "/d/a.dta" and tag "/D/A.DTA!CURVE1", the tag is returned unchanged, because it
    // starts with the parent (ignoring case) followed by "!". The tag "CURVE1" would give
    // "/d/a.dta!CURVE1".
    return parent + u'!' + tag;
}

void modUtilities::SetCounters(qint32 start)
{
    toolCounter = start;
    menuCounter = start;
}

qint32 modUtilities::NextToolID()
{
    return next(toolCounter);
}

QString modUtilities::NextMenuName()
{
    return QStringLiteral("Menu") + QString::number(next(menuCounter));
}

QStringList modUtilities::SplitMultiSelect(const QString& text)
{
    QStringList paths;
    QString folder;
    // The text is split at NUL characters. For "/d", NUL, "a", NUL, "b" the pieces are "/d", "a"
    // and "b". The loop then sets the folder to "/d/" and adds "/d/a", and the last line adds
    // "/d/b". A text without NUL is one piece, the loop does not run, and the folder stays empty.
    const QStringList pieces = text.split(QChar(0));
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        if (folder.isEmpty())
            folder = pieces[i] + u'/';
        else
            paths << folder + pieces[i];
    }
    paths << folder + pieces.last();
    return paths;
}

QString modUtilities::NumberToPointText(double value, const QString& decimalSymbol)
{
    const QString s = StoredText::fromDouble(value);
    if (decimalSymbol.isEmpty())
        return s;
    // Only the character at the first match is replaced, and only when the symbol occurs at all.
    const qsizetype at = s.indexOf(decimalSymbol, 0, Qt::CaseInsensitive);
    if (at < 0)
        return s;
    QString out = s;
    out[at] = u'.';
    return out;
}
