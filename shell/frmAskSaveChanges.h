#pragma once
#include <QDialog>
#include <functional>

class QLabel;

// The save question with four answers, used while the program shuts down with more than one document open.
class frmAskSaveChanges : public QDialog
{
    Q_OBJECT
public:
    enum Answers { Yes = 0, No = 1, NoToAll = 2, Cancel = 3 };
    using Responder = std::function<int(const QString& question)>;

    explicit frmAskSaveChanges(QWidget* parent = nullptr);
    QLabel* lblText() const { return m_text; }
    // 3 (Cancel) until a button is chosen.
    qint32 Answer = Cancel;

    // Asks the question and gives the answer; a responder answers instead when one is installed (tests).
    static int ask(const QString& question, QWidget* parent = nullptr);
    static void setResponder(Responder responder);
    // "Save changes to "<file>"?" or "Save changes to untitled document?".
    static QString question(const QString& fileName);

private:
    QLabel* m_text;
};
