/*
 * Draws a scrolling timing view of a PortRecording: one row per PortPins entry, labelled with its
 * name and pin number, a time axis under the rows, and up to two marks, A and B. The visible
 * window ends at rightEdge_ and begins span() microseconds earlier. timeAt and xOf convert between
 * pixel columns and microseconds, and every painter relies on them. paintEvent draws the axis,
 * then the waves, then the label column, then the marks. The label picture and the axis texts are
 * cached and dropped on a font change. Mouse moves, clicks and wheel notches update pointer_, the
 * marks and zoom_, and report through timesChanged_ when it is set.
 */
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
    // Data is green and Status is yellow; Control, and any value not listed, falls through to
    // cyan.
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
    // For span 3000, step 1 gives 10, 20, 50 and step 10 gives 100, 200, 500, all short of 3000.
    // At step 100, 1000 and 2000 fall short and 5000 does not, so the result is 500, which gives
    // six ticks. A span of zero or less returns 1 at once.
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
    // Examples: 999 gives "999 µs", 1500 gives "1.500 ms", 2500000 gives "2.500000 s", and
    // 61500000 gives "1 min 1.500 s"; a negative value gets a leading minus.
    const QString sign = micros < 0 ? QStringLiteral("-") : QString();
    const std::int64_t size = micros < 0 ? -micros : micros;
    if (size < 1000)
        return sign + QStringLiteral("%1 µs").arg(size);
    if (size < 1'000'000)
        return sign + QStringLiteral("%1 ms").arg(static_cast<double>(size) / 1e3, 0, 'f', 3);
    if (size < 60'000'000)
        return sign + QStringLiteral("%1 s").arg(static_cast<double>(size) / 1e6, 0, 'f', 6);
    return sign
           + QStringLiteral("%1 min %2 s")
                 .arg(size / 60'000'000)
                 .arg(static_cast<double>(size % 60'000'000) / 1e6, 0, 'f', 3);
}

TimingDiagram::TimingDiagram(const PortRecording& recording, QWidget* parent) : QWidget(parent), recording_(recording)
{
    setObjectName(QStringLiteral("TimingDiagram"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    measureText();
    // The minimum is the label column plus 200 plot pixels wide, and one text row per pin plus one
    // for the axis high.
    setMinimumSize(labelWidth() + 200, textRowHeight_ * static_cast<int>(PortPins.size() + 1));
}

void TimingDiagram::measureText()
{
    // Sized to a sample name and a two-digit pin plus 12 pixels, which leaves the 4-pixel margins
    // paintLabels keeps on each side with room to spare.
    labelWidth_ = fontMetrics().horizontalAdvance(QStringLiteral("PaperOut 12")) + 12;
    textRowHeight_ = fontMetrics().height() + 4;
    // Nulling the picture and clearing the texts makes the next paint rebuild them in the new
    // font.
    labels_ = QPixmap();
    texts_.clear();
}

void TimingDiagram::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        measureText();
    QWidget::changeEvent(event);
}

// A 300-pixel-high widget with 20-pixel text rows gives its pin rows an equal share of 280. Rows
// never shrink below one text row, so in a short widget they run past the bottom.
int TimingDiagram::rowHeight() const
{
    // The rows share the height above the axis, which is one row of text.
    return std::max(textRowHeight_, (height() - textRowHeight_) / static_cast<int>(PortPins.size()));
}

void TimingDiagram::setRightEdge(std::int64_t micros, std::int64_t now)
{
    rightEdge_ = micros;
    now_ = now;
    update();
}

void TimingDiagram::setZoom(int zoom)
{
    // Clamped to a valid index into Spans; an unchanged zoom causes neither a repaint nor a
    // callback.
    zoom = std::clamp(zoom, 0, static_cast<int>(Spans.size()) - 1);
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    update();
    timesChanged();
}

std::int64_t TimingDiagram::timeAt(int x) const
{
    // Integer arithmetic: with span 10000 and a plot 500 pixels wide, a column 250 pixels past the
    // labels maps to the left edge plus 5000. The division truncates toward zero.
    return rightEdge_ - span() + (static_cast<std::int64_t>(x - labelWidth()) * span()) / plotWidth();
}

int TimingDiagram::xOf(std::int64_t micros) const
{
    // Inverse of timeAt, truncating the same way; a time left of the window gives a column inside
    // the label area, which the pixel pen clips once labelWidth is taken off.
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
    // Over the plot the pointer follows the mouse; over the label column it is cleared.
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
    // Clicks on the label column are ignored. Other buttons still repaint and report, though they
    // leave both marks as they were.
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
    // A wheel notch is 120 units, so smaller high-resolution deltas round to 0 and are ignored;
    // each notch up lowers zoom_ by one.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        setZoom(zoom_ - steps);
    event->accept();
}

void TimingDiagram::paintEvent(QPaintEvent*)
{
    // Order matters: the waves cover the grid area, the label picture covers the label column, and
    // the marks go on top of everything.
    QPainter painter(this);
    painter.fillRect(rect(), Background);
    paintAxis(painter);
    paintWaves(painter);
    paintLabels(painter);
    paintMark(painter, markA_, MarkA, QStringLiteral("A"));
    paintMark(painter, markB_, MarkB, QStringLiteral("B"));
}

const QStaticText& TimingDiagram::staticText(const QString& text)
{
    // The axis shows a dozen labels at a time; as it scrolls they come back for a while, then are done.
    if (texts_.size() > 64)
        texts_.clear();
    // The QStaticText is built and laid out only on first use of a string; later paints reuse that
    // prepared layout.
    auto [found, added] = texts_.try_emplace(text, text);
    if (added) {
        found->second.setTextFormat(Qt::PlainText);
        found->second.prepare(QTransform(), font());
    }
    return found->second;
}

void TimingDiagram::paintLabels(QPainter& painter)
{
    const QSize size(labelWidth(), height());
    // Rebuilt when the height or the screen's pixel ratio changes; the null pixmap measureText
    // leaves also differs in size, which forces a rebuild.
    if (labels_.size() != size * devicePixelRatioF() || labels_.devicePixelRatio() != devicePixelRatioF()) {
        labels_ = QPixmap(size * devicePixelRatioF());
        labels_.setDevicePixelRatio(devicePixelRatioF());
        labels_.fill(palette().color(QPalette::Window));
        QPainter labels(&labels_);
        labels.setFont(font());
        labels.setPen(palette().color(QPalette::WindowText));
        for (std::size_t index = 0; index < PortPins.size(); ++index) {
            const QRect row(4, static_cast<int>(index) * rowHeight(), labelWidth() - 8, rowHeight());
            labels.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(PortPins[index].name));
            labels.drawText(row, Qt::AlignRight | Qt::AlignVCenter, QString::number(PortPins[index].pin));
        }
    }
    painter.drawPixmap(0, 0, labels_);
}

