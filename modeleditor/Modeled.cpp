/*
 * The main window of the model editor. It builds its menus and tool bars from specifications
 * through BandHost, and sends every tool click through dispatch by the tool's name. Each command
 * changes the EditorModel and then redraws the CircuitScene with a rebuild. Commands that would
 * discard a drawing first go through offerToSave, and saving compiles the model and appends the
 * compiled sections when compiling succeeds. The recent files are read from the registry in the
 * constructor and written back on each accepted close, and element pictures are cached by
 * lower-case type name.
 */
#include "Modeled.h"

#include "BandHost.h"
#include "CatalogueLoader.h"
#include "CircuitCompiler.h"
#include "CircuitScene.h"
#include "CommonDialogService.h"
#include "ElementPictures.h"
#include "MessageService.h"
#include "ModelFileReader.h"
#include "ModelFileWriter.h"
#include "ParamDlg.h"
#include "cRegistry.h"
#include "frmAbout.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>

namespace {

using Kind = Band::Kind;
const QString RecentFilesKey = QStringLiteral("Software\\Zelvan Instruments\\Model Editor\\MRU");

// The element tools of the component tool bar, in the order of their identifiers 1 to 8.
const char* const ElementTools[] = {"Cres", "Ccap", "Cind", "Cwar", "Ctanhyp", "Ccothyp", "Ccpe", "Cger"};

// Maps the compiler's icon onto the message box icon; None, and anything not listed, gives no
// icon.
MessageService::Icon iconOf(CompileMessage::Icon icon)
{
    switch (icon) {
    case CompileMessage::Icon::Warning: return MessageService::Icon::Warning;
    case CompileMessage::Icon::Error: return MessageService::Icon::Critical;
    case CompileMessage::Icon::None: break;
    }
    return MessageService::Icon::None;
}

// Both the constructor's load and closeEvent's save go through this one function, so they read and
// write the same HKEY_CURRENT_USER section.
cRegistry recentFilesRegistry()
{
    cRegistry registry;
    registry.setClassKey(cRegistry::HKEY_CURRENT_USER);
    registry.setSectionKey(RecentFilesKey);
    return registry;
}

} // namespace

