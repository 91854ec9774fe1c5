/*
 * Tests the script host from end to end: procedures run by module and name, reach host items and
 * the root object's members, and fail as AutomationError with number, source, module and line;
 * projects are saved to and opened from compound files. The QObjects below stand for the program.
 * TestApplication is the root object, TestDocument a host item that fails or probes the host,
 * Widget counts its living instances, and Host keeps and holds objects and raises events. Each
 * test gets a fresh fixture whose host has the application as root and a long run-time limit; a
 * short limit is set only around a run meant to be stopped.
 */
#include "ScriptHost.h"

#include "ClassRegistry.h"
#include "CompoundFile.h"
#include "ResultOf.h"
#include "ScriptProject.h"
#include "ScriptProjectFile.h"

#include "ObjectHold.h"

#include <QDialog>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <thread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Its Name property and Twice method are reached from any module by bare name, with no object
// before them.
class TestApplication : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ name CONSTANT)
public:
    QString name() const { return QStringLiteral("ZelvanOrvalis"); }
    Q_INVOKABLE int Twice(int v) const { return 2 * v; }
};

class TestDocument : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Title MEMBER m_title)
public:
    // Returns the number of pages after adding, so a second call returns 2.
    Q_INVOKABLE int AddPage(const QString& name)
    {
        pages << name;
        return int(pages.size());
    }
    // Throws the number, source and description that the error test reads back, both inside the
    // script and in C++.
    Q_INVOKABLE void Fail() { throw AutomationError(QStringLiteral("CTest:Fail - no pages."), QStringLiteral("Test.Doc"), 0x80040201); }
    Q_INVOKABLE QObject* Self() { return this; }
    // Reports what idleProbe says at the moment a script calls it, which is during the run;
    // idleProbe must be set before any script calls HostIdle.
    Q_INVOKABLE bool HostIdle() const { return idleProbe(); }

    std::function<bool()> idleProbe;

    QString m_title;
    QStringList pages;
};

class Widget : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Size MEMBER m_size)
public:
    Widget() { ++alive; }
    ~Widget() override { --alive; }
    int m_size = 3;
    // Counts Widgets constructed minus destroyed, across all tests, so a test compares it with a
    // value taken beforehand, never with zero.
    static inline int alive = 0;
};

// The program's side in the ownership and event tests: objects it keeps, objects it holds for scripts, and
// events it raises.
class Host : public QObject
{
    Q_OBJECT
public:
    explicit Host(ScriptHost& host) : m_host(host)
    {
        QJSEngine::setObjectOwnership(&kept, QJSEngine::CppOwnership); // the program's, never a script's
    }
    // Runs the engine's collector and then lets the host release the objects it held for scripts
    // that the collector found dropped; the ownership test calls it from inside a run after each
    // drop.
    Q_INVOKABLE void Collect()
    {
        m_host.engine()->collectGarbage();
        m_host.releaseDroppedObjects();
    }
    Q_INVOKABLE QObject* Kept() { return &kept; }
    // What a script passes in replaces any object held before; the ownership test later reads it
    // back and resets the hold to let it go.
    Q_INVOKABLE void Hold(QObject* object) { held.reset(object); }
    Q_INVOKABLE void Tick() { ++ticks; }
    // Waits for the user: a modal dialog the "user" closes after ms milliseconds.
    Q_INVOKABLE void WaitForUser(int ms)
    {
        QDialog dialog;
        // With the dialog as context, the timer accepts only this dialog; exec waits in a nested
        // event loop until then, which is the time the limit test expects not to be counted.
        QTimer::singleShot(ms, &dialog, &QDialog::accept);
        dialog.exec();
    }
    void raiseResize(qint32 w, qint32 h) { emit Resize(w, h); }
    // The key code is passed by reference so that a handler's change reaches the caller's
    // variable.
    void raiseKeyPress(qint16& code, qint16 flags) { emit KeyPress(code, flags); }

