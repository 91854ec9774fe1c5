#include "DesktopRegistration.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <iterator>
#include <optional>

namespace DesktopRegistration {

namespace {

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// The escapes of a desktop entry's string values.
QString keyFileText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    if (out.startsWith(u' '))
        out.replace(0, 1, QLatin1String("\\s"));
    return out;
}

// Display text without control characters, which neither file may hold.
QString displayText(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (isControl(c))
            c = u' ';
    return out;
}

// Writes a new file beside path and renames it over path, so that a reader sees the old file or the new one.
// QSaveFile would write through a link at path into the link's target, so a link is refused.
QString writeFile(const QString& path, const QByteArray& content)
{
    if (QFileInfo(path).isSymLink())
        return QStringLiteral("\"%1\" is a link; it is left alone.").arg(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("Cannot make the folder \"%1\".").arg(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
    return {};
}

QString mimeType(const FileType& type)
{
    return QStringLiteral("application/x-") + type.name;
}

QByteArray mimePackage(const FileType& type)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeComment(QLatin1String(OwnerMark));
    w.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    w.writeStartElement(QStringLiteral("mime-info"));
    w.writeStartElement(QStringLiteral("mime-type"));
    w.writeAttribute(QStringLiteral("type"), mimeType(type));
    w.writeTextElement(QStringLiteral("comment"), displayText(type.description));
    if (!type.icon.isEmpty()) {
        w.writeEmptyElement(QStringLiteral("icon"));
        w.writeAttribute(QStringLiteral("name"), displayText(type.icon));
    }
    w.writeEmptyElement(QStringLiteral("glob"));
    w.writeAttribute(QStringLiteral("pattern"), QStringLiteral("*.") + type.extension);
    w.writeEndDocument();
    return xml;
}

QByteArray desktopEntry(const FileType& type)
{
    QStringList lines = {
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Version=1.4"), // all the entry needs, and what desktop-file-validate 0.26 knows
        QStringLiteral("Name=") + keyFileText(displayText(QFileInfo(type.program).completeBaseName())),
        QStringLiteral("Comment=") + keyFileText(displayText(type.description)),
        QStringLiteral("Exec=") + execLine(type.program),
    };
    if (!type.icon.isEmpty())
        lines << QStringLiteral("Icon=") + keyFileText(displayText(type.icon));
    lines << QStringLiteral("MimeType=") + mimeType(type) + u';' << QStringLiteral("NoDisplay=true")
          << QStringLiteral("Terminal=false") << QLatin1String(OwnerMark) + u'=' + type.name;
    return (lines.join(u'\n') + u'\n').toUtf8();
}

QString mimePackagePath(const QString& folder, const FileType& type)
{
    return folder + QStringLiteral("/mime/packages/") + type.name + QStringLiteral(".xml");
}

QString desktopEntryPath(const QString& folder, const FileType& type)
{
    return folder + QStringLiteral("/applications/") + type.name + QStringLiteral(".desktop");
}

// A file of ours is a few hundred bytes; anything much larger is not one.
constexpr qint64 LargestOwnFile = 64 * 1024;

// The content of a regular file, when it is at most LargestOwnFile bytes and readable.
std::optional<QByteArray> smallFileContent(const QString& path)
{
    QFile file(path);
    if (file.size() > LargestOwnFile || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray content = file.read(LargestOwnFile + 1);
    if (content.size() > LargestOwnFile)
        return std::nullopt;
    return content;
}

// Does the desktop entry carry the mark for this type?
bool isOwnDesktopEntry(const QByteArray& content, const FileType& type)
{
    const QByteArray mark = QByteArray(OwnerMark) + '=' + type.name.toUtf8();
    for (const QByteArray& line : content.split('\n'))
        if (line.trimmed() == mark)
            return true;
    return false;
}

// Does the MIME package carry the mark (a comment before its root element)?
bool isOwnMimePackage(const QByteArray& content)
{
    QXmlStreamReader xml(content);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Comment && xml.text() == QLatin1String(OwnerMark))
            return true;
        if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::Invalid)
            return false;
    }
    return false;
}

// Why the file at path may not be replaced: it is a link, or not a file this program wrote. Empty when it may
// (it does not exist, or it carries the mark).
QString ownershipRefusal(const QString& path, bool (*own)(const QByteArray&, const FileType&), const FileType& type)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return QStringLiteral("\"%1\" is a link; it is left alone.").arg(path);
    if (!info.exists())
        return {};
    const std::optional<QByteArray> content = info.isFile() ? smallFileContent(path) : std::nullopt;
    if (!content || !own(*content, type))
        return QStringLiteral("\"%1\" was not written by this program; it is left alone.").arg(path);
    return {};
}

// One file about to be written, with what stood there, to put back on a failure: its content, or nothing (the
// file is new), and the folders that writing it makes.
struct Replaced
{
    QString path;
    std::optional<QByteArray> before;
    QStringList madeFolders; // deepest first

    explicit Replaced(const QString& filePath) : path(filePath)
    {
        if (QFileInfo::exists(path))
            before = smallFileContent(path);
        for (QDir dir = QFileInfo(path).absoluteDir(); !dir.exists(); dir.setPath(QFileInfo(dir.path()).path()))
            madeFolders << dir.path();
    }

    // Does writing the file make this folder?
    bool makes(const QString& folder) const
    {
        const auto clean = [](const QString& p) { return QDir::cleanPath(QFileInfo(p).absoluteFilePath()); };
        return std::any_of(madeFolders.begin(), madeFolders.end(), [&](const QString& made) { return clean(made) == clean(folder); });
    }

