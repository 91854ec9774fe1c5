/*
 * Tests file-type registration on the desktop: the shipped MIME and desktop files,
 * DesktopRegistration::execLine, and cRegistry::CreateEXEAssociation. That call writes
 * classes-root values plus a shared-mime-info package and a desktop entry under XDG_DATA_HOME. The
 * fixture points XDG_DATA_HOME, XDG_CONFIG_HOME and HOME at private temporary folders and restores
 * them afterwards. Helpers read the written files back, run real desktop tools when they are
 * installed, and take before-and-after snapshots of registry values and files, so a refused or
 * failed registration can be shown to change nothing. Two tests open a file through gio and check
 * which fake program ran and with what argument.
 */
#include "AutomationError.h"
#include "DesktopRegistration.h"
#include "TempStore.h"
#include "TestSupport.h"
#include "cRegistry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QXmlStreamReader>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

QString desktopFile(const char* name)
{
    // The shipped files are looked up relative to the test sources, not the build folder.
    return TestSupport::sourcePath(QStringLiteral("data/desktop/") + QLatin1String(name));
}

// The MIME types a desktop entry opens, its command, and all its keys as written.
struct Entry
{
    QSet<QString> types;
    QString exec;
    QHash<QString, QString> keys;
};

Entry readEntryAt(const QString& path)
{
    // An unopenable file fails the test through EXPECT, yet an empty Entry is still returned, so
    // the checks that follow fail as well instead of crashing.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    Entry e;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        // eq > 0 skips lines with no "=" and lines that start with one. A key written twice keeps
        // its last value, and section headers are not separated.
        if (const qsizetype eq = line.indexOf(u'='); eq > 0)
            e.keys.insert(line.left(eq), line.mid(eq + 1));
        if (line.startsWith(QLatin1String("MimeType=")))
            for (const QString& t : line.mid(9).split(u';', Qt::SkipEmptyParts))
                e.types << t;
        if (line.startsWith(QLatin1String("Exec=")))
            e.exec = line.mid(5);
    }
    return e;
}

Entry readEntry(const char* name)
{
    return readEntryAt(desktopFile(name));
}

