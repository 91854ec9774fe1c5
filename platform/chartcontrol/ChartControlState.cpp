#include "ChartControlState.h"

#include "ChartControl.h"
#include "ChartStoredFont.h"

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
    // A text longer than a record holds (which no object placed through the control has) loses its end at a
    // character boundary, so the record still reads.
    void text(const QString& s)
    {
        QByteArray utf8 = s.toUtf8();
        if (utf8.size() > ChartControlState::MaxTextBytes) {
            qsizetype end = ChartControlState::MaxTextBytes;
            while (end > 0 && (quint8(utf8.at(end)) & 0xC0) == 0x80)
                --end;
            utf8.truncate(end);
        }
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
        if (!u32(n) || qsizetype(n) > m_bytes.size() - m_pos)
            return fail();
        if (n > quint32(ChartControlState::MaxTextBytes))
            return refuse(QStringLiteral("a text of %1 bytes (a chart keeps at most %2)").arg(n).arg(ChartControlState::MaxTextBytes));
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
        if (description.isEmpty())
            return true; // the control's own font stays
        QString why;
        const std::optional<QFont> read = ChartStoredFont::read(description, &why);
        if (!read)
            return refuse(QStringLiteral("the font ") + why);
        f = *read;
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
    // Why the record was refused: what it holds beyond a chart's bounds, else that it is damaged.
    QString why() const { return m_why.isEmpty() ? QStringLiteral("it is cut short or damaged") : m_why; }
    bool refuse(const QString& why)
    {
        if (m_why.isEmpty())
            m_why = why;
        return fail();
    }

private:
    bool fail()
    {
        m_ok = false;
        return false;
    }
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
    bool m_ok = true;
    QString m_why;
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
    control.setAnnotationLines(annotations);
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
    const size_t count = annotations.size(); // a captured state holds no more than a record keeps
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

std::optional<ChartControlState> ChartControlState::fromBytes(const QByteArray& bytes, QString* why)
{
    Reader r(bytes);
    const auto refused = [&r, why](const QString& reason = QString()) -> std::optional<ChartControlState> {
        if (!reason.isEmpty())
            r.refuse(reason);
        if (why)
            *why = r.why();
        return std::nullopt;
    };
    ChartControlState s;
    quint32 version = 0, plotEnabled = 0, legend = 0, count = 0;
    if (!r.magic() || !r.u32(version))
        return refused();
    if (version != Version)
        return refused(QStringLiteral("it is of version %1, which this program does not know").arg(version));
    (void)(r.text(s.paletteName) && r.colour(s.backgroundColor) && r.colour(s.plotColor) && r.u32(plotEnabled)
        && r.u32(legend) && r.font(s.chartFont) && r.font(s.titleFonts[0]) && r.font(s.titleFonts[1])
        && r.font(s.titleFonts[2]) && r.font(s.titleFonts[3]) && r.i32(s.gallery) && r.u32(count));
    if (!r.ok() || plotEnabled > 1 || legend > 1)
        return refused();
    if (count > quint32(MaxAnnotations))
        return refused(QStringLiteral("%1 annotation objects (a chart keeps at most %2)").arg(count).arg(MaxAnnotations));
    s.plotColorEnabled = plotEnabled == 1;
    s.legendVisible = legend == 1;
    s.annotations.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        ChartAnnotationLine a;
        quint32 kind = 0;
        qint32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (!(r.u32(kind) && r.i32(x0) && r.i32(y0) && r.i32(x1) && r.i32(y1) && r.colour(a.color) && r.text(a.text)
              && r.text(a.caption))
            || kind > quint32(ChartAnnotationLine::Kind::Text))
            return refused();
        for (const qint32 v : {x0, y0, x1, y1})
            if (v < -MaxCoordinate || v > MaxCoordinate)
                return refused(QStringLiteral("an annotation object whose end lies %1 pixels from the chart's corner").arg(v));
        a.kind = ChartAnnotationLine::Kind(kind);
        a.start = QPoint(x0, y0);
        a.end = QPoint(x1, y1);
        s.annotations.push_back(std::move(a));
    }
    if (!r.atEnd())
        return refused(QStringLiteral("it does not end where its last object ends"));
    return s;
}

QString ChartControlState::refusal(const ChartAnnotationLine& object, int count)
{
    if (count >= MaxAnnotations)
        return QStringLiteral("The chart holds %1 annotation objects, as many as it can keep. Delete some before "
                              "adding another.")
            .arg(count);
    for (const QString* text : {&object.text, &object.caption}) {
        const qsizetype bytes = text->toUtf8().size();
        if (bytes > MaxTextBytes)
            return QStringLiteral("The text is %1 bytes long; an annotation of a chart keeps at most %2 bytes "
                                  "(UTF-8). Shorten it and place it again.")
                .arg(bytes)
                .arg(MaxTextBytes);
    }
    return QString();
}