    Widget kept;
    ObjectHold held;
    int ticks = 0;

signals:
    void Resize(qint32 Width, qint32 Height);
    // The event test's handler reads and writes these parameters as e.KeyCode and e.Shift.
    void KeyPress(qint16& KeyCode, qint16 Shift);

private:
    ScriptHost& m_host;
};


// host is declared last, so it is destroyed first, before the root object, the document and the
// folder it may refer to.
class ScriptHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.setRootObject(&app);
        // Only so that a fault that loops cannot hold the suite: far above any honest run, also a sanitizer
        // build's on a busy machine. A test of the limit itself puts it on the run meant to be stopped.
        host.setRunTimeLimit(60000);
    }

    // Most tests run procedures of a module named Main, which this adds to a new project.
    ScriptProject* project(const QString& name, const QString& mainSource)
    {
        ScriptProject* p = host.addProject(name);
        p->addModule(QStringLiteral("Main"), mainSource);
        return p;
    }

    QTemporaryDir dir;
    TestApplication app;
    TestDocument doc;
    ScriptHost host;
};

TEST_F(ScriptHostTest, EachModuleHasItsOwnNamespace)
{
    // Both modules declare x. Helper.f() returns Helper's 40 and Main adds its own 2, so 42 shows
    // that each module's variables are apart.
    ScriptProject* p = project(QStringLiteral("P"), QStringLiteral("var x = 2;\nfunction Main() { return Helper.f() + x; }"));
    p->addModule(QStringLiteral("Helper"), QStringLiteral("var x = 40;\nfunction f() { return x; }"));
    EXPECT_EQ(p->run(QStringLiteral("Main"), QStringLiteral("Main")).toInt(), 42);
    EXPECT_EQ(p->run(QStringLiteral("helper"), QStringLiteral("f")).toInt(), 40); // module names ignore case
}

TEST_F(ScriptHostTest, HostItemsAndTheRootObjectsMembersAreReachableByName)
{
    // Name resolves to the root object's property. AddPage('Chart') returns 1 and AddPage('Grid')
    // returns 2, Twice(10) gives 20, and owner.Self() is the same object as ThisDocument, which
    // adds 100: 2 + 20 + 100 = 122.
    ScriptProject* p = project(QStringLiteral("Zdata"), QStringLiteral(
        "function Main(owner) {\n"
        "  owner.Title = Application.Name + '/' + Name;\n"
        "  ThisDocument.AddPage('Chart');\n"
        "  return ThisDocument.AddPage('Grid') + Twice(10) + (owner.Self() === ThisDocument ? 100 : 0);\n"
        "}"));
    p->addHostItem(QStringLiteral("ThisDocument"), &doc);
    EXPECT_EQ(p->run(QStringLiteral("Main"), QStringLiteral("Main"), {QVariant::fromValue<QObject*>(&doc)}).toInt(), 122);
    EXPECT_EQ(doc.m_title, QStringLiteral("ZelvanOrvalis/ZelvanOrvalis"));
    EXPECT_EQ(doc.pages, (QStringList{QStringLiteral("Chart"), QStringLiteral("Grid")}));
}

TEST_F(ScriptHostTest, AFailingHostMemberIsACatchableErrorWithNumberSourceAndDescription)
{
    // Four failures: a host error caught in the script, the same error left uncaught, a script's
    // own thrown object, and a write to a member the host object lacks.
    ScriptProject* p = project(QStringLiteral("P"), QStringLiteral(
        "function Caught() { try { ThisDocument.Fail(); } catch (e) { return [e.number, e.source, e.description]; } }\n"
        "function Uncaught() { ThisDocument.Fail(); }\n"
        "function Thrown() { throw {number: 5, description: 'own'}; }\n"
        "function Missing() { ThisDocument.NoSuchThing = 1; }"));
    p->addHostItem(QStringLiteral("ThisDocument"), &doc);
    const QVariantList caught = p->run(QStringLiteral("Main"), QStringLiteral("Caught")).toList();
    ASSERT_EQ(caught.size(), 3);
    // Both sides are cast to qint32 so the number compares as the same signed 32-bit value however
    // the script hands it back.
    EXPECT_EQ(qint32(caught[0].toLongLong()), qint32(0x80040201));
    EXPECT_EQ(caught[1].toString(), QStringLiteral("Test.Doc"));
    EXPECT_EQ(caught[2].toString(), QStringLiteral("CTest:Fail - no pages."));
    try {
        p->run(QStringLiteral("Main"), QStringLiteral("Uncaught"));
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), qint32(0x80040201));
        EXPECT_EQ(e.description(), QStringLiteral("CTest:Fail - no pages."));
        EXPECT_EQ(host.lastError().module, QStringLiteral("Main"));
        EXPECT_EQ(host.lastError().line, 2);
    }
    // resultOf gives the number of the error a call throws, here the number field of the script's
    // own object; a call that throws nothing gives 0, as the last case of the next test expects.
    EXPECT_EQ(resultOf([&] { p->run(QStringLiteral("Main"), QStringLiteral("Thrown")); }), 5);
    EXPECT_EQ(resultOf([&] { p->run(QStringLiteral("Main"), QStringLiteral("Missing")); }), HResult::UnknownName);
}

