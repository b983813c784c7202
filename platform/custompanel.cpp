#include "platform/custompanel.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QPalette>

#include <algorithm>

namespace {
const char* const alignProperty = "Align";

TAlign alignOf(const QWidget& control) {
    return static_cast<TAlign>(control.property(alignProperty).toInt());
}
} // namespace

void SetAlign(QWidget* control, TAlign align) {
    control->setProperty(alignProperty, static_cast<int>(align));
    if (auto* panel = qobject_cast<TCustomPanel*>(control->parentWidget()))
        panel->AlignControls();
}

QColor clGray() {
    return QColor(128, 128, 128);
}

QColor clBtnFace() {
    return QApplication::palette().color(QPalette::Button);
}

TCustomPanel::TCustomPanel(QWidget* owner) : QFrame(owner) {
    setAutoFillBackground(true);
    setColor(clBtnFace());
    updateBevel();
}

void TCustomPanel::setBevelInner(TBevelCut bevel) {
    m_bevelInner = bevel;
    updateBevel();
}

void TCustomPanel::setBevelOuter(TBevelCut bevel) {
    m_bevelOuter = bevel;
    updateBevel();
}

void TCustomPanel::updateBevel() {
    // One line per bevel; the outer bevel decides whether the border looks raised or sunken.
    const int lines = (m_bevelInner != bvNone) + (m_bevelOuter != bvNone);
    if (lines == 0) {
        setFrameStyle(QFrame::NoFrame);
    } else {
        const TBevelCut face = m_bevelOuter != bvNone ? m_bevelOuter : m_bevelInner;
        setFrameStyle(QFrame::Panel | (face == bvRaised ? QFrame::Raised : QFrame::Sunken));
        setLineWidth(lines);
    }
    AlignControls();
}

void TCustomPanel::setColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

void TCustomPanel::AlignControls() {
    const QRect inside = contentsRect();
    int bottom = inside.bottom() + 1;
    for (const TAlign pass : {alBottom, alClient}) {
        for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control->isWindow() || control->isHidden() || alignOf(*control) != pass)
                continue;
            // A bottom control keeps its own height even when it exceeds the room left; only
            // the client control is cut to what remains.
            if (pass == alBottom) {
                bottom -= control->height();
                control->setGeometry(inside.left(), bottom, inside.width(), control->height());
            } else {
                control->setGeometry(inside.left(), inside.top(), inside.width(),
                                     std::max(0, bottom - inside.top()));
            }
        }
    }
}

void TCustomPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    AlignControls();
    if (OnResize)
        OnResize(this);
}

void TCustomPanel::childEvent(QChildEvent* event) {
    QFrame::childEvent(event);
    // The space of a child that leaves goes back to the others.
    if (event->removed())
        AlignControls();
}

void TCustomPanel::mousePressEvent(QMouseEvent* event) {
    if (!OnMouseDown)
        return QFrame::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    OnMouseDown(this, event->button(), event->modifiers(), at.x(), at.y());
}

void TCustomPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!OnMouseMove)
        return QFrame::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    OnMouseMove(this, event->modifiers(), at.x(), at.y());
}

void TCustomPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (!OnMouseUp)
        return QFrame::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    OnMouseUp(this, event->button(), event->modifiers(), at.x(), at.y());
}
