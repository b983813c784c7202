#pragma once

// Records the text a report page draws, with where it stands on the page, instead of drawing
// it: what tests read back from a page that holds no text of its own.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QTextItem>

#include <vector>

namespace support {

struct DrawnText {
    QPointF baseline; // in layout pixels of the paper
    QString text;
};

class PageRecorder : public QPaintDevice {
public:
    // Draws `draw(painter)` and returns the texts that fall inside the painter's clip.
    template <typename F> std::vector<DrawnText> record(F draw) {
        m_engine.texts.clear();
        QPainter painter(this);
        draw(painter);
        painter.end();
        return m_engine.texts;
    }

    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmWidth:
        case PdmHeight:
            return 10000;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        default:
            return 1;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        std::vector<DrawnText> texts;
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            QPainter* painter = this->painter();
            if (painter->hasClipping() && !painter->clipBoundingRect().contains(p))
                return;
            texts.push_back({painter->transform().map(p), item.text()});
        }
        Type type() const override { return User; }
    };
    mutable Engine m_engine;
};

// The texts alone, in drawing order.
inline QStringList texts(const std::vector<DrawnText>& drawn) {
    QStringList out;
    for (const DrawnText& d : drawn)
        out << d.text;
    return out;
}

} // namespace support