// m_model is built from m_catalogue in the initializer list, which only works because m_catalogue
// is declared before m_model and so has already received the moved catalogue.
Modeled::Modeled(ElementCatalogue catalogue, const QString& modelsFolder, int refusedPlugIns, QWidget* parent)
    : QMainWindow(parent), m_catalogue(std::move(catalogue)), m_model(m_catalogue), m_modelsFolder(modelsFolder)
{
    setWindowTitle(QStringLiteral("Impedance Model Editor - Untitled"));
    resize(645, 557);
    m_bands = new BandHost(this);
    buildBands();

    // The scene asks for pictures through pictureOf, so it shares the same per-type cache as the
    // tool bars.
    m_scene = new CircuitScene(m_model, [this](const QString& type) { return pictureOf(type); }, this);
    m_view = new QGraphicsView(m_scene);
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->viewport()->setMouseTracking(true);
    m_bands->setClientWidget(m_view);
    // The waste bin is a child of the view rather than a scene item, so it floats over the
    // drawing; refreshDrawing keeps it in the bottom-right corner.
    m_bin = new QLabel(m_view);
    m_bin->setObjectName(QStringLiteral("DeleteIcon"));
    m_bin->setPixmap(ElementPictures::wasteBin());
    m_bin->setFixedSize(42, 42);
    m_bin->setAlignment(Qt::AlignCenter);
    m_bin->setToolTip(QStringLiteral("Drop an element or a wire end here to delete it"));
    m_scene->setWasteBin(m_bin);
    m_paramDlg = new ParamDlg(this);

    connect(m_bands, &BandHost::toolClicked, this, &Modeled::dispatch);
    connect(m_scene, &CircuitScene::paramButtonClicked, this, &Modeled::editParameter);
    // Both context menus pop up at the screen point the scene passes in; the handlers in dispatch
    // then read the scene's ComponentMenuTarget or WireUnderMouse.
    connect(m_scene, &CircuitScene::componentMenuRequested, this,
            [this](const QPoint& at) { m_bands->band("mnuComponent")->popup(at); });
    connect(m_scene, &CircuitScene::wireMenuRequested, this,
            [this](const QPoint& at) { m_bands->band("mnuWire")->popup(at); });

    // Loading the window: the recent files, a clean drawing in its fixed layout, the element tools.
    m_model.NextWire = 1;
    m_model.ParamCounter = 0;
    cRegistry registry = recentFilesRegistry();
    m_recent.Load(registry);
    // Four entries, matching the four menu items miFMRU1 to miFMRU4 that RefreshRecentFilesMenu
    // fills.
    m_recent.setMaxFileCount(4);
    RefreshRecentFilesMenu();
    // A Dirty of zero means unchanged; offerToSave only asks when Dirty is nonzero, and the
    // commands mark changes with -1.
    m_model.Dirty = 0;
    m_model.ApplyFixedLayout();
    addElementTools();
    refreshDrawing();

    // The warnings are queued with a zero-delay timer, so they appear once the event loop runs,
    // after the constructor has returned.
    if (!m_catalogue.refusedLibraries().isEmpty())
        QTimer::singleShot(0, this, [this] {
            MessageService::show(QStringLiteral("These plug-in libraries were not loaded:\n%1")
                                     .arg(m_catalogue.refusedLibraries().join(QLatin1Char('\n'))),
                                 ProgramTitle, MessageService::Icon::Warning, MessageService::Ok, this);
        });
    if (refusedPlugIns > 0)
        QTimer::singleShot(0, this, [this, refusedPlugIns] {
            MessageService::show(QStringLiteral("%1 plug-in element(s) could not be offered: the editor holds at most %2.")
                                     .arg(refusedPlugIns)
                                     .arg(ElementCatalogue::PlugInRoom),
                                 ProgramTitle, MessageService::Icon::Warning, MessageService::Ok, this);
        });
}

Modeled::~Modeled() = default;

// The element tools get the identifiers 1 to 8 in ElementTools order, and dispatch's fallback
// turns an identifier into an x position: id 3 ("Cind") is placed at x = (3 - 1) * 4 = 8. The wire
// tool is 9, and the menu commands are 101 to 116.
void Modeled::buildBands()
{
    using Spec = BandHost::ToolSpec;
    QList<Spec> components;
    int id = 1;
    for (const char* name : ElementTools)
        components << Spec(name, name, standardElementDescription(name), id++);
    components << Spec("btnWire", "Wire", "Wire", 9);
    m_bands->build({
        {"MainMenu", "MainMenu", Kind::MenuBar,
         {Spec("mnuFile", "&File", {}, 101, "mnuFile"), Spec("mnuCompile", "&Tools", {}, 102, "CompileCmd"),
          Spec("cmdAbout", "&About", {}, 103)}},
        {"mnuFile", "FileMenu", Kind::Popup,
         {Spec("NewCmd", "&New", {}, 104), Spec("OpenCmd", "&Open", {}, 105), Spec(), Spec("SaveCmd", "&Save", {}, 106),
          Spec("SaveAsCmd", "Save &As", {}, 107), Spec("miSep", {}, {}, 108, {}, BandTool::Kind::Separator),
          Spec("miFMRU1", " ", {}, 109), Spec("miFMRU2", " ", {}, 110), Spec("miFMRU3", " ", {}, 111),
          Spec("miFMRU4", " ", {}, 112), Spec(), Spec("ExitCmd", "&Exit", {}, 113)}},
        {"CompileCmd", "&Compile", Kind::Popup, {Spec("cmdCompile", "&Compile", {}, 114)}},
        {"MainToolBar", "Toolbar", Kind::ToolBar,
         {Spec("NewCmd", {}, "New Model"), Spec("OpenCmd", {}, "Open a Model"), Spec("SaveCmd", {}, "Save Model"), Spec(),
          Spec("cmdCompile", {}, "Test Compile Model")}},
        {"ToolbarBand", "Component Toolbar", Kind::ToolBar, components},
        {"mnuComponent", "Component Menu", Kind::Popup, {Spec("cmdDelete", "&Delete", {}, 115)}},
        {"mnuWire", "Wire Functions", Kind::Popup, {Spec("cmdWireDelete", "&Delete", {}, 116)}},
    });
    // Both tool bars get 64x32 icons and stay fixed in place.
    for (const char* name : {"ToolbarBand", "MainToolBar"}) {
        auto* bar = static_cast<QToolBar*>(m_bands->band(name)->widget());
        bar->setIconSize(QSize(64, 32));
        bar->setMovable(false);
    }
    // The break moves the component tool bar onto a row of its own, below the main tool bar.
    insertToolBarBreak(static_cast<QToolBar*>(m_bands->band("ToolbarBand")->widget()));
}

