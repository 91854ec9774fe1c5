#pragma once
#include <QDialog>
#include <QStringList>
#include <functional>

class QGroupBox;
class QListWidget;
class QRadioButton;

// "Multiple Files Selected": open several chosen files each in its own window, or one of them as the primary
// file with the others overlaid.
class frmMultiSelect : public QDialog
{
    Q_OBJECT
public:
    struct Choice
    {
        bool WasCanceled = true;
        bool overlay = false; // "&Overlay Files"
        int primary = 0;      // list index of the primary file
    };
    using Responder = std::function<Choice(const QStringList& names)>;

    // Shows the dialog with the names (the first selected) and gives the choice; a responder answers instead
    // when one is installed (tests).
    static Choice ask(const QStringList& names, QWidget* owner = nullptr);
    static void setResponder(Responder responder);

    explicit frmMultiSelect(QWidget* owner = nullptr);
    QListWidget* lstFiles() const { return m_files; }
    bool WasCanceled = true;

private:
    QListWidget* m_files;
    QRadioButton* m_separate;
    QRadioButton* m_overlay;
    QGroupBox* m_frame;
};
