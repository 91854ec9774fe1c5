#include "ZelvanPage.h"

#include "CollectionPut.h"

#include "AutomationError.h"
#include "DocumentHost.h"
#include "MemberCall.h"
#include "PageObjectCall.h"
#include "ZelvanObject.h"
#include "ZelvanObjects.h"

#include <QJSEngine>
#include <QWidget>
#include <algorithm>

namespace {

using PageObjectCall::objectValue;
using PageObjectCall::tryCall;
using PageObjectCall::tryPut;

// The object's own geometry (Top, Left, Height, Width in that order), as far as it answers them.
void putGeometry(QObject* object, const QuadrantRect& rect)
{
    tryPut(object, "Top", rect.top);
    tryPut(object, "Left", rect.left);
    tryPut(object, "Height", rect.height);
    tryPut(object, "Width", rect.width);
}

double dpiOf(const QWidget* widget) { return widget->logicalDpiX() > 0 ? widget->logicalDpiX() : 96.0; }

} // namespace

bool setControlGeometry(QObject* control, float top, float left, float height, float width)
{
    auto* widget = qobject_cast<QWidget*>(control);
    if (!widget)
        return false;
    const double dpi = dpiOf(widget);
    widget->setGeometry(twipsToPixels(left, dpi), twipsToPixels(top, dpi), std::max(0, twipsToPixels(width, dpi)),
                        std::max(0, twipsToPixels(height, dpi)));
    return true;
}

bool controlGeometry(QObject* control, QuadrantRect& rect)
{
    auto* widget = qobject_cast<QWidget*>(control);
    if (!widget)
        return false;
    const double dpi = dpiOf(widget);
    rect = QuadrantRect{float(pixelsToTwips(widget->y(), dpi)), float(pixelsToTwips(widget->x(), dpi)),
                        float(pixelsToTwips(widget->height(), dpi)), float(pixelsToTwips(widget->width(), dpi))};
    return true;
}

ZelvanPage::ZelvanPage(QObject* parent) : QObject(parent), m_objects(new ZelvanObjects(this))
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership); // the document's, never a script's
}

ZelvanPage::~ZelvanPage() = default;

QObject* ZelvanPage::objectsObject() const { return m_objects; }

void ZelvanPage::setObjectsObject(QObject* objects)
{
    CollectionPut::put(this, m_objects, objects, m_owner, QStringLiteral("ZelvanPage"), QStringLiteral("Objects"),
                       QStringLiteral("ZelvanPage"));
}

void ZelvanPage::SetOwner(DocumentHost* owner)
{
    m_owner = owner;
    m_objects->SetOwner(owner);
}

void ZelvanPage::setCaption(const QString& caption)
{
    m_caption = caption;
    if (m_owner && m_index >= 1 && m_index <= m_owner->tabCount())
        m_owner->setTabCaption(m_index, caption);
}

void ZelvanPage::setQuadrantHorizontalPercentage(double value)
{
    m_h = validSplitFraction(value);
    if (m_owner)
        m_owner->relayout();
}

void ZelvanPage::setQuadrantVerticalPercentage(double value)
{
    m_v = validSplitFraction(value);
    if (m_owner)
        m_owner->relayout();
}

void ZelvanPage::Activate()
{
    if (m_owner && m_index >= 1 && m_index <= m_owner->tabCount())
        m_owner->selectTab(m_index);
}

QString ZelvanPage::pageFullText(int count)
{
    return QStringLiteral("A page holds at most %1 objects; this one would hold %2.").arg(MaxObjectsPerPage).arg(count);
}

QString ZelvanPage::documentFullText(int count)
{
    return QStringLiteral("A document holds at most %1 objects on its pages; this one would hold %2.")
        .arg(MaxObjectsPerDocument)
        .arg(count);
}