// The cache key is the lower-cased name, so "Cres" and "cres" share one entry. An unknown type
// caches a null pixmap, so it is looked up in the catalogue only once.
QPixmap Modeled::pictureOf(const QString& typeName)
{
    const auto found = m_pictures.constFind(typeName.toLower());
    if (found != m_pictures.constEnd())
        return *found;
    const ComponentType* type = m_catalogue.type(typeName);
    const QPixmap picture = type ? ElementPictures::picture(*type) : QPixmap();
    m_pictures.insert(typeName.toLower(), picture);
    return picture;
}

// The standard tools receive their pictures; plug-in elements get tools of their own on a band of their own.
void Modeled::addElementTools()
{
    // Picture slot 0 gets a grey background and slot 2 a white one, both built from the same
    // element picture.
    const auto givePictures = [this](BandTool* tool, const QString& type) {
        const QPixmap picture = pictureOf(type);
        tool->setPicture(0, picture, QColor(0xC0, 0xC0, 0xC0));
        tool->setPicture(2, picture, QColor(0xFF, 0xFF, 0xFF));
    };
    // A standard type that has no tool of the same name on the component band is skipped.
    for (const ComponentType& type : m_catalogue.standard())
        if (BandTool* tool = m_bands->band("ToolbarBand")->tool(type.TypeName))
            givePictures(tool, type.TypeName);
    // The user band is made on the first plug-in only, so without plug-ins it never exists. Each
    // tool gets the id toolCount + 1, giving 1, 2, 3 and so on, and dispatch's fallback turns that
    // id into an x position the same way as for the standard tools.
    for (const ComponentType& type : m_catalogue.plugIns()) {
        Band* band = m_bands->band("UserToolbarband");
        if (!band) {
            band = m_bands->addBand("UserToolbarband", Kind::ToolBar, QStringLiteral("User Components"));
            auto* bar = static_cast<QToolBar*>(band->widget());
            bar->setIconSize(QSize(64, 32));
            bar->setMovable(false);
            insertToolBarBreak(bar);
        }
        BandTool* tool = m_bands->addTool(band->toolCount() + 1, type.TypeName, type.TypeName);
        tool->setToolTip(type.TypeName);
        givePictures(tool, type.TypeName);
        band->insertTool(tool);
    }
}

void Modeled::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Each time the window shows, the view scrolls back to its top-left corner before the redraw.
    m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->minimum());
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->minimum());
    refreshDrawing();
}

void Modeled::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    refreshDrawing();
}

void Modeled::refreshDrawing()
{
    m_scene->rebuild();
    // Keeps the bin 12 pixels inside the view's bottom-right corner: a 600x400 view with the 42x42
    // bin puts it at (546, 346).
    if (m_bin && m_view)
        m_bin->move(m_view->width() - m_bin->width() - 12, m_view->height() - m_bin->height() - 12);
}

