#pragma once
#include "EditorModel.h"
#include "ElementCatalogue.h"
#include "CommonDialogService.h"
#include "cMRUFileList.h"

#include <QMainWindow>
#include <QMap>
#include <QPixmap>

class BandHost;
class BandTool;
class CircuitScene;
class ParamDlg;
class QGraphicsView;
class QLabel;
struct CompileResult;

// The model editor's main window: menus and tool bars, the drawing surface, the file commands with their
// prompts, the recent files, the test compile, the About box and the parameter dialog.
class Modeled : public QMainWindow
{
    Q_OBJECT
public:
    static inline const QString ProgramTitle = QStringLiteral("Model Editor");
    static inline const QString ModelFilter = QStringLiteral("Model Source (*.MDL)|*.MDL|All Files(*.*)|*.*|");

    // refusedPlugIns: plug-in elements the table had no room for (the user is told once the window shows).
    Modeled(ElementCatalogue catalogue, const QString& modelsFolder, int refusedPlugIns = 0, QWidget* parent = nullptr);
    ~Modeled() override;

    EditorModel& model() { return m_model; }
    CircuitScene* scene() const { return m_scene; }
    QGraphicsView* view() const { return m_view; }
    BandHost* bands() const { return m_bands; }
    ParamDlg* paramDialog() const { return m_paramDlg; }
    cMRUFileList& recentFiles() { return m_recent; }
    QString modelsFolder() const { return m_modelsFolder; }

    void SetModelFileName(const QString& path, const QString& title);
    // Clears the drawing and reads the model file named by ModelFileName.
    void OpenModelFile();
    // Compiles and writes the model file; false (with a message) when it could not be written.
    bool SaveModelFile();

    // The model file named on the command line (one trailing and one leading double quote taken off): its
    // full path shows in the caption; the recent files stay as they are. Nothing for an empty line.
    void OpenFromCommandLine(QString path);
    void NewModel();
    void OpenModel();
    bool SaveModel();
    bool SaveModelAs();
    void ExitEditor();
    void OpenRecentFile(const QString& path);
    void RefreshRecentFilesMenu();
    void TestCompile();
    // What a click on a tool does, by the tool's name.
    void dispatch(const QString& name, BandTool* tool);
    // A click on parameter button k (element * 10 + position).
    void editParameter(int k);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildBands();
    void addElementTools();
    void showCompileMessage(const CompileResult& result);
    // Offers to save a changed drawing; false when the user cancels or the save fails.
    bool offerToSave(const QString& question, const QString& title);
    void refreshDrawing();
    // The file chosen in the Open or Save As dialog (Open or Save); empty when cancelled.
    QString chooseModelFile(CommonDialogService::Kind kind, const QString& title);
    QPixmap pictureOf(const QString& typeName);

    ElementCatalogue m_catalogue;
    EditorModel m_model;
    QString m_modelsFolder;
    BandHost* m_bands = nullptr;
    CircuitScene* m_scene = nullptr;
    QGraphicsView* m_view = nullptr;
    QLabel* m_bin = nullptr;
    ParamDlg* m_paramDlg = nullptr;
    cMRUFileList m_recent{cMRUFileList::CaptionStyle::ModelEditor};
    QMap<QString, QPixmap> m_pictures;
    bool m_closing = false;
};