TEST(DesktopAssociation, EveryFileTypeHasAProgram)
{
    QFile f(desktopFile("zelvan-orvalis.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Walks the shipped MIME XML, pairing each glob pattern with the type of the last mime-type
    // element seen before it.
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
    // Each data-file glob's type must be one that the orvalis entry declares; a glob missing from
    // the XML maps to an empty type and fails.
    for (const char* glob : {"*.dta", "*.zdata", "*.zscript"})
        EXPECT_TRUE(orvalis.types.contains(globToType.value(QLatin1String(glob)))) << glob;
    EXPECT_TRUE(kestrino.types.contains(globToType.value(QStringLiteral("*.mdl"))));
    // Exactly four globs: the three of orvalis and the one of kestrino, so an added glob without a
    // program here fails the test.
    EXPECT_EQ(globToType.size(), 4);
}


// The MIME type a shared-mime-info package defines.
struct MimePackage
{
    QString type, comment, icon, glob;
};

MimePackage readPackage(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&f);
    MimePackage p;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Reads one attribute of the current start element as text, empty when the attribute is
        // absent.
        const auto attribute = [&xml](const char* name) { return xml.attributes().value(QLatin1String(name)).toString(); };
        // Each field keeps the last matching element, so a package with several globs reports only
        // its last one.
        if (xml.name() == QLatin1String("mime-type"))
            p.type = attribute("type");
        else if (xml.name() == QLatin1String("icon"))
            p.icon = attribute("name");
        else if (xml.name() == QLatin1String("glob"))
            p.glob = attribute("pattern");
        else if (xml.name() == QLatin1String("comment"))
            p.comment = xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return p;
}

// Registrations go into a private data folder, with a private home and configuration folder, so that anything
// written elsewhere shows.
class DesktopRegistrationTest : public TempStore
{
protected:
    void SetUp() override
    {
        TempStore::SetUp();
        data = m_dir.path() + QStringLiteral("/data");
        home = m_dir.path() + QStringLiteral("/home");
        ASSERT_TRUE(QDir().mkpath(home));
        const QList<std::pair<const char*, QString>> private_ = {
            {"XDG_DATA_HOME", data}, {"XDG_CONFIG_HOME", m_dir.path() + QStringLiteral("/config")}, {"HOME", home}};
        for (const auto& [name, value] : private_) {
            // Records whether each variable was set and its old value, so TearDown can unset a
            // variable that was not set before instead of leaving it empty.
            m_saved.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
            qputenv(name, value.toLocal8Bit());
        }
        // The private folders are the ones a desktop would read, so the test mode's own folder is left out.
        QStandardPaths::setTestModeEnabled(false);
    }
    void TearDown() override
    {
        for (const auto& [name, wasSet, value] : m_saved)
            wasSet ? void(qputenv(name, value)) : void(qunsetenv(name));
        // Test mode goes back on before TempStore's own teardown runs.
        QStandardPaths::setTestModeEnabled(true);
        TempStore::TearDown();
    }
    // Runs a desktop tool (tools/install-deps.sh installs them) in the private folders; what went wrong, or
    // nothing.
    static QString run(const QString& tool, const QStringList& arguments)
    {
        // A missing tool returns a message, so a test that expects an empty result fails with that
        // message rather than passing.
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool + QStringLiteral(" is not installed");
        // The child's environment holds only these variables, so it sees the private folders.
        // XDG_DATA_DIRS is fixed to /usr/share so that no other system data folders are read.
        QProcessEnvironment env;
        for (const char* name : {"PATH", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"})
            env.insert(QLatin1String(name), qEnvironmentVariable(name));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/share"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(tool, arguments);
        if (!process.waitForFinished(60000))
            return tool + QStringLiteral(" did not finish");
        const QString said = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
        // Success gives the trimmed output, which is empty when the tool printed nothing. A
        // failure always starts with the tool's name, so an empty result occurs only on a zero
        // exit with no output.
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? said.trimmed() : tool + QStringLiteral(": ") + said;
    }
    // The registry value under the classes root.
    static QString classesValue(const QString& section)
    {
        // No value key is set, so this reads the section's default value.
        cRegistry reg;
        reg.setClassKey(cRegistry::HKEY_CLASSES_ROOT);
        reg.setSectionKey(section);
        return reg.Value().toString();
    }

    // A shell script that writes its own path and its arguments, one a line, into out.
    static void writeProgram(const QString& program, const QString& out)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(program).path()));
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script prints its own path, then each argument, one per line, into out. The out path
        // sits inside single quotes in the script.
        script.write(("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + out + "'\n").toLocal8Bit());
        // Owner execute is added to the existing permissions so gio can start the script.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    // Opens the file with the desktop's own launcher; what the program wrote into out, or what went wrong.
    static QString openedBy(const QString& file, const QString& out)
    {
        // gio returns once it has launched the program, and the program may write its output
        // afterwards.
        if (const QString failed = run(QStringLiteral("gio"), {QStringLiteral("open"), file}); !failed.isEmpty())
            return failed;
        QFile opened(out);
        // Waits until out exists and is non-empty, checking every 50 ms for up to 1200 checks.
        for (int i = 0; i < 1200 && !(opened.exists() && opened.size() > 0); ++i) // up to a minute: a busy machine
            QThread::msleep(50);
        if (!opened.open(QIODevice::ReadOnly | QIODevice::Text))
            return QStringLiteral("the program did not run");
        // Whatever the program wrote is returned as is, so the caller compares the exact lines.
        return QString::fromLocal8Bit(opened.readAll());
    }

    QString data, home;

private:
    QList<std::tuple<const char*, bool, QByteArray>> m_saved;
};

// A program in a folder whose name holds every character a desktop entry's command reserves registers its
// type: the registry keys, the MIME type and the desktop entry, with the last write kept; a file of that
// extension then opens with exactly that program through the desktop's own launcher. A second registration
// without an icon replaces both files whole.
TEST_F(DesktopRegistrationTest, RegistersTheTypeAndTheDesktopOpensItsFilesWithTheProgram)
{
    // The folder name contains $, backticks, quotes, an apostrophe, ;, parentheses, &, a
    // backslash, # and glob characters, and the program name contains a space. The test shows all
    // of them reach the desktop entry's command intact.
    const QString folder = m_dir.path() + QStringLiteral("/apps $HOME `id` \"q\" it's 1;(a)&b\\c #~*?<>|");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/Orvalis Main.sh");
    const QString out = m_dir.path() + QStringLiteral("/opened");
    writeProgram(program, out);

    cRegistry reg;
    reg.CreateEXEAssociation(program, QStringLiteral("Zelvan.DataFile"), QStringLiteral("Zelvan data file"),
                             QStringLiteral("dta"), 0);
    // After the call the object points at the last value written: the class's DefaultIcon, holding
    // the program path followed by ",0" for icon 0.
    EXPECT_EQ(reg.ClassKey(), cRegistry::HKEY_CLASSES_ROOT);
    EXPECT_EQ(reg.SectionKey(), QStringLiteral("Zelvan.DataFile\\DefaultIcon"));
    EXPECT_EQ(reg.ValueKey(), QString());
    EXPECT_EQ(reg.Value().toString(), program + QStringLiteral(",0"));
    // The open command is the unquoted program path followed by a quoted "%1". The extension key
    // and the class both carry it.
    const QString command = program + QStringLiteral(" \"%1\"");
    EXPECT_EQ(classesValue(QStringLiteral(".dta")), QStringLiteral("Zelvan.DataFile"));
    EXPECT_EQ(classesValue(QStringLiteral(".dta\\shell\\open\\command")), command);
    EXPECT_EQ(classesValue(QStringLiteral("Zelvan.DataFile")), QStringLiteral("Zelvan data file"));
    EXPECT_EQ(classesValue(QStringLiteral("Zelvan.DataFile\\shell\\open\\command")), command);

    // The class "Zelvan.DataFile" gives the type "application/x-zelvan.datafile", and the
    // lower-cased class names both files.
    const QString type = QStringLiteral("application/x-zelvan.datafile");
    const MimePackage package = readPackage(data + QStringLiteral("/mime/packages/zelvan.datafile.xml"));
    EXPECT_EQ(package.type, type);
    EXPECT_EQ(package.comment, QStringLiteral("Zelvan data file"));
    EXPECT_EQ(package.glob, QStringLiteral("*.dta"));
    // The icon name is the program's file name without folder or extension: "Orvalis Main.sh"
    // gives "Orvalis Main".
    EXPECT_EQ(package.icon, QStringLiteral("Orvalis Main"));
    const QString entryPath = data + QStringLiteral("/applications/zelvan.datafile.desktop");
    Entry entry = readEntryAt(entryPath);
    EXPECT_EQ(entry.types, QSet<QString>{type});
    EXPECT_EQ(entry.keys.value(QStringLiteral("Comment")), QStringLiteral("Zelvan data file"));
    EXPECT_EQ(entry.keys.value(QStringLiteral("Icon")), QStringLiteral("Orvalis Main"));
    EXPECT_EQ(entry.keys.value(QStringLiteral("NoDisplay")), QStringLiteral("true"));
    // The owner mark holds the lower-cased class name. This mark is what later tests use to tell
    // this program's files from the user's.
    EXPECT_EQ(entry.keys.value(QLatin1String(DesktopRegistration::OwnerMark)), QStringLiteral("zelvan.datafile"));
    // Nothing may be written under HOME; everything goes to the private data folder.
    EXPECT_TRUE(QDir(home).isEmpty());
    EXPECT_EQ(run(QStringLiteral("desktop-file-validate"), {entryPath}), QString());

    // The file name holds "$1", "&" and quotes, and its extension is upper case. Opening it checks
    // that the name passes to the program as one argument and that ".DTA" still finds the *.dta
    // type.
    const QString file = m_dir.path() + QStringLiteral("/run $1 & 'x'.DTA");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("EXPLAIN\n");
    }
    // The program must receive its own path and the file's path, each exactly as written.
    EXPECT_EQ(openedBy(file, out), program + u'\n' + file + u'\n');

    // The same class is registered again with icon -1 and a new description. The last write is now
    // the open command, so the object points there.
    reg.CreateEXEAssociation(program, QStringLiteral("Zelvan.DataFile"), QStringLiteral("Zelvan data"),
                             QStringLiteral("dta"), -1);
    EXPECT_EQ(reg.SectionKey(), QStringLiteral("Zelvan.DataFile\\shell\\open\\command"));
    EXPECT_EQ(reg.Value().toString(), command);
    entry = readEntryAt(entryPath);
    // The entry and the package are written whole, not merged, so the icon of the first
    // registration is gone from both.
    EXPECT_FALSE(entry.keys.contains(QStringLiteral("Icon")));
    EXPECT_EQ(entry.keys.value(QStringLiteral("Comment")), QStringLiteral("Zelvan data"));
    EXPECT_EQ(readPackage(data + QStringLiteral("/mime/packages/zelvan.datafile.xml")).icon, QString());
}

// A "%" in the program's path is written "%%" and the program started through "env", so that the desktop's launcher
// finds a program for the type and runs the one of that path.
TEST_F(DesktopRegistrationTest, AProgramWithPercentSignsInItsPathOpensTheFiles)
{
    // The path holds "%f", "%%", "%1" and "%u", all of which the desktop launcher would treat as
    // codes unless "%" is doubled.
    const QString program = m_dir.path() + QStringLiteral("/apps 100%f %% %1 %u/Orvalis.sh");
    const QString out = m_dir.path() + QStringLiteral("/opened");
    writeProgram(program, out);
    cRegistry reg;
    reg.CreateEXEAssociation(program, QStringLiteral("Zelvan.Percent"), QStringLiteral("Percent"), QStringLiteral("zpct"), -1);
    const QString entryPath = data + QStringLiteral("/applications/zelvan.percent.desktop");
    // Expected command: env, the program path in quotes with each "%" doubled, then %f.
    EXPECT_EQ(readEntryAt(entryPath).exec, QStringLiteral("env \"") + QString(program).replace(u'%', QLatin1String("%%")) + QStringLiteral("\" %f"));
    // The entry with doubled "%" must still pass the desktop's validator.
    EXPECT_EQ(run(QStringLiteral("desktop-file-validate"), {entryPath}), QString());
    const QString file = m_dir.path() + QStringLiteral("/a 50%.zpct");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PERCENT\n");
    f.close();
    EXPECT_EQ(openedBy(file, out), program + u'\n' + file + u'\n');
}

// The state a registration may change, one line each: the classes-root values it writes and every file under the
// folder (links as links), in order.
std::string registered(const QString& root)
{
    QStringList r;
    for (const char* key : {".dta", ".dta\\shell\\open\\command", "Zelvan.DataFile", "Zelvan.DataFile\\shell\\open\\command",
                            "Zelvan.DataFile\\DefaultIcon"}) {
        cRegistry reg;
        reg.setClassKey(cRegistry::HKEY_CLASSES_ROOT);
        reg.setSectionKey(QLatin1String(key));
        reg.setDefault(QStringLiteral("(none)"));
        // A missing key reads as "(none)", the default set just above, so absence and an empty
        // value tell apart.
        r << QStringLiteral("%1: %2 %3").arg(QLatin1String(key)).arg(reg.KeyExists()).arg(reg.Value().toString());
    }
    // A QMap is sorted by path, so two snapshots compare equal regardless of the order the
    // iterator returns files in.
    QMap<QString, QString> files;
    // Hidden and system entries are included, and links are reported by their target rather than
    // read, so replacing or following a link shows up as a change.
    QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QFile f(info.filePath());
        files.insert(info.filePath(), info.isSymLink() ? QStringLiteral("link to ") + info.symLinkTarget()
                                        : info.isDir()   ? QStringLiteral("folder")
                                        : f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll())
                                                                      : QStringLiteral("unreadable"));
    }
    for (auto f = files.cbegin(); f != files.cend(); ++f)
        r << f.key() + QStringLiteral(": ") + f.value();
    return r.join(u'\n').toStdString();
}