void Modeled::SetModelFileName(const QString& path, const QString& title)
{
    m_model.ModelFileName = path;
    m_model.ModelTitle = title;
    // An empty path shows "untitled" whatever title is given; otherwise the title shows, which is
    // the file name or the full path depending on the caller.
    setWindowTitle(QStringLiteral("Impedance Model Editor") + QStringLiteral(" - [")
                   + (path.isEmpty() ? QStringLiteral("untitled") : title) + QLatin1Char(']'));
}

void Modeled::OpenModelFile()
{
    m_model.ClearModel();
    // The model is cleared first so the file's contents are not mixed with the old drawing. The
    // callback is asked on a bad line: Ok goes on with the next line, Cancel stops reading.
    const auto result = ModelFileReader::readFile(m_model, m_model.ModelFileName, [this] {
        return MessageService::show(QStringLiteral("Model File Error - Continue on next line? "), ProgramTitle,
                                    MessageService::Icon::None, MessageService::Ok | MessageService::Cancel, this)
            == MessageService::Ok;
    });
    // Redraws even when reading failed, so whatever was read before the failure shows before the
    // error box.
    refreshDrawing();
    if (!result.ok)
        MessageService::show(result.error, ProgramTitle, MessageService::Icon::Critical, MessageService::Ok, this);
}

bool Modeled::SaveModelFile()
{
    // The editor section is always written. The compiled sections are appended only when compiling
    // succeeds; otherwise the compile message is shown and the file is still written with the
    // editor section alone.
    QByteArray text = ModelFileWriter::editorSection(m_model);
    const CompileResult compiled = CircuitCompiler::CompileModel(m_model);
    refreshDrawing();
    if (compiled.ok)
        text += ModelFileWriter::compiledSections(compiled);
    else
        showCompileMessage(compiled);
    QString error;
    if (!ModelFileWriter::writeFile(m_model.ModelFileName, text, &error)) {
        MessageService::show(QStringLiteral("Unable to save the model file %1.\n%2").arg(m_model.ModelFileName, error),
                             ProgramTitle, MessageService::Icon::Critical, MessageService::Ok, this);
        return false;
    }
    // Dirty is cleared only after the file was written successfully.
    m_model.Dirty = 0;
    return true;
}

void Modeled::showCompileMessage(const CompileResult& result)
{
    MessageService::show(result.message.text, result.message.title.isEmpty() ? ProgramTitle : result.message.title,
                         iconOf(result.message.icon), MessageService::Ok, this);
}

bool Modeled::offerToSave(const QString& question, const QString& title)
{
    // Nothing to lose: an empty drawing or an unchanged one needs no prompt.
    if (m_model.ElementsInUse() == 0 || !m_model.Dirty)
        return true;
    const int answer = MessageService::show(question, title, MessageService::Icon::Warning,
                                            MessageService::Yes | MessageService::No | MessageService::Cancel, this);
    if (answer == MessageService::Cancel)
        return false;
    // No answers true without saving; Yes answers with whether the save succeeded, so a failed or
    // cancelled Save As also stops the caller.
    return answer != MessageService::Yes || SaveModel();
}

void Modeled::OpenFromCommandLine(QString path)
{
    if (path.isEmpty())
        return;
    // Strips one quote from each end: "\"a.MDL\"" becomes a.MDL.
    if (path.endsWith(QLatin1Char('"')))
        path.chop(1);
    if (path.startsWith(QLatin1Char('"')))
        path.remove(0, 1);
    // The full path is used as the title, so it shows in the caption.
    SetModelFileName(path, path);
    OpenModelFile();
}

void Modeled::NewModel()
{
    // Only a drawing that has elements asks for confirmation, and No leaves everything as it is;
    // this prompt does not offer to save.
    if (m_model.ElementsInUse() > 0
        && MessageService::show(QStringLiteral("Are you sure you want to clear this model?"), QStringLiteral("Clear Model?"),
                                MessageService::Icon::Warning, MessageService::Yes | MessageService::No, this)
               == MessageService::No)
        return;
    SetModelFileName({}, {});
    QCoreApplication::processEvents();
    m_model.ClearModel();
    refreshDrawing();
}