TEST_F(ScriptHostTest, MissingAndNotRunnableProceduresGiveTheirResults)
{
    ScriptProject* p = project(QStringLiteral("P"), QStringLiteral("var notAFunction = 3;\nfunction Main(owner) { return 1; }"));
    struct Case { const char* module; const char* procedure; int args; qint32 result; };
    // Module, procedure, argument count and expected result. Math and Twice are reachable from the
    // module, yet only the module's own functions are procedures; Main declares one parameter, so
    // a call with none is refused and a call with one succeeds.
    const Case cases[] = {
        {"Main", "Nope", 0, ScriptResult::NoSuchProcedure},
        {"Other", "Main", 0, ScriptResult::NoSuchProcedure},
        {"Main", "notAFunction", 0, ScriptResult::NoSuchProcedure},
        {"Main", "Math", 0, ScriptResult::NoSuchProcedure},    // a global, not the module's
        {"Main", "Twice", 0, ScriptResult::NoSuchProcedure},   // the root object's, not the module's
        {"Main", "Main", 0, ScriptResult::NotRunnable},
        {"Main", "Main", 1, 0},
    };
    // QVariantList(c.args, 0) passes c.args arguments, each of them 0.
    for (const Case& c : cases)
        EXPECT_EQ(resultOf([&] { p->run(QString::fromLatin1(c.module), QString::fromLatin1(c.procedure), QVariantList(c.args, 0)); }),
                  c.result) << c.module << "." << c.procedure;
}

TEST_F(ScriptHostTest, SyntaxErrorsCarryTheirLine)
{
    ScriptProject* p = project(QStringLiteral("P"), QStringLiteral("function Main() {\n  return 1 +;\n}"));
    EXPECT_EQ(resultOf([&] { p->run(QStringLiteral("Main"), QStringLiteral("Main")); }), ScriptResult::SyntaxError);
    EXPECT_EQ(host.lastError().line, 2);
    // After the source is replaced the next run compiles again, so the earlier error does not
    // stick.
    p->setModuleSource(QStringLiteral("Main"), QStringLiteral("function Main() { return 1; }"));
    EXPECT_EQ(p->run(QStringLiteral("Main"), QStringLiteral("Main")).toInt(), 1);
}

TEST_F(ScriptHostTest, CreateObjectMakesRegisteredClassesOnly)
{
    // The script asks for 'test.widget' in lower case, so the lookup of registered names ignores
    // case.
    ClassRegistry::instance().add({QStringLiteral("Test.Widget.1"), QStringLiteral("Test.Widget"),
                                   QUuid::createUuid(), [] { return new Widget; }});
    ScriptProject* p = project(QStringLiteral("P"), QStringLiteral(
        "function Made() { var w = CreateObject('test.widget'); w.Size = w.Size + 4; return w.Size; }\n"
        "function Refused() { try { CreateObject('Scripting.FileSystemObject'); return 0; } catch (e) { return e.number; } }"));
    // Size starts at 3 in Widget; adding 4 gives 7.
    EXPECT_EQ(p->run(QStringLiteral("Main"), QStringLiteral("Made")).toInt(), 7);
    // A class that is not in the registry is refused with ClassNotRegistered, whatever its name.
    EXPECT_EQ(qint32(p->run(QStringLiteral("Main"), QStringLiteral("Refused")).toLongLong()), HResult::ClassNotRegistered);
}