// A file of the type's name that the program did not write, or a link, is refused before anything is written;
// a failure after the registry's values were written takes them back, and the files: nothing changes.
TEST_F(DesktopRegistrationTest, FilesNotItsOwnAndLinksAreLeftAloneAndAFailureLeavesNothing)
{
    const QString entry = data + QStringLiteral("/applications/zelvan.datafile.desktop");
    const QString package = data + QStringLiteral("/mime/packages/zelvan.datafile.xml");
    const QString elsewhere = m_dir.path() + QStringLiteral("/elsewhere");
    const auto write = [](const QString& path, const QByteArray& content) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    };
    const auto link = [](const QString& target, const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        return QFile::link(target, path);
    };
    // Neither the user's entry nor the user's package carries the owner mark.
    const QByteArray usersEntry = "[Desktop Entry]\nType=Application\nName=Mine\nExec=mine %f\n";
    const QByteArray usersPackage = "<?xml version=\"1.0\"?>\n<mime-info xmlns=\"http://www.freedesktop.org/standards/"
                                    "shared-mime-info\"><mime-type type=\"application/x-mine\"/></mime-info>\n";
    struct Case
    {
        const char* name;
        std::function<bool()> prepare;
        const char* said; // part of the error's description
    };
    // Each case plants something at the entry's or the package's path, or blocks the entries'
    // folder, together with the text the error must contain.
    const QList<Case> cases = {
        {"the user's desktop entry", [&] { return write(entry, usersEntry); }, "was not written by this program"},
        {"the user's entry naming the mark in a comment",
         [&] { return write(entry, usersEntry + "# X-Orvalis-FileType=zelvan.datafile is not set here\n"); },
         "was not written by this program"},
        {"the user's MIME package", [&] { return write(package, usersPackage); }, "was not written by this program"},
        {"a folder at the entry's name", [&] { return QDir().mkpath(entry); }, "was not written by this program"},
        {"a link at the entry", [&] { return write(elsewhere, usersEntry) && link(elsewhere, entry); }, "is a link"},
        {"a dangling link at the entry", [&] { return link(elsewhere, entry); }, "is a link"},
        {"a link at the package", [&] { return write(elsewhere, usersPackage) && link(elsewhere, package); }, "is a link"},
        {"a file where the entries' folder goes", [&] { return write(data + QStringLiteral("/applications"), "x"); },
         "Cannot make the folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no data folder, an elsewhere target that does not exist and no
        // registry store file.
        QDir(data).removeRecursively();
        QFile::remove(elsewhere);
        QFile::remove(cRegistry::storageRoot() + QStringLiteral("/Zelvan Instruments/Registry.ini"));
        cRegistry other;
        other.setClassKey(cRegistry::HKEY_CLASSES_ROOT);
        other.setSectionKey(QStringLiteral(".dta"));
        other.setValueType(cRegistry::REG_SZ);
        // ".dta" first points at another class, so any registry write that is not taken back would
        // show.
        other.setValue(QStringLiteral("Other.Type"));
        ASSERT_TRUE(c.prepare());
        // The snapshot is taken after prepare, so only what the registration itself does is
        // compared.
        const std::string before = registered(m_dir.path());
        cRegistry reg;
        try {
            reg.CreateEXEAssociation(QStringLiteral("/usr/bin/orvalis"), QStringLiteral("Zelvan.DataFile"),
                                     QStringLiteral("Data"), QStringLiteral("dta"), 0);
            ADD_FAILURE() << "accepted";
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), cRegistry::ErrRegistry);
            EXPECT_TRUE(e.description().contains(QLatin1String(c.said))) << e.description().toStdString();
        }
        EXPECT_EQ(registered(m_dir.path()), before);
        // Checked on its own as well, because the snapshot's ".dta" line is only one among many.
        EXPECT_EQ(classesValue(QStringLiteral(".dta")), QStringLiteral("Other.Type"));
    }
}