bool ZelvanPage::begin(Placing& placing)
{
    if (!m_owner || !placing.object)
        return false;
    if (m_objects->Count() >= MaxObjectsPerPage)
        throw AutomationError(pageFullText(m_objects->Count() + 1), QStringLiteral("ZelvanPage"));
    if (const int placed = m_owner->placedObjectCount(); placed >= MaxObjectsPerDocument)
        throw AutomationError(documentFullText(placed + 1), QStringLiteral("ZelvanPage"));
    tryCall(placing.object, "SetTheForm", {objectValue(m_owner->form())});
    tryCall(placing.object, "PreInitialize", {objectValue(this)});
    placing.container = m_owner->tabPanel(m_index);
    const MemberCall::Result own = MemberCall::get(placing.object, QStringLiteral("Container"));
    if (own.ok()) {
        if (auto* widget = qobject_cast<QWidget*>(own.value.value<QObject*>())) {
            placing.container = widget;
            placing.ownContainer = true;
        }
    }
    return placing.container != nullptr;
}

bool ZelvanPage::createControl(Placing& placing)
{
    ZelvanObject& entry = *placing.entry;
    if (entry.key().size() >= 128)
        entry.setKey(entry.key().right(100));
    const QString progId = MemberCall::get(placing.object, QStringLiteral("ProgID")).value.toString();
    for (;;) {
        try {
            placing.control = m_owner->addControl(progId, entry.key(), placing.container);
            return placing.control != nullptr;
        } catch (const AutomationError& e) {
            if (e.number() != DocumentHost::NameInUse || placing.ownContainer)
                return false;
            entry.setKey(entry.key() + QLatin1Char('1'));
        }
    }
}

QWidget* ZelvanPage::placeControl(Placing& placing)
{
    auto* widget = createControl(placing) ? qobject_cast<QWidget*>(placing.control) : nullptr;
    if (!widget) {
        rollBack(placing);
        return nullptr;
    }
    widget->setVisible(false);
    placing.entry->setTheControl(widget);
    return widget;
}

void ZelvanPage::rollBack(Placing& placing)
{
    if (placing.control)
        m_owner->removeControl(placing.control);
    if (placing.entry) {
        placing.entry->setTheControl(nullptr);
        m_objects->Remove(placing.entry->collectionKey());
    }
}

QObject* ZelvanPage::finish(Placing& placing, bool visible)
{
    QObject* control = placing.control;
    const MemberCall::Result source = MemberCall::get(placing.object, QStringLiteral("DataSource"));
    if (source.ok())
        tryPut(control, "DataSource", source.value);
    const MemberCall::Result enabled = MemberCall::get(placing.object, QStringLiteral("Enabled"));
    if (enabled.ok())
        tryPut(control, "Enabled", enabled.value);
    tryCall(placing.object, "Initialize", {objectValue(control)});
    tryCall(placing.object, "PostInitialize", {objectValue(control)});
    if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setVisible(visible);
    return control;
}

QObject* ZelvanPage::Add(QObject* obObject, bool bVisible, int iLeft, int iTop, bool bAutoScale, const QString&)
{
    Placing placing;
    placing.object = obObject;
    if (!begin(placing))
        return nullptr;
    const float sw = m_owner->scaleWidth();
    const float sh = m_owner->scaleHeight();
    tryPut(obObject, "Top", qint16(iTop));
    tryPut(obObject, "Left", qint16(iLeft));
    if (bAutoScale) {
        tryPut(obObject, "Height", sh - 696 - iTop);
        tryPut(obObject, "Width", sw - 380 - iLeft);
    }
    placing.entry = m_objects->Add(obObject);
    if (!placing.entry)
        return nullptr;
    placing.entry->setAutoScale(bAutoScale);
    QWidget* widget = placeControl(placing);
    if (!widget)
        return nullptr;
    tryPut(obObject, "AutoScale", bAutoScale);
    if (!placing.ownContainer) {
        QuadrantRect at;
        if (widget->sizeHint().isValid()) // a control that was never sized takes its own size
            widget->resize(widget->sizeHint());
        controlGeometry(widget, at);
        at.top = float(iTop);
        at.left = float(iLeft);
        if (bAutoScale) {
            at.width = (sw - 380) - at.left;
            at.height = (sh - 696) - at.top;
        }
        setControlGeometry(widget, at.top, at.left, at.height, at.width);
    }
    return finish(placing, bVisible);
}