TEST_F(ScriptHostTest, AReferencedProjectsModulesAreCalledAndItIsMarkedReferenced)
{
    ScriptProject* global = project(QStringLiteral("GlobalProject"), QStringLiteral("function Main() {}"));
    global->addModule(QStringLiteral("Tools"), QStringLiteral("function Add(a, b) { return a + b; }"));
    // Saved to a file so that the other project can reference it by path.
    global->saveInto(std::shared_ptr<CompoundFile>(CompoundFile::create(dir.filePath(QStringLiteral("G.pat")))));
    global->storage()->commit();
    ScriptProject* script = project(QStringLiteral("ZScript"), QStringLiteral(
        "function Main() { return Tools.Add(1, 2) * 10 + GlobalProject.Tools.Add(0, 4); }"));
    EXPECT_FALSE(global->isReferenced());
    script->addReferenceFromFile(dir.filePath(QStringLiteral("G.pat")));
    EXPECT_TRUE(global->isReferenced());
    // Tools.Add(1, 2) * 10 + GlobalProject.Tools.Add(0, 4) = 30 + 4 = 34, so the referenced
    // modules are reached both by bare name and under the project's name.
    EXPECT_EQ(script->run(QStringLiteral("Main"), QStringLiteral("Main")).toInt(), 34);
    EXPECT_EQ(resultOf([&] { script->addReferenceFromFile(dir.filePath(QStringLiteral("none.pat"))); }),
              StorageResult::FileNotFound);
    // Closing the only referencing project clears the mark.
    script->close();
    EXPECT_FALSE(global->isReferenced());
}

TEST_F(ScriptHostTest, SavedProjectsOpenWithModulesReferencesAndHostItems)
{
    const QString path = dir.filePath(QStringLiteral("s.ZScript"));
    {
        ScriptProject* p = project(QStringLiteral("ZScript"), QStringLiteral("function Main(d) { return ThisDocument.AddPage('x'); }"));
        p->addHostItem(QStringLiteral("ThisDocument"), &doc);
        p->addReferenceFromTypeLibrary(QStringLiteral("{C8780B41-1F42-11D4-BF42-00609737B5E5}"), 1, 0);
        p->saveInto(std::shared_ptr<CompoundFile>(CompoundFile::create(path)));
        p->storage()->commit();
        // A completed save clears the changed flag.
        p->saveCompleted(true);
        EXPECT_FALSE(p->isChanged());
        // A project that is already open cannot be opened again from its file.
        EXPECT_EQ(resultOf([&] { host.openProject(CompoundFile::open(path, CompoundFile::Access::ReadOnly), true); }),
                  StorageResult::ProjectOpen);
        p->close();
    }
    TestDocument other;
    // Host items given at open are bound by name, so other takes the place ThisDocument had when
    // saved.
    ScriptProject* back = host.openProject(CompoundFile::open(path, CompoundFile::Access::ReadOnly), true,
                                           {{QStringLiteral("ThisDocument"), &other}});
    EXPECT_EQ(back->name(), QStringLiteral("ZScript"));
    EXPECT_TRUE(back->isReadOnly());
    EXPECT_EQ(back->hostItem(QStringLiteral("ThisDocument")), &other);
    ASSERT_EQ(back->references().size(), 1u);
    EXPECT_EQ(back->references()[0].kind, ScriptProject::ReferenceKind::TypeLibrary);
    // Main declares a parameter, so one argument is given; the first AddPage on other returns 1.
    EXPECT_EQ(back->run(QStringLiteral("Main"), QStringLiteral("Main"), {1}).toInt(), 1);
    EXPECT_EQ(other.pages, QStringList{QStringLiteral("x")});
    // A project opened read-only refuses to save.
    EXPECT_EQ(resultOf([&] { back->save(); }), StorageResult::ReadOnly);
    auto empty = std::shared_ptr<CompoundFile>(CompoundFile::createInMemory());
    // An empty file holds no project to open.
    EXPECT_EQ(resultOf([&] { host.openProject(empty, false); }), ScriptResult::NoProject);
}

