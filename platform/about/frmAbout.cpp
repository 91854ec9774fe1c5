/*
 * Builds the About dialog by placing every child at a fixed pixel rectangle, without layouts: a
 * painted logo, the title and version labels, a separator, two notices and the OK and System Info
 * buttons. The version label's text comes from versionLine. The System Info button runs
 * StartSysInfo, which tries the programs of a process-wide list that setSystemInfoPrograms can
 * replace. It reports through MessageService when none of them starts.
 */
#include "frmAbout.h"

#include "MessageService.h"

#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QPainterPath>
#include <QStandardPaths>
#include <cmath>

namespace {

// Returned by reference so that setSystemInfoPrograms assigns into this same static list. The new
// list then applies to every dialog in the process.
QStringList& systemInfoPrograms()
{
    static QStringList programs{"gnome-system-monitor", "hardinfo", "ksysguard", "plasma-systemmonitor",
                                "xfce4-taskmanager", "mate-system-monitor"};
    return programs;
}

QPixmap logo(int w, int h)
{
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, w, 0);
    g.setColorAt(0, QColor(0, 70, 140));
    g.setColorAt(1, QColor(0, 150, 190));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, w, h), 12, 12);
    p.setPen(QPen(Qt::white, 3));
    QPainterPath wave;
    wave.moveTo(12, h * 0.65);
    for (int x = 12; x < w - 12; x += 4)
        wave.lineTo(x, h * 0.65 - std::sin((x - 12) / 14.0) * h * 0.2 * (1.0 - double(x) / w));
    p.drawPath(wave);
    p.setFont(QFont("DejaVu Sans", 22, QFont::Bold));
    p.drawText(QRectF(0, 4, w - 14, h * 0.5), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("ZELVAN"));
    return pixmap;
}

// Creates a centred label at an absolute geometry; the given parent owns it.
QLabel* label(QWidget* parent, const QString& text, const QFont& font, const QRect& geometry)
{
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(geometry);
    return l;
}

} // namespace

// CustomizeWindowHint with only WindowTitleHint turns off the other title-bar buttons that the
// default hints would add.
frmAbout::frmAbout(const QString& title, const QString& version, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_appTitle(title)
{
    // Positions in pixels at 15 twips a pixel.
    setFixedSize(382, 282);
    setWindowTitle(QStringLiteral("About ") + title);

    auto* image = new QLabel(this);
    image->setObjectName("imgLogo");
    image->setGeometry(45, 8, 292, 100);
    image->setPixmap(logo(292, 100));

    QFont titleFont("Arial", 21);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    m_title = label(this, title, titleFont, QRect(21, 120, 339, 40));
    m_title->setObjectName("lblTitle");
    QFont versionFont("Arial", 9);
    versionFont.setBold(true);
    m_version = label(this, versionLine(version), versionFont, QRect(29, 168, 323, 23));
    m_version->setObjectName("lblVersion");

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(8, 206, 371, 4);

    QFont small("Arial", 8);
    auto* notice1 = new QLabel(QStringLiteral("Copyright Zelvan Instruments."), this);
    notice1->setFont(small);
    notice1->setGeometry(16, 224, 260, 16);
    auto* notice2 = new QLabel(QStringLiteral("Licensed under the GNU GPL, version 3 or later."), this);
    notice2->setFont(small);
    notice2->setGeometry(16, 240, 260, 16);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName("cmdOK");
    m_ok->setGeometry(288, 216, 84, 23);
    // As the default button, OK is triggered by Enter.
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    m_sysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    m_sysInfo->setObjectName("cmdSysInfo");
    m_sysInfo->setGeometry(288, 248, 84, 23);
    connect(m_sysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
}

// Each of the first three dot-separated parts passes through toInt and back, so leading zeros drop
// and a non-number becomes 0. A missing part is "0", and parts after the third are ignored.
// "2.10.3" gives "Version 2." + "10" + "3" = "Version 2.103"; "4.x" gives "Version 4.00".
QString frmAbout::versionLine(const QString& version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    const auto part = [&](int i) { return i < parts.size() ? QString::number(parts[i].toInt()) : QStringLiteral("0"); };
    return QStringLiteral("Version ") + part(0) + QLatin1Char('.') + part(1) + part(2);
}

void frmAbout::StartSysInfo()
{
    // Tries the programs in list order. findExecutable searches PATH and returns an empty string
    // when the program is absent, and startDetached returns false when it cannot launch; either
    // case moves on to the next name.
    for (const QString& program : systemInfoPrograms()) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
    // Reached only when no program started; the message carries the application title as its
    // caption.
    MessageService::show(QStringLiteral("System Information Is Unavailable At This Time"), m_appTitle,
                         MessageService::Icon::None, MessageService::Ok, this);
}

void frmAbout::setSystemInfoPrograms(const QStringList& programs) { systemInfoPrograms() = programs; }
