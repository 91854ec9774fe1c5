// Packs script modules kept as JavaScript text into a script project file (".ZScript", ".pat"), so that the
// shipped scripts stay reviewable as text. Usage: orvalis_pack_script <output> <project name> <Module>=<file>...
#include "CompoundFile.h"
#include "ScriptProjectFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 4) {
        err << "usage: orvalis_pack_script <output> <project name> <Module>=<file>...\n";
        return 2;
    }
    ScriptProjectImage image;
    image.name = args[2];
    for (const QString& spec : args.mid(3)) {
        const qsizetype eq = spec.indexOf(QLatin1Char('='));
        QFile source(spec.mid(eq + 1));
        if (eq <= 0 || !source.open(QIODevice::ReadOnly)) {
            err << "cannot read module " << spec << "\n";
            return 1;
        }
        image.modules.emplace_back(spec.left(eq), QString::fromUtf8(source.readAll()));
    }
    try {
        QFile::remove(args[1]);
        const std::unique_ptr<CompoundFile> file = CompoundFile::create(args[1]);
        image.write(file->root());
        file->commit();
    } catch (const std::exception& e) {
        err << "cannot write " << args[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