// Opening takes time in proportion to the modules: 100,000 of them open in well under a test's time (a
// search of the modules per added module took minutes).
TEST_F(ScriptHostTest, AProjectOfManyModulesOpensInLinearTime)
{
    const QString path = dir.filePath(QStringLiteral("many.ZScript"));
    {
        // The image is written straight into the file, so only the open, and not 100,000
        // additions, is timed.
        ScriptProjectImage image;
        image.name = QStringLiteral("Many");
        for (int i = 0; i < 100000; ++i)
            image.modules.emplace_back(QStringLiteral("M%1").arg(i), QStringLiteral("function f() { return %1; }").arg(i));
        auto file = CompoundFile::create(path);
        image.write(file->root());
        file->commit();
    }
    ScriptProject* p = host.openProject(CompoundFile::open(path, CompoundFile::Access::ReadOnly), true);
    ASSERT_EQ(p->moduleNames().size(), 100000);
    // Names ignore case in an opened project too: m99999 finds M99999.
    EXPECT_TRUE(p->hasModule(QStringLiteral("m99999")));
    EXPECT_EQ(p->moduleSource(QStringLiteral("M4711")), QStringLiteral("function f() { return 4711; }"));
    // m5 differs from the existing M5 only in case, so it counts as a duplicate.
    EXPECT_EQ(resultOf([&] { p->addModule(QStringLiteral("m5")); }), HResult::InvalidArg);
}

TEST_F(ScriptHostTest, OpeningAProjectAsksTheProgramForItsUnloadedReferences)
{
    const QString gpath = dir.filePath(QStringLiteral("G.pat"));
    ScriptProject* global = project(QStringLiteral("GlobalProject"), QStringLiteral("function Five() { return 5; }"));
    global->saveInto(std::shared_ptr<CompoundFile>(CompoundFile::create(gpath)));
    global->storage()->commit();
    ScriptProject* s = project(QStringLiteral("ZScript"), QStringLiteral("function Main() { return GlobalProject.Main.Five(); }"));
    s->addReferenceFromFile(gpath);
    s->saveInto(std::shared_ptr<CompoundFile>(CompoundFile::create(dir.filePath(QStringLiteral("s.ZScript")))));
    s->storage()->commit();
    s->close();
    global->close();

    QStringList asked;
    // Called for each referenced file that is not loaded; it opens the file itself and returns the
    // project, which the run then reaches as GlobalProject.
    host.setOpenProjectHandler([&](const QString& path, ScriptProject*) {
        asked << path;
        return host.openProject(CompoundFile::open(path, CompoundFile::Access::ReadOnly), true);
    });
    ScriptProject* back = host.openProject(CompoundFile::open(dir.filePath(QStringLiteral("s.ZScript")), CompoundFile::Access::ReadOnly), true);
    // The program is asked once, with the path saved in the reference.
    EXPECT_EQ(asked, QStringList{gpath});
    EXPECT_EQ(back->run(QStringLiteral("Main"), QStringLiteral("Main")).toInt(), 5);
}