    void putBack() const
    {
        if (before)
            writeFile(path, *before);
        else
            QFile::remove(path);
        for (const QString& folder : madeFolders)
            QDir().rmdir(folder);
    }
};

// Rebuilds the cache a desktop reads from one folder (the MIME database, or the list of the programs that open
// each MIME type) with the tool made for it, on that folder alone; without the tool, the cache stays as it was.
// Empty when the tool is not installed or rebuilt the cache; else why not, with what the tool said.
QString rebuildCache(const char* toolName, const QString& folder)
{
    const QString tool = QStandardPaths::findExecutable(QLatin1String(toolName));
    if (tool.isEmpty())
        return {};
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, {folder});
    if (!process.waitForStarted(60000))
        return QStringLiteral("%1 could not be started: %2").arg(tool, process.errorString());
    const bool finished = process.waitForFinished(60000);
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return {};
    constexpr qsizetype MostSaid = 2000;
    QString said = QString::fromLocal8Bit(process.readAll()).trimmed();
    if (said.size() > MostSaid)
        said = QStringLiteral("...") + said.right(MostSaid);
    const QString how = !finished ? QStringLiteral("did not finish within a minute")
                        : process.exitStatus() != QProcess::NormalExit
                            ? QStringLiteral("stopped")
                            : QStringLiteral("ended with status %1").arg(process.exitCode());
    return QStringLiteral("%1 could not rebuild \"%2\": it %3%4")
        .arg(tool, folder, how, said.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + said);
}

} // namespace

QString nameRefusal(const QString& className)
{
    const auto alphanumeric = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    };
    const auto plain = [&](QChar c) { return alphanumeric(c) || c == u'-' || c == u'_' || c == u'.'; };
    if (!className.isEmpty() && alphanumeric(className.front()) && std::all_of(className.begin(), className.end(), plain))
        return {};
    return QStringLiteral("\"%1\" cannot name a file type: a class name is made of letters, digits, \"-\", \"_\" "
                          "and \".\", and starts with a letter or a digit.")
        .arg(displayText(className));
}

QString typeName(const QString& className)
{
    return nameRefusal(className).isEmpty() ? className.toLower() : QString();
}

QString execLine(const QString& program)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c == u'=' || (isControl(c) && c != u'\t' && c != u'\n' && c != u'\r'))
            return {};
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    // A literal "%" is doubled, since the key expands field codes anywhere in the line; "env" then stands first,
    // for GLib looks the first word up unexpanded.
    const QString command = keyFileText(quoted).replace(u'%', QLatin1String("%%")) + QStringLiteral(" %f");
    return program.contains(u'%') ? QStringLiteral("env ") + command : command;
}

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString refusal(const FileType& type)
{
    if (type.name.isEmpty() || type.name != typeName(type.name))
        return QStringLiteral("\"%1\" cannot name a file type.").arg(displayText(type.name));
    // A file name's extension: no folder separator, and no wildcard that would claim other files for the type.
    const auto foreign = [](QChar c) { return isControl(c) || c == u'/' || c == u'*' || c == u'?' || c == u'['; };
    if (type.extension.isEmpty() || std::any_of(type.extension.begin(), type.extension.end(), foreign))
        return QStringLiteral("\"%1\" cannot be a file extension.").arg(displayText(type.extension));
    if (type.program.isEmpty() || execLine(type.program).isEmpty())
        return QStringLiteral("A desktop entry cannot run \"%1\".").arg(displayText(type.program));
    const QString folder = dataFolder();
    if (folder.isEmpty())
        return QStringLiteral("There is no data folder to register the file type in.");
    const auto ownPackage = [](const QByteArray& content, const FileType&) { return isOwnMimePackage(content); };
    if (QString refused = ownershipRefusal(mimePackagePath(folder, type), ownPackage, type); !refused.isEmpty())
        return refused;
    return ownershipRefusal(desktopEntryPath(folder, type), isOwnDesktopEntry, type);
}

QString registerFileType(const FileType& type)
{
    if (const QString refused = refusal(type); !refused.isEmpty())
        return refused;
    const QString folder = dataFolder();
    const Replaced package(mimePackagePath(folder, type));
    QString failure = writeFile(package.path, mimePackage(type));
    if (!failure.isEmpty()) {
        package.putBack();
        return failure;
    }
    const Replaced entry(desktopEntryPath(folder, type));
    failure = writeFile(entry.path, desktopEntry(type));
    if (!failure.isEmpty()) {
        entry.putBack();
        package.putBack();
        return failure;
    }
    // A cache that cannot be rebuilt fails the registration: the files are put back, and every cache rebuilt so
    // far is made anew from them (a cache folder this registration made goes with what the tools wrote into it).
    const struct
    {
        const char* tool;
        QString folder;
        bool made;
    } caches[] = {{"update-mime-database", folder + QStringLiteral("/mime"), package.makes(folder + QStringLiteral("/mime"))},
                  {"update-desktop-database", folder + QStringLiteral("/applications"),
                   entry.makes(folder + QStringLiteral("/applications"))}};
    for (size_t i = 0; i < std::size(caches); ++i) {
        failure = rebuildCache(caches[i].tool, caches[i].folder);
        if (failure.isEmpty())
            continue;
        for (size_t k = 0; k <= i; ++k)
            if (caches[k].made)
                QDir(caches[k].folder).removeRecursively();
        entry.putBack();
        package.putBack();
        for (size_t k = 0; k <= i; ++k)
            if (!caches[k].made)
                rebuildCache(caches[k].tool, caches[k].folder);
        return failure;
    }
    return {};
}

} // namespace DesktopRegistration
