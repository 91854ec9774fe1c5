#include "CommonDialogService.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>

namespace {

CommonDialogService::Responder& responder()
{
    static CommonDialogService::Responder r;
    return r;
}

bool headless()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

CommonDialogService::Answer fileAnswer(const QStringList& paths)
{
    CommonDialogService::Answer a;
    for (const QString& p : paths)
        if (!p.isEmpty())
            a.paths << p;
    a.accepted = !a.paths.isEmpty();
    return a;
}

CommonDialogService::Answer showReal(const CommonDialogService::Request& r, QWidget* parent)
{
    using Kind = CommonDialogService::Kind;
    const QString filters = CommonDialogService::nameFilters(r.filter).join(QStringLiteral(";;"));
    switch (r.kind) {
    case Kind::OpenFile: return fileAnswer({QFileDialog::getOpenFileName(parent, r.title, r.startFolder, filters)});
    case Kind::OpenFiles: return fileAnswer(QFileDialog::getOpenFileNames(parent, r.title, r.startFolder, filters));
    case Kind::SaveFile: return fileAnswer({QFileDialog::getSaveFileName(parent, r.title, r.startFolder, filters)});
    case Kind::Folder: return fileAnswer({QFileDialog::getExistingDirectory(parent, r.title, r.startFolder)});
    case Kind::Colour: {
        CommonDialogService::Answer a;
        a.colour = QColorDialog::getColor(r.colour, parent, r.title);
        a.accepted = a.colour.isValid();
        return a;
    }
    case Kind::Font: {
        CommonDialogService::Answer a;
        a.font = QFontDialog::getFont(&a.accepted, r.font, parent, r.title);
        return a;
    }
    }
    return {};
}

} // namespace

CommonDialogService::Answer CommonDialogService::ask(const Request& request, QWidget* parent)
{
    if (responder())
        return responder()(request);
    if (headless())
        return {};
    return showReal(request, parent);
}

void CommonDialogService::setResponder(Responder r)
{
    responder() = std::move(r);
}

QStringList CommonDialogService::nameFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i];
        const QString pattern = i + 1 < parts.size() ? parts[i + 1] : QString();
        if (description.isEmpty() && pattern.isEmpty())
            continue;
        QStringList patterns = pattern.split(u';', Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        out << description + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return out;
}

QString BrowseForFolder(const QString& initialFolder, QWidget* owner, const QString& title)
{
    CommonDialogService::Request r;
    r.kind = CommonDialogService::Kind::Folder;
    r.title = title;
    r.startFolder = initialFolder;
    const CommonDialogService::Answer a = CommonDialogService::ask(r, owner);
    return a.accepted && !a.paths.isEmpty() ? a.paths.first() : QString();
}