TEST_F(ScriptHostTest, ARunawayScriptIsInterruptedAndTheHostStaysUsable)
{
    ScriptProject* p = project(QStringLiteral("P"), QStringLiteral(
        "function Loop() { while (true) {} }\n"
        "function Stubborn() { for (;;) { try { while (true) {} } catch (e) {} } }\n"
        "function Quick() { return 9; }"));
    // afterRun is emitted after each run, interrupted or not: two stopped runs and one quick run
    // make 3.
    QSignalSpy afterRun(&host, &ScriptHost::afterRun);
    host.setRunTimeLimit(300); // only the runs that never end run under this short limit
    EXPECT_EQ(resultOf([&] { p->run(QStringLiteral("Main"), QStringLiteral("Loop")); }), ScriptResult::Interrupted);
    EXPECT_TRUE(host.isIdle());
    // Stubborn catches inside an endless loop; the interruption still ends the run, so a script's
    // catch cannot keep it alive.
    EXPECT_EQ(resultOf([&] { p->run(QStringLiteral("Main"), QStringLiteral("Stubborn")); }), ScriptResult::Interrupted);
    host.setRunTimeLimit(60000);
    EXPECT_EQ(p->run(QStringLiteral("Main"), QStringLiteral("Quick")).toInt(), 9);
    EXPECT_EQ(afterRun.count(), 3);
}

TEST_F(ScriptHostTest, TheIdleFlagIsFalseWhileAScriptRuns)
{
    // The probe reads the host's state while the script is inside HostIdle.
    doc.idleProbe = [this] { return host.isIdle(); };
    ScriptProject* p = project(QStringLiteral("P"), QStringLiteral("function Main() { return ThisDocument.HostIdle(); }"));
    p->addHostItem(QStringLiteral("ThisDocument"), &doc);
    EXPECT_TRUE(host.isIdle());
    EXPECT_FALSE(p->run(QStringLiteral("Main"), QStringLiteral("Main")).toBool());
    EXPECT_TRUE(host.isIdle());
    QSignalSpy switched(&host, &ScriptHost::runEnabledChanged);
    host.setRunEnabled(false);
    host.setRunEnabled(true);
    // Each change of the switch is emitted once.
    EXPECT_EQ(switched.count(), 2);
}

TEST_F(ScriptHostTest, DroppedScriptObjectsAreFreedAndHeldOrKeptOnesStay)
{
    ClassRegistry::instance().add({QStringLiteral("Test.Widget.1"), QStringLiteral("Test.Widget"),
                                   QUuid::createUuid(), [] { return new Widget; }});
    Host program(host);
    // Taken after program is made, so its kept widget is already counted.
    const int before = Widget::alive;
    ScriptProject* p = project(QStringLiteral("P"), QStringLiteral(
        "function Churn() {\n"
        "  for (var i = 0; i < 200; ++i) { var w = CreateObject('Test.Widget'); w.Size = i; Program.Collect(); }\n"
        "  w = null;\n"
        "  var k = Program.Kept(); k.Size = 8; k = null; Program.Collect();\n"
        "  var h = CreateObject('Test.Widget'); h.Size = 42; Program.Hold(h); h = null; Program.Collect();\n"
        "  return Program.Kept().Size;\n"
        "}\n"
        "function Again(w) { Program.Collect(); return w.Size; }"));
    p->addHostItem(QStringLiteral("Program"), &program);
    // Each loop pass drops the previous widget and collects it; Kept's Size is set to 8 from the
    // script and read back as the result.
    EXPECT_EQ(p->run(QStringLiteral("Main"), QStringLiteral("Churn")).toInt(), 8);
    // the 200 dropped widgets are gone, the held one and the program's own stay
    EXPECT_EQ(Widget::alive, before + 1);
    ASSERT_NE(program.held.get(), nullptr);
    EXPECT_EQ(qobject_cast<Widget*>(program.held.get())->m_size, 42);
    // A held widget passed back into a script stays alive through a collection inside that run and
    // keeps its Size of 42.
    EXPECT_EQ(p->run(QStringLiteral("Main"), QStringLiteral("Again"), {QVariant::fromValue(program.held.get())}).toInt(), 42);
    // once the program lets go and no script refers to it, the held one goes too
    program.held.reset();
    host.engine()->collectGarbage();
    host.releaseDroppedObjects();
    EXPECT_EQ(Widget::alive, before);
    // No object is still held for scripts once the last one is released.
    EXPECT_EQ(host.scriptObjectCount(), 0);
}

