#include "ChartControlState.h"

#include "ChartControl.h"

#include <QtEndian>
#include <cstring>

namespace {

const QByteArray Magic = QByteArrayLiteral("OCCS");
constexpr quint32 Version = 1;

class Writer
{
public:
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_bytes.append(b, 4);
    }
    void i32(qint32 v) { u32(quint32(v)); }
    void text(const QString& s)
    {
        const QByteArray utf8 = s.toUtf8().left(ChartControlState::MaxTextBytes);
        u32(quint32(utf8.size()));
        m_bytes.append(utf8);
    }
    void colour(const QColor& c) { u32(c.isValid() ? quint32(c.rgb()) & 0xFFFFFFu : 0xFF000000u); }
    void raw(const QByteArray& b) { m_bytes.append(b); }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

class Reader
{
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}
    bool u32(quint32& v)
    {
        if (m_bytes.size() - m_pos < 4)
            return fail();
        v = qFromLittleEndian<quint32>(m_bytes.constData() + m_pos);
        m_pos += 4;
        return true;
    }
    bool i32(qint32& v)
    {
        quint32 u = 0;
        if (!u32(u))
            return false;
        v = qint32(u);
        return true;
    }
    bool text(QString& s)
    {
        quint32 n = 0;
        if (!u32(n) || n > quint32(ChartControlState::MaxTextBytes) || qsizetype(n) > m_bytes.size() - m_pos)
            return fail();
        s = QString::fromUtf8(m_bytes.constData() + m_pos, qsizetype(n));
        m_pos += qsizetype(n);
        return true;
    }
    // A stored colour: 0x00RRGGBB, or the mark of no colour.
    bool colour(QColor& c)
    {
        quint32 v = 0;
        if (!u32(v))
            return false;
        if (v == 0xFF000000u) {
            c = QColor();
            return true;
        }
        if (v > 0xFFFFFFu)
            return fail();
        c = QColor::fromRgb(QRgb(0xFF000000u | v));
        return true;
    }
    bool font(QFont& f)
    {
        QString description;
        if (!text(description))
            return false;
        QFont read;
        if (!description.isEmpty() && read.fromString(description))
            f = read;
        return true;
    }
    bool magic()
    {
        if (m_bytes.size() < Magic.size() || std::memcmp(m_bytes.constData(), Magic.constData(), size_t(Magic.size())) != 0)
            return fail();
        m_pos = Magic.size();
        return true;
    }
    bool atEnd() const { return m_pos == m_bytes.size(); }
    bool ok() const { return m_ok; }

private:
    bool fail()
    {
        m_ok = false;
        return false;
    }
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

} // namespace

ChartControlState ChartControlState::capture(const ChartControl& control)
{
    ChartControlState s;
    s.paletteName = control.paletteName();
    s.backgroundColor = control.backgroundColor();
    s.plotColor = control.plotColor();
    s.plotColorEnabled = control.plotColorEnabled();
    s.legendVisible = control.legendVisible();
    s.chartFont = control.chartFont();
    for (int p = 0; p < 4; ++p)
        s.titleFonts[size_t(p)] = control.titleFont(ChartTitlePlace(p));
    s.gallery = control.gallery();
    for (int i = 0; i < control.annotationCount() && i < MaxAnnotations; ++i)
        if (const std::optional<ChartAnnotationLine> a = control.annotation(control.annotationId(i)))
            s.annotations.push_back(*a);
    return s;
}

void ChartControlState::apply(ChartControl& control) const
{
    if (!paletteName.isEmpty())
        control.setPaletteName(paletteName);
    if (backgroundColor.isValid())
        control.setBackgroundColor(backgroundColor);
    if (plotColor.isValid())
        control.setPlotColor(plotColor);
    control.setPlotColorEnabled(plotColorEnabled);
    control.setLegendVisible(legendVisible);
    control.setChartFont(chartFont);
    for (int p = 0; p < 4; ++p)
        control.setTitleFont(ChartTitlePlace(p), titleFonts[size_t(p)]);
    control.setGallery(gallery);
    while (control.annotationCount() > 0)
        control.removeAnnotation(control.annotationId(control.annotationCount() - 1));
    for (const ChartAnnotationLine& a : annotations)
        control.addAnnotationLine(a);
}

QByteArray ChartControlState::toBytes() const
{
    Writer w;
    w.raw(Magic);
    w.u32(Version);
    w.text(paletteName);
    w.colour(backgroundColor);
    w.colour(plotColor);
    w.u32(plotColorEnabled ? 1 : 0);
    w.u32(legendVisible ? 1 : 0);
    w.text(chartFont.toString());
    for (const QFont& f : titleFonts)
        w.text(f.toString());
    w.i32(gallery);
    const size_t count = std::min(annotations.size(), size_t(MaxAnnotations));
    w.u32(quint32(count));
    for (size_t i = 0; i < count; ++i) {
        const ChartAnnotationLine& a = annotations[i];
        w.u32(quint32(a.kind));
        w.i32(a.start.x());
        w.i32(a.start.y());
        w.i32(a.end.x());
        w.i32(a.end.y());
        w.colour(a.color);
        w.text(a.text);
        w.text(a.caption);
    }
    return w.bytes();
}

std::optional<ChartControlState> ChartControlState::fromBytes(const QByteArray& bytes)
{
    Reader r(bytes);
    ChartControlState s;
    quint32 version = 0, plotEnabled = 0, legend = 0, count = 0;
    if (!r.magic() || !r.u32(version) || version != Version)
        return std::nullopt;
    (void)(r.text(s.paletteName) && r.colour(s.backgroundColor) && r.colour(s.plotColor) && r.u32(plotEnabled)
        && r.u32(legend) && r.font(s.chartFont) && r.font(s.titleFonts[0]) && r.font(s.titleFonts[1])
        && r.font(s.titleFonts[2]) && r.font(s.titleFonts[3]) && r.i32(s.gallery) && r.u32(count));
    if (!r.ok() || plotEnabled > 1 || legend > 1 || count > quint32(MaxAnnotations))
        return std::nullopt;
    s.plotColorEnabled = plotEnabled == 1;
    s.legendVisible = legend == 1;
    for (quint32 i = 0; i < count; ++i) {
        ChartAnnotationLine a;
        quint32 kind = 0;
        qint32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (!(r.u32(kind) && r.i32(x0) && r.i32(y0) && r.i32(x1) && r.i32(y1) && r.colour(a.color) && r.text(a.text)
              && r.text(a.caption))
            || kind > quint32(ChartAnnotationLine::Kind::Text))
            return std::nullopt;
        for (const qint32 v : {x0, y0, x1, y1})
            if (v < -MaxCoordinate || v > MaxCoordinate)
                return std::nullopt;
        a.kind = ChartAnnotationLine::Kind(kind);
        a.start = QPoint(x0, y0);
        a.end = QPoint(x1, y1);
        s.annotations.push_back(std::move(a));
    }
    if (!r.atEnd())
        return std::nullopt;
    return s;
}
