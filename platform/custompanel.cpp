/*
 * Makes a frame into a panel with a bevelled border, filled with the style's button-face colour.
 * Setting either bevel works out the frame style again from both bevels. The resize and mouse
 * overrides pass each event to the user's handler when one is set, and otherwise to the frame.
 */
#include "platform/custompanel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPalette>

QColor clGray() {
    return QColor(128, 128, 128);
}

QColor clBtnFace() {
    return QApplication::palette().color(QPalette::Button);
}

TCustomPanel::TCustomPanel(QWidget* owner) : QFrame(owner) {
    // Without auto-fill, the Window colour set by setColor would not be painted behind the panel.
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
}

void TCustomPanel::setColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

void TCustomPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (OnResize)
        OnResize(this);
}

void TCustomPanel::mousePressEvent(QMouseEvent* event) {
    // When a handler is set, the event stays accepted and is not passed to the frame's default
    // handling.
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