QObject* ZelvanPage::AddEx(QObject* obObject, int Quadrant, bool bVisible, const QString&)
{
    return placeAt(obObject, Quadrant, false, bVisible);
}

QObject* ZelvanPage::PlaceNotices(QObject* obObject, bool bVisible)
{
    return placeAt(obObject, ZelvanObject::StoredFootQuadrant, true, bVisible);
}

QObject* ZelvanPage::placeAt(QObject* object, int quadrant, bool foot, bool visible)
{
    Placing placing;
    placing.object = object;
    if (!begin(placing))
        return nullptr;
    placing.entry = m_objects->Add(object);
    if (!placing.entry)
        return nullptr;
    placing.entry->setAutoScale(true);
    placing.entry->setQuadrant(quadrant);
    placing.entry->setPageFoot(foot);
    const auto rect = placeOf(*placing.entry, m_owner->scaleWidth(), m_owner->scaleHeight());
    if (rect)
        putGeometry(object, *rect);
    QWidget* widget = placeControl(placing);
    if (!widget)
        return nullptr;
    if (!placing.ownContainer && rect)
        setControlGeometry(widget, rect->top, rect->left, rect->height, rect->width);
    // The resize layout asks the control whether it scales; a view control starts with AutoScale false and
    // would keep its first size, so it is told what its entry says.
    tryPut(widget, "AutoScale", true);
    QObject* control = finish(placing, visible);
    // The page's first foot takes its height from the places above it: they are laid out again.
    if (control && foot)
        m_owner->relayout();
    return control;
}

float ZelvanPage::foot(float sh) const
{
    for (const ZelvanObject* entry : m_objects->entries())
        if (entry->pageFoot())
            return footHeight(sh);
    return 0;
}

std::optional<QuadrantRect> ZelvanPage::placeOf(const ZelvanObject& entry, float sw, float sh) const
{
    if (entry.pageFoot())
        return footGeometry(sw, sh, footHeight(sh));
    return quadrantGeometry(entry.quadrant(), sw, sh, m_h, m_v, foot(sh));
}

void ZelvanPage::takeStoredFoot()
{
    // Such a document placed the page's notices (the view of the notes "<page name>Notices") by the foot's stored
    // code; any other object it stored at that code has no place, as the code says.
    const QString notices = m_name + QStringLiteral("Notices");
    for (ZelvanObject* entry : m_objects->entries())
        if (entry->footUnstated() && entry->quadrant() == ZelvanObject::StoredFootQuadrant &&
            entry->dataSourceKey() == notices)
            entry->setPageFoot(true);
}

void ZelvanPage::layOut(ZelvanObject& entry, float sw, float sh) const
{
    QObject* container = nullptr;
    const MemberCall::Result own = entry.TheObject() ? MemberCall::get(entry.TheObject(), QStringLiteral("Container"))
                                                     : MemberCall::Result{MemberCall::Status::NoSuchMember, {}, {}};
    container = own.ok() ? own.value.value<QObject*>() : entry.TheControl();
    if (!container)
        return;
    bool autoScale = true;
    const MemberCall::Result scale = MemberCall::get(container, QStringLiteral("AutoScale"));
    if (scale.ok() && scale.value.isValid())
        autoScale = scale.value.toBool();
    if (!autoScale)
        return;
    if (const auto rect = placeOf(entry, sw, sh))
        setControlGeometry(container, rect->top, rect->left, rect->height, rect->width);
}
