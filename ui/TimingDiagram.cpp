#include "ui/TimingDiagram.h"

#include "port/PortRecording.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace {

const QColor Background(0, 0, 0);
const QColor Grid(48, 48, 48);
const QColor Unknown(128, 128, 128);
const QColor MarkA(255, 255, 255);
const QColor MarkB(255, 0, 255);

QColor waveColour(PortRegister reg)
{
    switch (reg) {
    case PortRegister::Data:
        return QColor(0, 255, 0);
    case PortRegister::Status:
        return QColor(255, 255, 0);
    case PortRegister::Control:
        break;
    }
    return QColor(0, 200, 255);
}

// A tick step of 1, 2 or 5 times a power of ten that gives about ten ticks across span.
std::int64_t tickStep(std::int64_t span)
{
    std::int64_t step = 1;
    while (true) {
        for (const std::int64_t factor : {1, 2, 5}) {
            if (step * factor * 10 >= span)
                return step * factor;
        }
        step *= 10;
    }
}

}  // namespace

QString durationText(std::int64_t micros)
{
    const QString sign = micros < 0 ? QStringLiteral("-") : QString();
    const std::int64_t size = micros < 0 ? -micros : micros;
    if (size < 1000)
        return sign + QStringLiteral("%1 µs").arg(size);
    if (size < 1'000'000)
        return sign + QStringLiteral("%1 ms").arg(static_cast<double>(size) / 1e3, 0, 'f', 3);
    if (size < 60'000'000)
        return sign + QStringLiteral("%1 s").arg(static_cast<double>(size) / 1e6, 0, 'f', 6);
    return sign + QStringLiteral("%1 min %2 s").arg(size / 60'000'000).arg(static_cast<double>(size % 60'000'000) / 1e6, 0, 'f', 3);
}

TimingDiagram::TimingDiagram(const PortRecording& recording, QWidget* parent) : QWidget(parent), recording_(recording)
{
    setObjectName(QStringLiteral("TimingDiagram"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(labelWidth() + 200, (fontMetrics().height() + 4) * static_cast<int>(PortPins.size() + 1));
}

int TimingDiagram::labelWidth() const
{
    return fontMetrics().horizontalAdvance(QStringLiteral("PaperOut 12")) + 12;
}

int TimingDiagram::rowHeight() const
{
    // The rows share the height above the axis, which is one row of text.
    const int text = fontMetrics().height() + 4;
    return std::max(text, (height() - text) / static_cast<int>(PortPins.size()));
}

void TimingDiagram::setRightEdge(std::int64_t micros, std::int64_t now)
{
    rightEdge_ = micros;
    now_ = now;
    update();
}

void TimingDiagram::setZoom(int zoom)
{
    zoom = std::clamp(zoom, 0, static_cast<int>(Spans.size()) - 1);
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    update();
    timesChanged();
}

std::int64_t TimingDiagram::timeAt(int x) const
{
    return rightEdge_ - span() + (static_cast<std::int64_t>(x - labelWidth()) * span()) / plotWidth();
}

int TimingDiagram::xOf(std::int64_t micros) const
{
    return labelWidth() + static_cast<int>(((micros - (rightEdge_ - span())) * plotWidth()) / span());
}

void TimingDiagram::timesChanged()
{
    if (timesChanged_)
        timesChanged_();
}

void TimingDiagram::mouseMoveEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    if (x >= labelWidth())
        pointer_ = timeAt(x);
    else
        pointer_.reset();
    timesChanged();
}

void TimingDiagram::leaveEvent(QEvent*)
{
    pointer_.reset();
    timesChanged();
}

void TimingDiagram::mousePressEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    if (x < labelWidth())
        return;
    if (event->button() == Qt::LeftButton)
        markA_ = timeAt(x);
    else if (event->button() == Qt::RightButton)
        markB_ = timeAt(x);
    update();
    timesChanged();
}

void TimingDiagram::wheelEvent(QWheelEvent* event)
{
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        setZoom(zoom_ - steps);
    event->accept();
}

void TimingDiagram::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Background);
    paintAxis(painter);
    paintWaves(painter);
    paintLabels(painter);
    paintMark(painter, markA_, MarkA, QStringLiteral("A"));
    paintMark(painter, markB_, MarkB, QStringLiteral("B"));
}

void TimingDiagram::paintLabels(QPainter& painter) const
{
    painter.fillRect(0, 0, labelWidth(), height(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    for (std::size_t index = 0; index < PortPins.size(); ++index) {
        const QRect row(4, static_cast<int>(index) * rowHeight(), labelWidth() - 8, rowHeight());
        painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(PortPins[index].name));
        painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, QString::number(PortPins[index].pin));
    }
}

