#include "DesktopRegistration.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>
#include <algorithm>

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

QString writeFile(const QString& path, const QByteArray& content)
{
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
          << QStringLiteral("Terminal=false");
    return (lines.join(u'\n') + u'\n').toUtf8();
}

// Rebuilds the cache a desktop reads from one folder (the MIME database, or the list of the programs that open
// each MIME type) with the tool made for it, on that folder alone; without the tool, the cache stays as it was.
void rebuildCache(const char* toolName, const QString& folder)
{
    const QString tool = QStandardPaths::findExecutable(QLatin1String(toolName));
    if (tool.isEmpty())
        return;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(tool, {folder});
    if (!process.waitForFinished(60000))
        process.kill();
}

} // namespace

QString typeName(const QString& className)
{
    QString name;
    for (const QChar c : className.toLower()) {
        const bool kept = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.';
        name += kept ? c : u'-';
    }
    while (name.startsWith(u'.') || name.startsWith(u'-'))
        name.remove(0, 1);
    return name;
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
    // A literal "%" is doubled, since the key expands field codes anywhere in the line.
    return keyFileText(quoted).replace(u'%', QLatin1String("%%")) + QStringLiteral(" %f");
}

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString refusal(const FileType& type)
{
    if (type.name.isEmpty() || type.name != typeName(type.name))
        return QStringLiteral("\"%1\" cannot name a file type.").arg(type.name);
    // A file name's extension: no folder separator, and no wildcard that would claim other files for the type.
    const auto foreign = [](QChar c) { return isControl(c) || c == u'/' || c == u'*' || c == u'?' || c == u'['; };
    if (type.extension.isEmpty() || std::any_of(type.extension.begin(), type.extension.end(), foreign))
        return QStringLiteral("\"%1\" cannot be a file extension.").arg(displayText(type.extension));
    if (type.program.isEmpty() || execLine(type.program).isEmpty())
        return QStringLiteral("A desktop entry cannot run \"%1\".").arg(displayText(type.program));
    return {};
}

QString registerFileType(const FileType& type)
{
    if (const QString refused = refusal(type); !refused.isEmpty())
        return refused;
    const QString folder = dataFolder();
    if (folder.isEmpty())
        return QStringLiteral("There is no data folder to register the file type in.");
    const QString mimeFolder = folder + QStringLiteral("/mime");
    const QString applications = folder + QStringLiteral("/applications");
    QString failure = writeFile(mimeFolder + QStringLiteral("/packages/") + type.name + QStringLiteral(".xml"),
                                mimePackage(type));
    if (failure.isEmpty())
        failure = writeFile(applications + u'/' + type.name + QStringLiteral(".desktop"), desktopEntry(type));
    if (failure.isEmpty()) {
        rebuildCache("update-mime-database", mimeFolder);
        rebuildCache("update-desktop-database", applications);
    }
    return failure;
}

} // namespace DesktopRegistration
