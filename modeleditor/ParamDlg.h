#pragma once
#include "EditorModel.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The parameter dialog: the name, start value and optional lower and upper limits of one parameter.
// Values are shown with all the digits they hold, and a text left as shown keeps its exact value, so
// accepting without an edit changes nothing.
class ParamDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ParamDlg(QWidget* parent = nullptr);

    // Shows the dialog modally for the parameter; true when OK stored the fields into it.
    bool edit(ParamEntry& p);
    // Shows the parameter's values in the fields.
    void load(const ParamEntry& p);
    // The OK steps: stores the fields into p in order and answers true, or shows why not and answers false
    // (what the steps stored before the refusal stays stored).
    bool store(ParamEntry& p);

    // "1E-05" style text of a start value; "1.00E+06" style of a limit, with up to 7 significant digits.
    static QString initialText(float value);
    static QString limitText(float value);

    QLineEdit* PName;
    QLineEdit* InitParam;
    QCheckBox* LLEnable;
    QLineEdit* LLValue;
    QCheckBox* ULEnable;
    QLineEdit* ULValue;
    QPushButton* PdlgOK;
    QPushButton* PDlgCancel;

private:
    float valueOf(QLineEdit* field, float shownValue) const;
    void zeroIfNotNumber(QLineEdit* field);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QList<QLabel*> m_unitLabels;
    ParamEntry* m_target = nullptr;
    ParamEntry m_shown;
    QString m_shownInitial, m_shownLL, m_shownUL;
};