void TimingDiagram::paintAxis(QPainter& painter) const
{
    const std::int64_t step = tickStep(span());
    const std::int64_t left = rightEdge_ - span();
    const int axisTop = static_cast<int>(PortPins.size()) * rowHeight();
    // Seconds since the program started, with the decimals the step needs.
    int decimals = 0;
    for (std::int64_t unit = 1'000'000; unit > step; unit /= 10)
        ++decimals;
    const auto label = [decimals](std::int64_t tick) {
        return QStringLiteral("%1 s").arg(static_cast<double>(tick) / 1e6, 0, 'f', decimals);
    };
    const int labelSpace = fontMetrics().horizontalAdvance(label(rightEdge_)) + 8;
    const int tickSpace = std::max(1, xOf(step) - xOf(0));
    const std::int64_t labelEvery = (labelSpace + tickSpace - 1) / tickSpace;
    for (std::int64_t tick = (std::max<std::int64_t>(left, 0) + step - 1) / step * step; tick <= rightEdge_;
         tick += step) {
        const int x = xOf(tick);
        painter.setPen(Grid);
        painter.drawLine(x, 0, x, axisTop);
        if ((tick / step) % labelEvery != 0)
            continue;
        painter.setPen(QColor(200, 200, 200));
        painter.drawText(QRect(x + 2, axisTop, labelSpace, rowHeight()), Qt::AlignLeft | Qt::AlignVCenter, label(tick));
    }
}

void TimingDiagram::paintWaves(QPainter& painter) const
{
    const std::int64_t left = rightEdge_ - span();
    const std::int64_t drawnTo = std::min(rightEdge_, now_);
    const std::size_t first = recording_.firstAtOrAfter(left);
    const std::size_t end = recording_.firstAtOrAfter(drawnTo + 1);
    PortRecording::Registers registers = recording_.valuesBefore(first);

    const int pins = static_cast<int>(PortPins.size());
    std::array<std::optional<bool>, PortPins.size()> level;
    std::array<int, PortPins.size()> runStart;
    std::array<int, PortPins.size()> lastEdge;
    std::array<QVector<QLine>, PortPins.size()> lines;
    const auto levelOf = [&](int index) -> std::optional<bool> {
        const PortPin& pin = PortPins[static_cast<std::size_t>(index)];
        const auto& value = registers[static_cast<std::size_t>(pin.reg)];
        return value ? std::optional<bool>(pin.levelIn(*value)) : std::nullopt;
    };
    const auto yOf = [&](int index, std::optional<bool> high) {
        const int top = index * rowHeight() + 3;
        const int bottom = (index + 1) * rowHeight() - 3;
        return !high ? (top + bottom) / 2 : *high ? top : bottom;
    };
    const int leftX = labelWidth();
    for (int index = 0; index < pins; ++index) {
        level[static_cast<std::size_t>(index)] = levelOf(index);
        runStart[static_cast<std::size_t>(index)] = leftX;
        lastEdge[static_cast<std::size_t>(index)] = -1;
    }
    // One horizontal line per run of a level, one vertical line per pixel column with edges.
    const auto endRun = [&](int index, int x) {
        const auto at = static_cast<std::size_t>(index);
        const int y = yOf(index, level[at]);
        lines[at].append(QLine(runStart[at], y, x, y));
        runStart[at] = x;
    };
    for (std::size_t at = first; at < end; ++at) {
        const PortRecording::Change change = recording_.change(at);
        registers[static_cast<std::size_t>(change.reg)] = change.value;
        const int x = std::max(leftX, xOf(change.micros));
        for (int index = 0; index < pins; ++index) {
            const auto pinAt = static_cast<std::size_t>(index);
            if (PortPins[pinAt].reg != change.reg)
                continue;
            const std::optional<bool> next = levelOf(index);
            if (next == level[pinAt])
                continue;
            if (x != runStart[pinAt])
                endRun(index, x);
            if (lastEdge[pinAt] != x) {
                lines[pinAt].append(QLine(x, yOf(index, true), x, yOf(index, false)));
                lastEdge[pinAt] = x;
            }
            level[pinAt] = next;
        }
    }
    const int rightX = xOf(drawnTo);
    for (int index = 0; index < pins; ++index) {
        const auto at = static_cast<std::size_t>(index);
        if (rightX > runStart[at])
            endRun(index, rightX);
        painter.setPen(QPen(waveColour(PortPins[at].reg), 1));
        painter.drawLines(lines[at]);
    }
    // Unknown stretches are grey; redraw their runs over the colour.
    painter.setPen(Unknown);
    for (int index = 0; index < pins; ++index) {
        const int middle = yOf(index, std::nullopt);
        for (const QLine& line : lines[static_cast<std::size_t>(index)]) {
            if (line.y1() == middle && line.y2() == middle)
                painter.drawLine(line);
        }
    }
}

void TimingDiagram::paintMark(QPainter& painter, const std::optional<std::int64_t>& mark, const QColor& colour,
                              const QString& name) const
{
    if (!mark || *mark < rightEdge_ - span() || *mark > rightEdge_)
        return;
    const int x = xOf(*mark);
    painter.setPen(QPen(colour, 1, Qt::DashLine));
    painter.drawLine(x, 0, x, static_cast<int>(PortPins.size()) * rowHeight());
    painter.drawText(x + 3, fontMetrics().ascent(), name);
}
