/*
 * Draws one round lamp per entry of PortPins in register rows, with each row's address and value
 * and each lamp's name, pin and level, read from the recording's current registers on every
 * repaint. Unchanging text is drawn once into a cached pixmap, and other strings are laid out once
 * and kept by their text. placeOf, lampCentre, captionOf and pinAt share one fixed layout times
 * scale_, so drawing and hit testing agree. While status lamps are clickable, a left click or
 * Space/Enter on the chosen lamp passes its PortPins index to the stored callback.
 */
#include "ui/LineLamps.h"

#include "port/PortRecording.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Indexed by row, which placeOf takes as a pin register's integer value, so their order must
// follow PortRegister.
const char* const RowNames[] = {"Data", "Status", "Control"};
constexpr std::int32_t RowAddresses[] = {0x378, 0x379, 0x37A};

int firstStatusPin()
{
    int index = 0;
    // Needs at least one status pin in PortPins, or the loop runs past its end.
    while (PortPins[static_cast<std::size_t>(index)].reg != PortRegister::Status)
        ++index;
    return index;
}

int statusPinCount()
{
    int count = 0;
    for (const PortPin& pin : PortPins)
        count += pin.reg == PortRegister::Status ? 1 : 0;
    return count;
}

QColor lampColour(PortRegister reg, std::optional<bool> lit)
{
    // An unknown register value shows grey; red marks data lamps and yellow the others, bright
    // when lit and dim when not.
    if (!lit)
        return QColor(128, 128, 128);
    if (reg == PortRegister::Data)
        return *lit ? QColor(255, 0, 0) : QColor(96, 0, 0);
    return *lit ? QColor(255, 255, 0) : QColor(96, 96, 0);
}

}  // namespace

LineLamps::LineLamps(const PortRecording& recording, double scale, QWidget* parent)
    : QWidget(parent), recording_(recording), scale_(scale)
{
    setObjectName(QStringLiteral("LineLamps"));
    setFixedSize(scaled(2 * Margin + LabelWidth + 8 * CellWidth + 80), scaled(2 * Margin + 3 * RowHeight));
}

void LineLamps::setStatusLampClicked(std::function<void(int)> clicked)
{
    statusLampClicked_ = std::move(clicked);
}

void LineLamps::setStatusLampsClickable(bool clickable)
{
    clickable_ = clickable;
    setToolTip(clickable ? QStringLiteral("Click a status lamp to switch that input of the simulated port")
                         : QString());
    // Focus is taken only while clicks are, so the keyboard choice is reachable just then; update
    // adds or removes the focus frame.
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
    describeChosenLamp();
    update();
}

int LineLamps::chosenStatusPin() const
{
    return firstStatusPin() + chosenStatus_;
}

void LineLamps::chooseStatusLamp(int step)
{
    const int count = statusPinCount();
    // Adding count keeps the left side non-negative for a step of -1, so the choice wraps: with
    // five lamps, 0 - 1 + 5 gives 4, and (4 + 1 + 5) % 5 gives 0.
    chosenStatus_ = (chosenStatus_ + step + count) % count;
    describeChosenLamp();
    update();
}

