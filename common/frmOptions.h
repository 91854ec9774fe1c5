#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class OptionsFont;
class ZelvanOptions;

// The options dialog: five tabs over the program's live options. Apply (and OK before it closes) writes
// every field into the options, saves all five groups and reports the raw-data and saved-documents
// folders through initialFoldersApplied (the main window's initial folders). Cancel and the close box
// write nothing. Fields are checked when they lose the focus. Controls carry their names as object names.
class frmOptions : public QDialog
{
    Q_OBJECT
public:
    explicit frmOptions(ZelvanOptions& options, QWidget* parent = nullptr);

    // Writes the fields into the options and saves them; false when some value was not written (the
    // user has then been told).
    bool apply();

signals:
    void initialFoldersApplied(const QString& rawDataDir, const QString& savedDataDir);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FontFields
    {
        QLineEdit* name = nullptr;
        QLineEdit* size = nullptr;
        QPushButton* bold = nullptr;
        QPushButton* italic = nullptr;
    };
    struct PathField
    {
        QLineEdit* edit = nullptr;
        QString remembered;
        QString failure;     // the message when the folder cannot be reached
        QString browseTitle; // the folder picker's title
    };

    QWidget* buildGeneralTab();
    QWidget* buildChartTab();
    QWidget* buildFontTab(const QString& frame, const QString& prefix, const QString& modifyName, FontFields& fields);
    QWidget* buildUnitsTab();
    QFrame* makeSwatch(const QString& name);
    QLineEdit* watchedEdit(const QString& name);

    void loadFromOptions();
    void loadFont(const OptionsFont& group, FontFields& fields);
    bool applyFont(OptionsFont& group, const FontFields& fields);
    void applyPreset(int index);

    bool checkField(QLineEdit* edit);
    bool checkPath(PathField& field);
    bool checkMaxIntervals();
    void checkFontName(QLineEdit* edit, const OptionsFont& group);
    void checkFontSize(QLineEdit* edit);

    void browse(PathField& field);
    void chooseColour(QFrame* swatch);
    void chooseFont(FontFields& fields);

    ZelvanOptions& m_options;
    QTabWidget* m_tabs = nullptr;
    PathField m_raw;
    PathField m_quarro;
    PathField m_scripts;
    QCheckBox* m_allowUndo = nullptr;
    QComboBox* m_palette = nullptr;
    QCheckBox* m_annotation = nullptr;
    QCheckBox* m_zeroLine = nullptr;
    QCheckBox* m_legend = nullptr;
    QFrame* m_curveSwatch = nullptr;
    QFrame* m_regionSwatch = nullptr;
    QCheckBox* m_allowReversing = nullptr;
    QLineEdit* m_maxIntervals = nullptr;
    QCheckBox* m_useNiceNumbers = nullptr;
    QCheckBox* m_pointInformation = nullptr;
    FontFields m_report;
    FontFields m_grid;
    QComboBox* m_crName = nullptr;
    QLineEdit* m_crUnits = nullptr;
    QLineEdit* m_crFactor = nullptr;
    QRadioButton* m_cathodic = nullptr;
    QRadioButton* m_anodic = nullptr;
    bool m_checking = false;
};