// A cache tool that fails (another status than 0, or a program that cannot be started) fails the registration
// with what the tool said; the registry's values, the files and the caches are then as they were, in a data folder
// without caches and in one whose caches are there. Fake tools stand first on the PATH: the MIME tool's "cache" lists
// the packages as the real database would hold them, the desktop tool's lists the entries.
TEST_F(DesktopRegistrationTest, ACacheToolThatFailsFailsTheRegistrationAndLeavesNothing)
{
    const QString bin = m_dir.path() + QStringLiteral("/bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    const QByteArray path = qgetenv("PATH");
    // The fake tool folder comes first on PATH, so the registration finds the fakes before any
    // installed tool.
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    // An empty shared_ptr with a deleter restores PATH when the test leaves, including an early
    // return from a failed ASSERT.
    const std::shared_ptr<void> restorePath(nullptr, [&](void*) { qputenv("PATH", path); });
    const auto tool = [&](const char* name, const QByteArray& script) {
        QFile f(bin + u'/' + QLatin1String(name));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(script) == script.size() &&
               f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    // The well-behaved MIME fake writes a listing of the packages into "<folder>/cache" and
    // succeeds.
    const QByteArray mimeCache = "#!/bin/sh\nls \"$1/packages\" > \"$1/cache\"\nexit 0\n";
    // The well-behaved desktop fake lists the entries folder, leaving out the cache file itself,
    // into its cache.
    const QByteArray desktopCache = "#!/bin/sh\nls \"$1\" | grep -v '^cache$' > \"$1/cache\"\nexit 0\n";
    const struct
    {
        const char* name;
        QByteArray mimeTool, desktopTool;
        QStringList said; // parts of the error's description
    } cases[] = {
        {"the MIME tool fails", "#!/bin/sh\necho 'Failed to write XML file' >&2\nexit 1\n", desktopCache,
         {QStringLiteral("/update-mime-database could not rebuild \"") + data + QStringLiteral("/mime\""),
          QStringLiteral("it ended with status 1: Failed to write XML file")}},
        {"the desktop tool fails after the MIME cache was rebuilt", mimeCache,
         "#!/bin/sh\necho 'Could not write the cache' >&2\nexit 2\n",
         {QStringLiteral("/update-desktop-database could not rebuild"),
          QStringLiteral("it ended with status 2: Could not write the cache")}},
        {"the MIME tool cannot be started", "#!/nonexistent/interpreter\n", desktopCache,
         {QStringLiteral("/update-mime-database could not be started")}},
    };
    for (const auto& c : cases) {
        // Each case runs twice: with no data folder, and with folders and caches already built.
        // The second run checks that a rollback also restores the old cache contents.
        for (const bool cachesThere : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (cachesThere ? ", caches there" : ", no data folder"));
            QDir(data).removeRecursively();
            QFile::remove(cRegistry::storageRoot() + QStringLiteral("/Zelvan Instruments/Registry.ini"));
            cRegistry other;
            other.setClassKey(cRegistry::HKEY_CLASSES_ROOT);
            other.setSectionKey(QStringLiteral(".dta"));
            other.setValueType(cRegistry::REG_SZ);
            other.setValue(QStringLiteral("Other.Type"));
            if (cachesThere) {
                ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/mime/packages")));
                ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/applications")));
                ASSERT_TRUE(tool("update-mime-database", mimeCache) && tool("update-desktop-database", desktopCache));
                // The caches are built by running the well-behaved fakes directly, before the
                // failing tools replace them.
                ASSERT_EQ(QProcess::execute(bin + QStringLiteral("/update-mime-database"), {data + QStringLiteral("/mime")}), 0);
                ASSERT_EQ(QProcess::execute(bin + QStringLiteral("/update-desktop-database"), {data + QStringLiteral("/applications")}), 0);
            }
            // The failing variants of the tools are installed only after the caches exist.
            ASSERT_TRUE(tool("update-mime-database", c.mimeTool) && tool("update-desktop-database", c.desktopTool));
            // The snapshot includes the cache files, so any cache rebuilt and left behind shows as
            // a difference.
            const std::string before = registered(m_dir.path());
            cRegistry reg;
            try {
                reg.CreateEXEAssociation(QStringLiteral("/usr/bin/orvalis"), QStringLiteral("Zelvan.DataFile"),
                                         QStringLiteral("Data"), QStringLiteral("dta"), 0);
                ADD_FAILURE() << "accepted";
            } catch (const AutomationError& e) {
                EXPECT_EQ(e.number(), cRegistry::ErrRegistry);
                for (const QString& part : c.said)
                    EXPECT_TRUE(e.description().contains(part)) << e.description().toStdString();
            }
            EXPECT_EQ(registered(m_dir.path()), before);
            EXPECT_EQ(classesValue(QStringLiteral(".dta")), QStringLiteral("Other.Type"));
        }
    }
}

// The program becomes one quoted argument: the characters the command reserves are escaped inside the quotes,
// then backslashes and line breaks take the key file's escapes and "%" is doubled; what an entry cannot carry
// gives nothing.
TEST(DesktopRegistration, ProgramPathsBecomeOneQuotedArgument)
{
    // For "$", "`" and a quote, the command escape adds one backslash and the key-file escape then
    // doubles it: "$" becomes "\\$" in the file. A backslash becomes two, then four. Newline and
    // tab become the two-character escapes "\n" and "\t". A path with "=" or a control character
    // gives an empty text.
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("/usr/bin/orvalis"), QStringLiteral("\"/usr/bin/orvalis\" %f")},
        {QStringLiteral("orvalis"), QStringLiteral("\"orvalis\" %f")},
        {QStringLiteral("/opt/my apps/o'r;v&(x)|<y>*?#~"), QStringLiteral("\"/opt/my apps/o'r;v&(x)|<y>*?#~\" %f")},
        {QStringLiteral("/o/$x`y`\"q\""), QStringLiteral("\"/o/\\\\$x\\\\`y\\\\`\\\\\"q\\\\\"\" %f")},
        {QStringLiteral("/o/a\\b"), QStringLiteral("\"/o/a\\\\\\\\b\" %f")},
        {QStringLiteral("/o/100%f"), QStringLiteral("env \"/o/100%%f\" %f")},
        {QStringLiteral("/o/a\nb\tc"), QStringLiteral("\"/o/a\\nb\\tc\" %f")},
        {QStringLiteral("/o/a=b"), QString()},
        {QStringLiteral("/o/a") + QChar(1), QString()},
    };
    for (const auto& [path, exec] : cases)
        EXPECT_EQ(DesktopRegistration::execLine(path), exec) << path.toStdString();
}

