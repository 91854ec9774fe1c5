#pragma once
#include <QDialog>

class QLineEdit;

// A small prompt for the name of a new folder. "Ok" and "Cancel" both hide it; Canceled tells which.
class dlgNewPath : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(bool Canceled READ Canceled)
public:
    explicit dlgNewPath(QWidget* parent = nullptr);

    bool Canceled() const { return m_canceled; }
    QString directory() const;

private:
    QLineEdit* m_directory;
    bool m_canceled = false;
};