TEST_F(ScriptHostTest, AHostItemsModuleHandlesItsObjectsEvents)
{
    Host program(host);
    ScriptProject* p = project(QStringLiteral("Zdata"), QStringLiteral("function Main() { return 1; }"));
    p->addHostItem(QStringLiteral("ThisDocument"), &program);
    // the item's module, named as the item; the item's name stays the object
    p->addModule(QStringLiteral("ThisDocument"), QStringLiteral(
        "var sizes = [];\n"
        "function Host_Resize(width, height) { sizes.push(width + 'x' + height); ThisDocument.Tick(); }\n"
        "function Host_KeyPress(e) { if (e.KeyCode === 65) e.KeyCode = 0; e.Shift = 9; }\n"
        "function Sizes() { return sizes.join(','); }"));
    // Each Resize calls the handler once, in order, and a negative height arrives unchanged; Tick
    // counts the calls, which gives 2.
    program.raiseResize(640, -16);
    program.raiseResize(1, 2);
    EXPECT_EQ(program.ticks, 2);
    EXPECT_EQ(p->run(QStringLiteral("ThisDocument"), QStringLiteral("Sizes")).toString(), QStringLiteral("640x-16,1x2"));
    qint16 code = 65;
    // The handler turns KeyCode 65 into 0; for 66 it changes nothing.
    program.raiseKeyPress(code, 1);
    EXPECT_EQ(code, 0); // the handler's change reaches the emitter
    code = 66;
    program.raiseKeyPress(code, 1);
    EXPECT_EQ(code, 66);
    EXPECT_TRUE(host.isRunEnabled());
    // a failing handler is reported and the object goes on
    int failed = 0;
    QObject::connect(&host, &ScriptHost::runFailed, [&failed] { ++failed; });
    // The throwing handler is reported once through runFailed, and the next event still reaches
    // the host.
    p->setModuleSource(QStringLiteral("ThisDocument"), QStringLiteral("function Host_Resize() { throw new Error('no'); }"));
    program.raiseResize(3, 4);
    EXPECT_EQ(failed, 1);
    // a closed project hears nothing more
    p->setModuleSource(QStringLiteral("ThisDocument"), QStringLiteral("function Host_Resize() { ThisDocument.Tick(); }"));
    // After the close the handler is not called, so ticks stays at 2.
    p->close();
    program.raiseResize(5, 6);
    EXPECT_EQ(program.ticks, 2);
}

TEST_F(ScriptHostTest, TheUserStopsALongRunWithCtrlBreakOrFromAnotherThread)
{
    host.setRunTimeLimit(0); // no limit: only the user stops these runs
    Host program(host);
    ScriptProject* p = project(QStringLiteral("P"), QStringLiteral(
        "function Busy() { for (;;) Program.Tick(); }\n"
        "function Loop() { for (;;) {} }\n"
        "function Quick() { return 9; }"));
    p->addHostItem(QStringLiteral("Program"), &program);
    QWidget window;
    window.show();
    // The key is only posted, so it is delivered while Busy runs; ticks above 0 shows that the run
    // had begun before it was stopped.
    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Pause, Qt::ControlModifier));
    EXPECT_EQ(resultOf([&] { p->run(QStringLiteral("Main"), QStringLiteral("Busy")); }), ScriptResult::Interrupted);
    EXPECT_EQ(host.lastError().description, QStringLiteral("The script was stopped by the user."));
    EXPECT_GT(program.ticks, 0);
    // The other thread asks again and again until the run has ended: a request that comes before the run has
    // begun finds nothing to stop, however long the run takes to begin on a busy machine.
    std::atomic<bool> ended = false;
    std::thread stopper([this, &ended] {
        while (!ended) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            host.requestStop();
        }
    });
    EXPECT_EQ(resultOf([&] { p->run(QStringLiteral("Main"), QStringLiteral("Loop")); }), ScriptResult::Interrupted);
    ended = true;
    stopper.join();
    EXPECT_EQ(p->run(QStringLiteral("Main"), QStringLiteral("Quick")).toInt(), 9);
    host.requestStop(); // nothing runs: nothing to stop, the next run is not touched
    EXPECT_EQ(p->run(QStringLiteral("Main"), QStringLiteral("Quick")).toInt(), 9);
}