// What the desktop cannot take is refused with the registry's error before anything is written anywhere.
TEST_F(DesktopRegistrationTest, WhatTheDesktopCannotTakeIsRefusedBeforeAnyWrite)
{
    struct Case
    {
        QString program, className, extension;
    };
    // Refused class names: path steps, separators, a space, a leading "-" or ".", a non-ASCII
    // letter, or empty. Refused extensions: empty, containing "/", or "*". Refused programs: a
    // path with "=", which execLine cannot carry, or an empty path.
    const QList<Case> cases = {
        {QStringLiteral("/usr/bin/orvalis"), QStringLiteral("../.."), QStringLiteral("dta")},
        {QStringLiteral("/usr/bin/orvalis"), QStringLiteral("../../etc/evil"), QStringLiteral("dta")},
        {QStringLiteral("/usr/bin/orvalis"), QStringLiteral("A/B"), QStringLiteral("dta")},
        {QStringLiteral("/usr/bin/orvalis"), QStringLiteral("A\\B"), QStringLiteral("dta")},
        {QStringLiteral("/usr/bin/orvalis"), QStringLiteral("A B"), QStringLiteral("dta")},
        {QStringLiteral("/usr/bin/orvalis"), QStringLiteral("-A"), QStringLiteral("dta")},
        {QStringLiteral("/usr/bin/orvalis"), QStringLiteral(".A"), QStringLiteral("dta")},
        {QStringLiteral("/usr/bin/orvalis"), QStringLiteral("Zelvan.Dat\u00e9"), QStringLiteral("dta")},
        {QStringLiteral("/usr/bin/orvalis"), QString(), QStringLiteral("dta")},
        {QStringLiteral("/usr/bin/orvalis"), QStringLiteral("Zelvan.Data"), QString()},
        {QStringLiteral("/usr/bin/orvalis"), QStringLiteral("Zelvan.Data"), QStringLiteral("d/ta")},
        {QStringLiteral("/usr/bin/orvalis"), QStringLiteral("Zelvan.Data"), QStringLiteral("*")},
        {QStringLiteral("/opt/a=b/orvalis"), QStringLiteral("Zelvan.Data"), QStringLiteral("dta")},
        {QString(), QStringLiteral("Zelvan.Data"), QStringLiteral("dta")},
    };
    for (const Case& c : cases) {
        cRegistry reg;
        try {
            reg.CreateEXEAssociation(c.program, c.className, QStringLiteral("Data"), c.extension, 0);
            ADD_FAILURE() << "accepted " << c.program.toStdString() << " " << c.className.toStdString();
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), cRegistry::ErrRegistry);
            EXPECT_FALSE(e.description().isEmpty());
        }
        // A class key of 0 shows the object was not pointed at any key before the refusal.
        EXPECT_EQ(reg.ClassKey(), 0);
    }
    // No data folder, no registry store folder and nothing under HOME: no case wrote anything
    // anywhere.
    EXPECT_FALSE(QDir(data).exists());
    EXPECT_FALSE(QDir(m_dir.path() + QStringLiteral("/Zelvan Instruments")).exists());
    EXPECT_TRUE(QDir(home).isEmpty());
}

} // namespace
