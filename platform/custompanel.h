#pragma once

#include <QColor>
#include <QFrame>

#include <functional>

// The two bevels of a panel's border.
enum TBevelCut { bvNone, bvLowered, bvRaised };

// The colours panels are given by name: a fixed mid grey, and the style's button face.
QColor clGray();
QColor clBtnFace();

// A container with a bevelled border that reports its own resizes and mouse events to handlers
// set by its user. Mouse positions are relative to the panel.
class TCustomPanel : public QFrame {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject* sender)>;
    using TMouseEvent = std::function<void(QObject* sender, Qt::MouseButton button,
                                           Qt::KeyboardModifiers shift, int x, int y)>;
    using TMouseMoveEvent =
        std::function<void(QObject* sender, Qt::KeyboardModifiers shift, int x, int y)>;

    explicit TCustomPanel(QWidget* owner = nullptr);

    TBevelCut BevelInner() const { return m_bevelInner; }
    void setBevelInner(TBevelCut bevel);
    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void setBevelOuter(TBevelCut bevel);

    void setColor(const QColor& color);

    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateBevel();

    TBevelCut m_bevelInner = bvNone;
    TBevelCut m_bevelOuter = bvRaised;
};

// The plain panel placed on forms: a custom panel with nothing added.
class TPanel : public TCustomPanel {
    Q_OBJECT
public:
    using TCustomPanel::TCustomPanel;
};
