#include "StoredChartControl.h"

#include "AutomationError.h"
#include "ByteStream.h"
#include "ChartControlState.h"

const QUuid StoredChartControl::ClassId{QStringLiteral("{07b25975-69b5-484b-bc76-32a375204744}")};

namespace {

[[noreturn]] void refuse(const QString& why, qint32 number)
{
    throw AutomationError(why, QStringLiteral("ChartFX.Chart.4"), number);
}

} // namespace

void StoredChartControl::save(ByteStream& out, bool clearDirty)
{
    const QByteArray record = ChartControlState::capture(*this).toBytes();
    if (record.size() > MaxRecordBytes || !out.writeI32(qint32(record.size())) || !out.writeBytes(record))
        refuse(QStringLiteral("The chart control's state could not be written."), HResult::CantSave);
    if (clearDirty)
        setDirty(false);
}

void StoredChartControl::load(ByteStream& in)
{
    qint32 size = 0;
    const qint64 left = in.remaining();
    if (!in.readI32(size) || size < 0 || size > MaxRecordBytes || (left >= 0 && size > left - 4))
        refuse(QStringLiteral("The chart control's state is damaged."), HResult::Fail);
    QByteArray record;
    if (!in.readBytes(record, size))
        refuse(QStringLiteral("The chart control's state is damaged."), HResult::Fail);
    QString why;
    const std::optional<ChartControlState> state = ChartControlState::fromBytes(record, &why);
    if (!state)
        refuse(QStringLiteral("The chart control's state was not read: %1.").arg(why), HResult::Fail);
    state->apply(*this);
    m_restored = true;
}