void LineLamps::describeChosenLamp()
{
    const PortPin& pin = PortPins[static_cast<std::size_t>(chosenStatusPin())];
    setAccessibleDescription(clickable_ ? QStringLiteral("Status input %1, pin %2: Space switches it")
                                              .arg(QString::fromLatin1(pin.name))
                                              .arg(pin.pin)
                                        : QString());
    // Tells accessibility clients the description changed, so the newly chosen lamp is announced.
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

void LineLamps::keyPressEvent(QKeyEvent* event)
{
    if (!clickable_) {
        // Unhandled keys go to the base class, so they still reach the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        chooseStatusLamp(-1);
        break;
    case Qt::Key_Right:
        chooseStatusLamp(1);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (statusLampClicked_)
            statusLampClicked_(chosenStatusPin());
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void LineLamps::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void LineLamps::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

std::pair<int, int> LineLamps::placeOf(int pinIndex)
{
    const PortPin& pin = PortPins[static_cast<std::size_t>(pinIndex)];
    int first = 0;
    // The column is the offset from the first pin of the same register, which holds only while
    // each register's pins are consecutive in PortPins.
    while (PortPins[static_cast<std::size_t>(first)].reg != pin.reg)
        ++first;
    return {static_cast<int>(pin.reg), pinIndex - first};
}

QPoint LineLamps::lampCentre(int pinIndex) const
{
    const auto [row, column] = placeOf(pinIndex);
    // At scale 1, a pin in row 1, column 2 is centred at x = 8 + 56 + 2 * 52 + 26 = 194 and y = 8
    // + 40 + 10 = 58.
    return {scaled(Margin + LabelWidth + column * CellWidth + CellWidth / 2), scaled(Margin + row * RowHeight + 10)};
}

QRect LineLamps::captionOf(QPoint lampCentre) const
{
    // Starts one pixel below the lamp's edge, one cell wide and two text lines tall: the name on
    // the first line, pin and level on the second.
    return {lampCentre.x() - scaled(CellWidth / 2), lampCentre.y() + scaled(LampRadius + 1), scaled(CellWidth),
            fontMetrics().height() * 2};
}

int LineLamps::pinAt(QPoint position) const
{
    for (int index = 0; index < static_cast<int>(PortPins.size()); ++index) {
        const QPoint centre = lampCentre(index);
        // A hit is within half a cell left or right and 16 scaled pixels up or down of a centre;
        // the first lamp matched wins, and -1 means none.
        if (qAbs(position.x() - centre.x()) <= scaled(CellWidth / 2) && qAbs(position.y() - centre.y()) <= scaled(16))
            return index;
    }
    return -1;
}

void LineLamps::mousePressEvent(QMouseEvent* event)
{
    const int index = pinAt(event->position().toPoint());
    // Only left clicks on status lamps reach the callback; clicks on data or control lamps do
    // nothing.
    if (clickable_ && statusLampClicked_ && event->button() == Qt::LeftButton && index >= 0
        && PortPins[static_cast<std::size_t>(index)].reg == PortRegister::Status)
        statusLampClicked_(index);
}

const QStaticText& LineLamps::staticText(const QString& text)
{
    // try_emplace lays out a string only the first time it is seen; the reference returned stays
    // valid because std::map never moves its elements.
    auto [found, added] = texts_.try_emplace(text, text);
    if (added) {
        found->second.setTextFormat(Qt::PlainText);
        found->second.prepare(QTransform(), font());
    }
    return found->second;
}

const QPixmap& LineLamps::captions()
{
    // Rebuilt only when the pixmap is missing or the device pixel ratio has changed; the widget's
    // size is fixed.
    if (!captions_.isNull() && captions_.devicePixelRatio() == devicePixelRatioF())
        return captions_;
    captions_ = QPixmap(size() * devicePixelRatioF());
    captions_.setDevicePixelRatio(devicePixelRatioF());
    // Filled with the window colour because paintEvent draws this pixmap as the whole background
    // under the lamps.
    captions_.fill(palette().color(QPalette::Window));
    QPainter painter(&captions_);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    for (int row = 0; row < PortRegisterCount; ++row)
        painter.drawText(QRect(scaled(Margin), scaled(Margin + row * RowHeight), scaled(LabelWidth), scaled(20)),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(RowNames[row]));
    for (int index = 0; index < static_cast<int>(PortPins.size()); ++index) {
        const PortPin& pin = PortPins[static_cast<std::size_t>(index)];
        painter.drawText(captionOf(lampCentre(index)), Qt::AlignHCenter | Qt::AlignTop, QString::fromLatin1(pin.name));
    }
    return captions_;
}

void LineLamps::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, captions());
    painter.setRenderHint(QPainter::Antialiasing);
    const PortRecording::Registers registers = recording_.current();
    painter.setPen(palette().color(QPalette::WindowText));
    for (int row = 0; row < PortRegisterCount; ++row) {
        const auto& value = registers[static_cast<std::size_t>(row)];
        // Two upper-case hex digits, so 5 shows as 05, or -- while the register has no value yet.
        const QString hex =
            value ? QString::number(*value, 16).toUpper().rightJustified(2, u'0') : QStringLiteral("--");
        painter.drawStaticText(
            scaled(Margin + LabelWidth + 8 * CellWidth), scaled(Margin + row * RowHeight + 3),
            staticText(QStringLiteral("0x%1 = %2").arg(QString::number(RowAddresses[row], 16).toUpper(), hex)));
    }
    const int lineHeight = fontMetrics().height();
    for (int index = 0; index < static_cast<int>(PortPins.size()); ++index) {
        const PortPin& pin = PortPins[static_cast<std::size_t>(index)];
        const auto& value = registers[static_cast<std::size_t>(pin.reg)];
        std::optional<bool> lit;
        // A data lamp is lit when levelIn reports false, the other lamps when it reports true.
        if (value)
            lit = pin.reg == PortRegister::Data ? !pin.levelIn(*value) : pin.levelIn(*value);
        const QPoint centre = lampCentre(index);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(lampColour(pin.reg, lit));
        painter.drawEllipse(centre, scaled(LampRadius), scaled(LampRadius));
        // Under the name, the pin and, for an input or control line, its level.
        QString second = QString::number(pin.pin);
        if (value && pin.reg != PortRegister::Data)
            second += pin.levelIn(*value) ? QStringLiteral("  H") : QStringLiteral("  L");
        const QStaticText& text = staticText(second);
        const QRect caption = captionOf(centre);
        painter.setPen(palette().color(QPalette::WindowText));
        // Centred on the caption and one text line down, below the name already in the cached
        // pixmap.
        painter.drawStaticText(caption.center().x() - qRound(text.size().width() / 2), caption.top() + lineHeight,
                               text);
    }
    if (clickable_ && hasFocus()) {
        const QPoint centre = lampCentre(chosenStatusPin());
        const int half = scaled(LampRadius + 3);
        // Antialiasing is turned off so the one-pixel dotted frame lands on whole pixels; at scale
        // 1 it is an 18-pixel square round a lamp of radius 6.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(centre - QPoint(half, half), QSize(2 * half, 2 * half)));
    }
}