void Modeled::OpenModel()
{
    if (!offerToSave(QStringLiteral("Do you want to save changes to this model?"), QStringLiteral("Save Changes?")))
        return;
    // A cancelled dialog gives an empty path, which keeps the current drawing; Dirty is still
    // cleared afterwards in either case.
    const QString path = chooseModelFile(CommonDialogService::Kind::OpenFile, QStringLiteral("File Open"));
    if (!path.isEmpty()) {
        SetModelFileName(path, QFileInfo(path).fileName());
        OpenModelFile();
        m_recent.AddFile(path);
        RefreshRecentFilesMenu();
    }
    m_model.Dirty = 0;
}

QString Modeled::chooseModelFile(CommonDialogService::Kind kind, const QString& title)
{
    CommonDialogService::Request request;
    request.kind = kind;
    request.title = title;
    request.filter = ModelFilter;
    request.startFolder = m_modelsFolder;
    const auto answer = CommonDialogService::ask(request, this);
    // Only the first chosen path is used.
    return answer.accepted && !answer.paths.isEmpty() ? answer.paths.first() : QString();
}

bool Modeled::SaveModelAs()
{
    QString path = chooseModelFile(CommonDialogService::Kind::SaveFile, QStringLiteral("File Save As"));
    if (path.isEmpty())
        return false;
    // A name with no suffix gets ".MDL": "model" becomes model.MDL, while "model.txt" is kept as
    // it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".MDL");
    SetModelFileName(path, QFileInfo(path).fileName());
    // The path joins the recent files whether or not the save succeeded.
    const bool saved = SaveModelFile();
    m_recent.AddFile(path);
    RefreshRecentFilesMenu();
    return saved;
}

bool Modeled::SaveModel()
{
    // An untitled model goes through Save As to get a file name first.
    return m_model.ModelFileName.isEmpty() ? SaveModelAs() : SaveModelFile();
}

void Modeled::ExitEditor()
{
    if (!offerToSave(QStringLiteral("Do you want to save the current model?"), QStringLiteral("Exit Model Editor")))
        return;
    // close() calls closeEvent at once, and m_closing makes closeEvent skip the prompt that
    // offerToSave has just answered. The flag is reset in case the close was not carried out.
    m_closing = true;
    close();
    m_closing = false;
}

void Modeled::closeEvent(QCloseEvent* event)
{
    // A close from the title bar or the system still gets the save prompt, and Cancel or a failed
    // save keeps the window open.
    if (!m_closing
        && !offerToSave(QStringLiteral("Do you want to save the current model?"), QStringLiteral("Exit Model Editor"))) {
        event->ignore();
        return;
    }
    // The recent files are written on every accepted close.
    cRegistry registry = recentFilesRegistry();
    m_recent.Save(registry);
    event->accept();
}

void Modeled::OpenRecentFile(const QString& path)
{
    if (!offerToSave(QStringLiteral("Do you want to save changes to this model?"), QStringLiteral("Save Changes?")))
        return;
    SetModelFileName(path, path);
    OpenModelFile();
    m_model.Dirty = 0;
    m_recent.AddFile(path);
    RefreshRecentFilesMenu();
}

void Modeled::RefreshRecentFilesMenu()
{
    Band* file = m_bands->band("mnuFile");
    // An item is shown only when its index is within the file count and that file still exists.
    // Hidden items keep a blank caption, and the tag holds the index that dispatch reads back.
    for (int i = 1; i <= m_recent.MaxFileCount(); ++i) {
        BandTool* tool = file->tool(QStringLiteral("miFMRU%1").arg(i));
        if (!tool)
            continue;
        const bool shown = i <= m_recent.FileCount() && m_recent.FileExists(i);
        tool->setVisible(shown);
        tool->setCaption(shown ? m_recent.MenuCaption(i) : QStringLiteral(" "));
        tool->setTag(QString::number(i));
    }
    // The separator shows only while there is at least one recent file.
    file->tool("miSep")->setVisible(m_recent.FileCount() > 0);
}

