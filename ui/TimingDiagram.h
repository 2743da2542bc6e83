#pragma once

#include <QImage>
#include <QPixmap>
#include <QStaticText>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

class PortRecording;

// A duration in microseconds as a person reads it: "250 µs", "1.000 ms", "2.500000 s", "2 min 3.500 s".
QString durationText(std::int64_t micros);

// The recorded history of every line as a waveform over time, like a logic analyser's: one row per line
// of PortPins, high up and low down, unknown as a grey middle line, and a time axis below. It shows the
// span that ends at its right edge; where many changes fall on one pixel it draws the column full. The
// pointer's time and two marks (left button A, right button B) are kept for the window to show; the
// wheel zooms.
class TimingDiagram : public QWidget {
public:
    // The spans it shows across its width, from single 1 ms steps to minutes.
    static constexpr std::array<std::int64_t, 15> Spans{10'000,     20'000,     50'000,     100'000,     200'000,
                                                        500'000,    1'000'000,  2'000'000,  5'000'000,   10'000'000,
                                                        20'000'000, 30'000'000, 60'000'000, 120'000'000, 300'000'000};
    static constexpr int DefaultZoom = 6;

    TimingDiagram(const PortRecording& recording, QWidget* parent);

    // The recording time at the right edge, and how far the recording goes (nothing is drawn past it).
    void setRightEdge(std::int64_t micros, std::int64_t now);
    std::int64_t rightEdge() const { return rightEdge_; }
    std::int64_t span() const { return Spans[static_cast<std::size_t>(zoom_)]; }
    int zoom() const { return zoom_; }
    void setZoom(int zoom);

    std::optional<std::int64_t> pointerTime() const { return pointer_; }
    std::optional<std::int64_t> markA() const { return markA_; }
    std::optional<std::int64_t> markB() const { return markB_; }
    // Called when the pointer's time, a mark or the zoom changed.
    void setTimesChanged(std::function<void()> changed) { timesChanged_ = std::move(changed); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Measured once per font: measuring text for every change drawn would cost more than all the drawing.
    void measureText();
    int labelWidth() const { return labelWidth_; }
    int rowHeight() const;
    int plotWidth() const { return std::max(1, width() - labelWidth()); }
    std::int64_t timeAt(int x) const;
    int xOf(std::int64_t micros) const;
    void paintLabels(QPainter& painter);
    void paintAxis(QPainter& painter);
    // Text laid out once: the diagram repaints 25 times a second between a playing script's rows, and
    // laying out its texts every time would take longer than a gap.
    const QStaticText& staticText(const QString& text);
    void paintWaves(QPainter& painter);
    void paintMark(QPainter& painter, const std::optional<std::int64_t>& mark, const QColor& colour,
                   const QString& name) const;
    void timesChanged();

    const PortRecording& recording_;
    int zoom_ = DefaultZoom;
    std::int64_t rightEdge_ = 0;
    std::int64_t now_ = 0;
    std::optional<std::int64_t> pointer_;
    std::optional<std::int64_t> markA_;
    std::optional<std::int64_t> markB_;
    std::function<void()> timesChanged_;
    int labelWidth_ = 0;
    int textRowHeight_ = 0;
    // The line names and pins, drawn for the widget's current height.
    QPixmap labels_;
    // The waves' picture, kept for its memory.
    QImage waves_;
    std::map<QString, QStaticText> texts_;
};
