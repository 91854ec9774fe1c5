/*
 * Builds a frameless, always-on-top splash window with the product name in large bold italic and a
 * right-aligned version line taken from frmAbout::versionLine. It then centres itself on the
 * primary screen. Any key or mouse press closes it at once.
 */
#include "frmSplash.h"

#include "frmAbout.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

frmSplash::frmSplash(const QString& version, QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    auto* product = new QLabel(QStringLiteral("Orvalis"));
    QFont big(QStringLiteral("Arial"), 36, QFont::Bold);
    big.setItalic(true);
    product->setFont(big);
    product->setAlignment(Qt::AlignCenter);
    auto* versionLabel = new QLabel(frmAbout::versionLine(version));
    versionLabel->setObjectName(QStringLiteral("lblVersion"));
    QFont small(QStringLiteral("Arial"));
    small.setPointSizeF(9.75);
    small.setBold(true);
    versionLabel->setFont(small);
    versionLabel->setAlignment(Qt::AlignRight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->addWidget(product);
    layout->addWidget(versionLabel);
    // adjustSize has to run before the move so that rect() holds the laid-out size the centring
    // needs. With no primary screen the window keeps its default position.
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmSplash::keyPressEvent(QKeyEvent*)
{
    close();
}

void frmSplash::mousePressEvent(QMouseEvent*)
{
    close();
}
