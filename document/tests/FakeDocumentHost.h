/*
 * Stands in for the document window in the object-model tests. Tab and control calls go straight
 * to a real PageSurface, and the window size comes from sw and sh. Every other host call only
 * sets, counts or appends to a public field. A test sets parser, firstFile, version, addSucceeds
 * or gridOptionsGiven before running the code under test. Afterwards it reads dirty, parses,
 * relayouts, runStops, undoSnapshots, added, statuses and positions to see what the collections
 * asked of the host.
 */
#pragma once
#include "AutomationError.h"
#include "DocumentHost.h"
#include "OptionsGrid.h"
#include "PageSurface.h"
#include "ZelvanObject.h"

#include <QObject>
#include <QStringList>
#include <functional>

// A document window for the object-model tests: a real page surface, a window size in twips, and recorded
// calls of the rest.
class FakeDocumentHost : public QObject, public DocumentHost
{
public:
    // Gives the surface a fixed 800 by 600 size before any test adds tabs or controls to it.
    FakeDocumentHost() { surface.resize(800, 600); }

    QObject* form() override { return this; }
    void setDirty(bool value) override { dirty = value; }
    void parseObject(ZelvanObject& entry) override
    {
        // Counted before the parser runs, so a parse with no parser set, or with one that throws,
        // still shows in the count.
        ++parses;
        if (parser)
            parser(entry);
    }
    QString firstFilePath() const override { return firstFile; }
    int zDataVersion() const override { return version; }
    float scaleWidth() const override { return sw; }
    float scaleHeight() const override { return sh; }
    void relayout() override { ++relayouts; }
    QObject* addControl(const QString& progId, const QString& name, QWidget* container) override
    {
        return surface.addControl(progId, name, container);
    }
    bool removeControl(QObject* control) override { return surface.removeControl(control); }
    void removeRuntimeControls() override { surface.removeRuntimeControls(); }
    int tabCount() const override { return surface.tabCount(); }
    int appendTab(const QString& caption) override { return surface.appendTab(caption); }
    void removeTab(int number) override { surface.removeTabNumber(number); }
    void setTabCaption(int number, const QString& caption) override { surface.setTabCaption(number, caption); }
    QWidget* tabPanel(int number) override { return surface.panel(number); }
    int selectedTab() const override { return surface.selectedTab(); }
    void selectTab(int number) override { surface.selectTab(number); }
    // Records each path and answers with addSucceeds, so a test can make the host refuse a file;
    // the second argument is ignored.
    bool internalAdd(const QString& path, bool) override
    {
        added.append(path);
        return addSucceeds;
    }
    void showStatus(const QString& text) override { statuses.append(text); }
    void stopScriptRun() override { ++runStops; }
    QString rawDataFolder() const override { return QStringLiteral("/raw"); }
    void setPositionCaptions(const QString& column, const QString& row) override { positions << column << row; }
    const OptionsGrid* gridOptions() const override { return gridOptionsGiven; }
    void saveUndoSnapshot() override { ++undoSnapshots; }

    PageSurface surface;
    std::function<void(ZelvanObject&)> parser;
    QString firstFile;
    int version = 0;
    // The window of 9000 by 6120 twips that the hand-worked placement numbers in the tests start
    // from.
    float sw = 9000;
    float sh = 6120;
    bool dirty = false;
    int parses = 0;
    int relayouts = 0;
    int runStops = 0;
    int undoSnapshots = 0;
    bool addSucceeds = true;
    QStringList added;
    QStringList statuses;
    QStringList positions;
    // Null unless a test supplies options; gridOptions() hands it back unchanged.
    const OptionsGrid* gridOptionsGiven = nullptr;
};