TEST_F(ScriptHostTest, TimeWaitingForTheUserDoesNotCountAgainstTheLimit)
{
    // The waits together, and the first alone, are longer than the limit; what the run does besides waiting
    // takes milliseconds, far below it, and seconds where a busy machine starves the process.
    host.setRunTimeLimit(6000);
    // Waits spends about 7.5 seconds in dialogs, past the 6-second limit, and yet returns 5.
    Host program(host);
    ScriptProject* p = project(QStringLiteral("P"), QStringLiteral(
        "function Waits() { Program.WaitForUser(6500); Program.WaitForUser(1000); return 5; }\n"
        "function Busy() { var t = Date.now(); while (Date.now() - t < 60000) {} return 6; }"));
    p->addHostItem(QStringLiteral("Program"), &program);
    EXPECT_EQ(p->run(QStringLiteral("Main"), QStringLiteral("Waits")).toInt(), 5);
    // The limit still stops a run that does not wait.
    host.setRunTimeLimit(2000);
    EXPECT_EQ(resultOf([&] { p->run(QStringLiteral("Main"), QStringLiteral("Busy")); }), ScriptResult::Interrupted);
    // A run stopped by the limit carries its own description, not the user's.
    EXPECT_TRUE(host.lastError().description.startsWith(QStringLiteral("The script was interrupted: it ran longer than")));
}

// Hot code stopped again and again, in one engine and in a second: every stop fails the run and the engine goes on.
TEST_F(ScriptHostTest, HotCodeStoppedManyTimesLeavesTheEnginesWhole)
{
    // A second host, set up like the fixture's, shows that the stops leave a separate engine whole
    // as well.
    ScriptHost second;
    for (ScriptHost* h : {&host, &second}) {
        h->setRootObject(&app);
        ScriptProject* p = h->addProject(QStringLiteral("P"));
        p->addModule(QStringLiteral("Main"), QStringLiteral(
            "function Spin(ms) { var t = Date.now(), n = 0; while (Date.now() - t < ms) n += Twice(1); return n; }\n"
            "function Warm() { for (var i = 0; i < 20; ++i) Spin(1); return 1; }\n"
            "function Loop() { return Spin(60000); }"));
        // Only the loop that never ends by itself runs under the short limit; the warm-up, which spins for
        // 20 ms of the clock and more on a busy machine, and the last run have time to spare.
        for (int i = 0; i < 6; ++i) {
            h->setRunTimeLimit(60000);
            // The warm-up calls Spin twenty times so that the loop is hot code when the short
            // limit stops it.
            EXPECT_EQ(p->run(QStringLiteral("Main"), QStringLiteral("Warm")).toInt(), 1);
            h->setRunTimeLimit(150);
            EXPECT_EQ(resultOf([&] { p->run(QStringLiteral("Main"), QStringLiteral("Loop")); }), ScriptResult::Interrupted);
            EXPECT_TRUE(h->isIdle());
        }
        h->setRunTimeLimit(60000);
        // Spin(0) ends at once and returns 0, which shows that the engine still runs code after
        // six stops.
        EXPECT_EQ(p->run(QStringLiteral("Main"), QStringLiteral("Spin"), {0}).toInt(), 0);
    }
}

TEST_F(ScriptHostTest, TheRunSwitchStaysOffUntilTheOutermostProgramRunEnds)
{
    QSignalSpy switched(&host, &ScriptHost::runEnabledChanged);
    {
        // The switches nest: the inner one turns nothing on when it ends, and only the outer one's
        // end does, so 2 signals come from the first turn-off and the last turn-on.
        ScriptHost::RunSwitchOff outer(&host);
        {
            ScriptHost::RunSwitchOff inner(&host);
            EXPECT_FALSE(host.isRunEnabled());
        }
        EXPECT_FALSE(host.isRunEnabled());
    }
    EXPECT_TRUE(host.isRunEnabled());
    EXPECT_EQ(switched.count(), 2);
}

} // namespace

#include "ScriptHostTest.moc"