void TimingDiagram::paintAxis(QPainter& painter)
{
    const std::int64_t step = tickStep(span());
    const std::int64_t left = rightEdge_ - span();
    const int axisTop = static_cast<int>(PortPins.size()) * rowHeight();
    // Seconds since the program started, with the decimals the step needs.
    int decimals = 0;
    // A step of 500 passes units 1e6, 1e5, 1e4 and 1e3, giving 4 decimals, enough to show 0.0005
    // s.
    for (std::int64_t unit = 1'000'000; unit > step; unit /= 10)
        ++decimals;
    const auto label = [decimals](std::int64_t tick) {
        return QStringLiteral("%1 s").arg(static_cast<double>(tick) / 1e6, 0, 'f', decimals);
    };
    const int labelSpace = fontMetrics().horizontalAdvance(label(rightEdge_)) + 8;
    const int tickSpace = std::max(1, xOf(step) - xOf(0));
    // Rounds up: a 60-pixel label over ticks 25 pixels apart gives 3, so every third tick is
    // labelled.
    const std::int64_t labelEvery = (labelSpace + tickSpace - 1) / tickSpace;
    painter.setPen(QColor(200, 200, 200));
    // Starts at the first multiple of step at or after the left edge, never below zero; left 1234
    // with step 500 starts at 1500.
    for (std::int64_t tick = (std::max<std::int64_t>(left, 0) + step - 1) / step * step; tick <= rightEdge_;
         tick += step) {
        const int x = xOf(tick);
        // Choosing by tick / step keeps the labels on the same ticks as the view scrolls.
        if ((tick / step) % labelEvery != 0)
            continue;
        painter.drawStaticText(x + 2, axisTop + 2, staticText(label(tick)));
    }
}

namespace {

// Draws straight into the picture's pixels: a repaint between two rows of a playing script has well under
// a millisecond, and thousands of one-pixel lines through QPainter take several.
class PixelPen {
public:
    // Writes each pixel as one QRgb, which matches the Format_RGB32 picture paintWaves hands it.
    explicit PixelPen(QImage& image)
        : bits_(image.bits()), stride_(image.bytesPerLine()), width_(image.width()), height_(image.height())
    {
    }

    void horizontal(int y, int fromX, int toX, QRgb colour)
    {
        fromX = std::max(fromX, 0);
        toX = std::min(toX, width_ - 1);
        // Both ends are clipped to the image and included in the stroke.
        if (y < 0 || y >= height_ || fromX > toX)
            return;
        std::fill(line(y) + fromX, line(y) + toX + 1, colour);
    }

    void vertical(int x, int fromY, int toY, QRgb colour)
    {
        fromY = std::max(fromY, 0);
        toY = std::min(toY, height_ - 1);
        // The rows are clipped first; if fromY ends up above toY, the loop draws nothing.
        if (x < 0 || x >= width_)
            return;
        for (int y = fromY; y <= toY; ++y)
            line(y)[x] = colour;
    }

private:
    QRgb* line(int y) const { return reinterpret_cast<QRgb*>(bits_ + static_cast<qsizetype>(y) * stride_); }

    uchar* bits_;
    qsizetype stride_;
    int width_;
    int height_;
};

}  // namespace