void Modeled::TestCompile()
{
    const CompileResult result = CircuitCompiler::CompileModel(m_model);
    refreshDrawing();
    if (result.ok)
        MessageService::show(QStringLiteral("Model Test Compile Complete.  The model is properly constructed."),
                             ProgramTitle, MessageService::Icon::None, MessageService::Ok, this);
    else
        showCompileMessage(result);
}

void Modeled::dispatch(const QString& name, BandTool* tool)
{
    // Accepts only the names miFMRU1 to miFMRU4. The index comes from the tool's tag and is
    // checked against the current file count before opening.
    if (name.startsWith(QLatin1String("miFMRU")) && name.size() == 7 && name[6] >= QLatin1Char('1')
        && name[6] <= QLatin1Char('4')) {
        const int i = tool->tag().toInt();
        if (i >= 1 && i <= m_recent.FileCount())
            OpenRecentFile(m_recent.file(i));
    } else if (name == QLatin1String("cmdDelete")) {
        // A target of 0 means no element; it is reset after deleting so a second Delete does
        // nothing. The wire handle is reset to -1 instead.
        if (m_scene->ComponentMenuTarget > 0) {
            m_model.DeleteElement(m_scene->ComponentMenuTarget);
            m_scene->ComponentMenuTarget = 0;
        }
        m_model.Dirty = -1;
    } else if (name == QLatin1String("cmdWireDelete")) {
        if (m_scene->WireUnderMouse > 0) {
            m_model.DeleteWire(m_scene->WireUnderMouse);
            m_scene->WireUnderMouse = -1;
        }
        m_model.Dirty = -1;
    } else if (name == QLatin1String("cmdCompile")) {
        TestCompile();
        // A test compile also marks the model as changed.
        m_model.Dirty = -1;
    } else if (name == QLatin1String("NewCmd")) {
        NewModel();
    } else if (name == QLatin1String("OpenCmd")) {
        OpenModel();
    } else if (name == QLatin1String("SaveCmd")) {
        SaveModel();
    } else if (name == QLatin1String("SaveAsCmd")) {
        SaveModelAs();
    } else if (name == QLatin1String("ExitCmd")) {
        ExitEditor();
    } else if (name == QLatin1String("cmdAbout")) {
        frmAbout about(ProgramTitle, QCoreApplication::applicationVersion(), this);
        about.exec();
    } else if (name == QLatin1String("btnWire")) {
        // A new wire always starts as a short horizontal piece from (32, 1) to (36, 1), with no
        // drag offset.
        m_model.SetDragOffset(0, 0);
        m_model.AddWire(32, 1, 36, 1);
        m_model.Dirty = -1;
    } else {
        // Any other name is an element tool: the caption is the type name, and the id sets x = (id
        // - 1) * 4 on row 1, so ids 1 to 8 give x = 0, 4, ..., 28.
        m_model.PlaceElement(tool->caption(), float(tool->id() - 1) * 4, 1);
        m_model.Dirty = -1;
    }
    // Every command ends with a redraw, even ones that changed nothing.
    refreshDrawing();
}

void Modeled::editParameter(int k)
{
    // Dirty is set before the checks, so a click that is refused below still marks the model as
    // changed.
    m_model.Dirty = -1;
    m_model.CurrentElement = k / 10;
    // Decodes k as element * 10 + position: k = 23 gives element 2 and parameter 3.
    m_model.CurrentParam = k - 10 * m_model.CurrentElement;
    // Valid elements run from 1 to NextElement - 1, and the parameter position must be below that
    // element's ParamCount.
    if (m_model.CurrentElement <= 0 || m_model.CurrentElement >= m_model.NextElement)
        return;
    ElementRecord& el = m_model.Elements[size_t(m_model.CurrentElement)];
    if (m_model.CurrentParam >= el.ParamCount)
        return;
    m_paramDlg->edit(el.Params[size_t(m_model.CurrentParam)]);
    // Redrawn whether the dialog was accepted or cancelled.
    refreshDrawing();
}