void TimingDiagram::paintWaves(QPainter& painter)
{
    const int pins = static_cast<int>(PortPins.size());
    const QSize size(plotWidth(), pins * rowHeight());
    // The picture is reallocated only when its size changes, but it is cleared on every paint.
    if (waves_.size() != size)
        waves_ = QImage(size, QImage::Format_RGB32);
    waves_.fill(Background);
    PixelPen pen(waves_);
    const int leftX = labelWidth();
    const std::int64_t left = rightEdge_ - span();
    const std::int64_t step = tickStep(span());
    // Grid lines fall on the same ticks the axis labels, starting from the same first tick.
    for (std::int64_t tick = (std::max<std::int64_t>(left, 0) + step - 1) / step * step; tick <= rightEdge_;
         tick += step)
        pen.vertical(xOf(tick) - leftX, 0, size.height() - 1, Grid.rgb());

    // Waves stop at now_, so the time after the present stays blank.
    const std::int64_t drawnTo = std::min(rightEdge_, now_);
    const std::size_t first = recording_.firstAtOrAfter(left);
    const std::size_t end = recording_.firstAtOrAfter(drawnTo + 1);
    // Holds each register's value from before the first visible change, so every row opens at the
    // level it had at the left edge; a register with no value yet shows as unknown.
    PortRecording::Registers registers = recording_.valuesBefore(first);
    std::array<std::optional<bool>, PortPins.size()> level;
    std::array<int, PortPins.size()> runStart;
    std::array<int, PortPins.size()> lastEdge;
    const auto levelOf = [&](int index) -> std::optional<bool> {
        const PortPin& pin = PortPins[static_cast<std::size_t>(index)];
        const auto& value = registers[static_cast<std::size_t>(pin.reg)];
        return value ? std::optional<bool>(pin.levelIn(*value)) : std::nullopt;
    };
    const auto yOf = [&](int index, std::optional<bool> high) {
        // Half the row high, in its middle, so that each wave stands by its label.
        const int top = index * rowHeight() + rowHeight() / 4;
        const int bottom = (index + 1) * rowHeight() - rowHeight() / 4;
        // With rowHeight 40, row 2 spans 90 to 110: high draws at 90, low at 110, and unknown at
        // 100.
        return !high ? (top + bottom) / 2 : *high ? top : bottom;
    };
    std::array<QRgb, PortPins.size()> colours;
    for (std::size_t index = 0; index < PortPins.size(); ++index)
        colours[index] = waveColour(PortPins[index].reg).rgb();
    const auto colourOf = [&](int index, std::optional<bool> high) {
        return high ? colours[static_cast<std::size_t>(index)] : Unknown.rgb();
    };
    for (int index = 0; index < pins; ++index) {
        level[static_cast<std::size_t>(index)] = levelOf(index);
        runStart[static_cast<std::size_t>(index)] = 0;
        lastEdge[static_cast<std::size_t>(index)] = -1;
    }
    // One horizontal stroke per run of a level, one vertical stroke per pixel column with edges.
    const auto endRun = [&](int index, int x) {
        const auto at = static_cast<std::size_t>(index);
        pen.horizontal(yOf(index, level[at]), runStart[at], x, colourOf(index, level[at]));
        runStart[at] = x;
    };
    for (std::size_t at = first; at < end; ++at) {
        const PortRecording::Change change = recording_.change(at);
        registers[static_cast<std::size_t>(change.reg)] = change.value;
        const int x = std::max(0, xOf(change.micros) - leftX);
        for (int index = 0; index < pins; ++index) {
            const auto pinAt = static_cast<std::size_t>(index);
            if (PortPins[pinAt].reg != change.reg)
                continue;
            const std::optional<bool> next = levelOf(index);
            // A change that leaves this pin's level alone draws nothing for it.
            if (next == level[pinAt])
                continue;
            // When several edges land in one column, no zero-length run is drawn, and the vertical
            // stroke is drawn only once per pin.
            if (x != runStart[pinAt])
                endRun(index, x);
            if (lastEdge[pinAt] != x) {
                // The edge takes the new level's colour, or the old level's colour when the new
                // level is unknown.
                pen.vertical(x, yOf(index, true), yOf(index, false), colourOf(index, next ? next : level[pinAt]));
                lastEdge[pinAt] = x;
            }
            level[pinAt] = next;
        }
    }
    const int rightX = xOf(drawnTo) - leftX;
    // Closes each pin's open run at the column of drawnTo.
    for (int index = 0; index < pins; ++index) {
        if (rightX > runStart[static_cast<std::size_t>(index)])
            endRun(index, rightX);
    }
    painter.drawImage(leftX, 0, waves_);
}

void TimingDiagram::paintMark(QPainter& painter, const std::optional<std::int64_t>& mark, const QColor& colour,
                              const QString& name) const
{
    // A mark that is unset or outside the visible window is not drawn.
    if (!mark || *mark < rightEdge_ - span() || *mark > rightEdge_)
        return;
    const int x = xOf(*mark);
    painter.setPen(QPen(colour, 1, Qt::DashLine));
    painter.drawLine(x, 0, x, static_cast<int>(PortPins.size()) * rowHeight());
    // The mark's letter sits at the top, just right of its line.
    painter.drawText(x + 3, fontMetrics().ascent(), name);
}
