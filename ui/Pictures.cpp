/*
 * Draws the program's pictures in code: a connector plug with pins and cable, a row of lamps and
 * 16 x 16 toolbar glyphs. Helpers make pure black transparent and rescale a pixmap for a device
 * pixel ratio. drawConnector draws the plug in a 32 x 32 frame, and the program icon and the Test
 * Panel icon both reuse it. At 32 pixels the icon takes the unsmoothed picture with its black
 * removed; at any other size the painter is scaled and the plug is drawn smoothly.
 */
#include "ui/Pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace pictures {

namespace {

// Glyphs start transparent by default; pictures whose black is removed later pass black as the
// fill.
QPixmap blank(int size, const QColor& fill = Qt::transparent)
{
    QPixmap pixmap(size, size);
    pixmap.fill(fill);
    return pixmap;
}

// A D-shaped shell: wider at the top than at the bottom.
QPainterPath dShell(const QRectF& box)
{
    // Both bottom corners are pulled in by slant; for the connector's 13-high box that is 4.55
    // each, so the 27-wide top narrows to about 17.9 at the bottom.
    const qreal slant = box.height() * 0.35;
    QPainterPath path;
    path.moveTo(box.topLeft());
    path.lineTo(box.topRight());
    path.lineTo(box.right() - slant, box.bottom());
    path.lineTo(box.left() + slant, box.bottom());
    path.closeSubpath();
    return path;
}

// In a 32 x 32 frame. Smooth drawing is for other sizes than the frame's own.
void drawConnector(QPainter& painter, const QColor& shell, const QColor& body, const QColor& cable, bool smooth)
{
    // Unsmoothed drawing goes with square caps and mitre joins, smoothed drawing with round ones.
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    painter.setPen(QPen(cable, 3, Qt::SolidLine, smooth ? Qt::RoundCap : Qt::SquareCap));
    painter.drawLine(QPointF(22, 8), QPointF(30, 1));
    painter.setPen(QPen(shell, 2, Qt::SolidLine, Qt::SquareCap, smooth ? Qt::RoundJoin : Qt::MiterJoin));
    painter.setBrush(body);
    painter.drawPath(dShell(QRectF(2, 8, 27, 13)));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 0, 0));
    // Two staggered pin rows 4 pixels apart: six 2 x 2 pins from x 6 to 26 on row 11, and five
    // from x 8 to 24 on row 16.
    for (int pin = 0; pin < 6; ++pin)
        painter.drawRect(QRectF(6 + 4 * pin, 11, 2, 2));
    for (int pin = 0; pin < 5; ++pin)
        painter.drawRect(QRectF(8 + 4 * pin, 16, 2, 2));
}

const QColor ConnectorShell(255, 255, 0);
const QColor ConnectorBody(0, 0, 255);
const QColor ConnectorCable(128, 128, 128);
// The connector fills the picture's top 23 rows; the icon stands it in the middle of its square.
constexpr int IconDrop = 5;

}  // namespace

QPixmap connector()
{
    // The black background is what withoutBlack later turns transparent.
    QPixmap pixmap = blank(32, Qt::black);
    QPainter painter(&pixmap);
    drawConnector(painter, ConnectorShell, ConnectorBody, ConnectorCable, false);
    return pixmap;
}

void paintProgramIcon(QPainter& painter)
{
    // The 23-row connector moves down 5 rows, leaving 5 rows above it and 4 below in the 32-row
    // square.
    painter.translate(0, IconDrop);
    drawConnector(painter, ConnectorShell, ConnectorBody, ConnectorCable, true);
}

QImage programIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // At the frame's own size the pixel-exact picture is copied; any other size scales the painter
    // by size / 32, for example 2 for 64, and redraws smoothly.
    if (size == 32) {
        painter.drawPixmap(0, IconDrop, withoutBlack(connector()));
    } else {
        painter.scale(size / 32.0, size / 32.0);
        paintProgramIcon(painter);
    }
    painter.end();
    return image;
}

QIcon programIcon()
{
    QIcon icon;
    // One pixmap is added per entry of ProgramIconSizes, so QIcon can pick the closest one.
    for (int size : ProgramIconSizes)
        icon.addPixmap(QPixmap::fromImage(programIconImage(size)));
    return icon;
}

QPixmap lamps()
{
    // Pixel by pixel in the picture's own colours: a blended edge would keep a dark rim once black is made
    // transparent. Each lamp is 4 x 6, a dark red rim round a red glass.
    static const char* const lamp[] = {" rr ", "rRRr", "rRRr", "rRRr", "rRRr", " rr "};
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::black);
    // Six lamps, each starting 5 pixels after the last at x = 1 + 5 * index, so the sixth spans x
    // 26 to 29; all sit on rows 13 to 18. 'R' is full red, 'r' the darker rim.
    for (int index = 0; index < 6; ++index) {
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 4; ++x) {
                const char pixel = lamp[y][x];
                if (pixel != ' ')
                    image.setPixel(1 + 5 * index + x, 13 + y, pixel == 'R' ? qRgb(255, 0, 0) : qRgb(128, 0, 0));
            }
        }
    }
    return QPixmap::fromImage(image);
}

QPixmap withoutBlack(const QPixmap& picture)
{
    // Converted to ARGB32 so every pixel has an alpha channel and each scan line can be read as
    // QRgb values.
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Only exact opaque black matches; a near-black pixel keeps its colour.
            if (line[x] == qRgb(0, 0, 0))
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return QPixmap::fromImage(image);
}

QPixmap atRatio(const QPixmap& picture, qreal ratio)
{
    Q_ASSERT(ratio > 0);
    // The ratio is rounded up with a 0.001 tolerance, never below 1: 1.5 gives 2, and 2.0004 gives
    // 2 rather than 3.
    const int whole = qMax(1, qCeil(ratio - 0.001));
    const QSize logical = picture.deviceIndependentSize().toSize();
    // A nearest-neighbour enlargement by the whole factor keeps edges hard; only when that misses
    // the target is it smoothed down, as 16 at 1.5 goes to 32 and then to 24.
    QPixmap sharp = picture.scaled(logical * whole, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QSize device = (QSizeF(logical) * ratio).toSize();
    if (sharp.size() != device)
        sharp = sharp.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // With the ratio set, the result paints at the picture's logical size.
    sharp.setDevicePixelRatio(ratio);
    return sharp;
}

QIcon sharpIcon(const QPixmap& picture, const QPixmap& disabled)
{
    QIcon icon;
    // Ratios 1, 2 and 3 are prepared ahead; a disabled picture is added for each only when one was
    // given.
    for (int ratio : {1, 2, 3}) {
        icon.addPixmap(atRatio(picture, ratio));
        if (!disabled.isNull())
            icon.addPixmap(atRatio(disabled, ratio), QIcon::Disabled);
    }
    return icon;
}

QPixmap floppyDisk()
{
    QPixmap pixmap = blank(16);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(QColor(0, 0, 128));
    painter.drawRect(1, 1, 13, 13);
    painter.setBrush(Qt::white);
    painter.drawRect(3, 1, 9, 6);
    painter.setBrush(QColor(192, 192, 192));
    painter.drawRect(4, 10, 7, 4);
    painter.fillRect(5, 11, 2, 2, QColor(0, 0, 128));
    return pixmap;
}

QPixmap playTriangle()
{
    QPixmap pixmap = blank(16);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(13, 8), QPointF(4, 14)}));
    return pixmap;
}

QPixmap stopSquare()
{
    QPixmap pixmap = blank(16);
    QPainter painter(&pixmap);
    painter.fillRect(3, 3, 10, 10, Qt::black);
    return pixmap;
}

QPixmap noEntryOverExclamation()
{
    QPixmap pixmap = blank(16);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The exclamation mark goes down first, so the red ring and bar are drawn over it.
    painter.fillRect(7, 2, 2, 8, Qt::black);
    painter.fillRect(7, 12, 2, 2, Qt::black);
    painter.setPen(QPen(QColor(255, 0, 0), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    painter.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    return pixmap;
}

namespace {

QPixmap arrowAtColumn(bool pointingRight)
{
    QPixmap pixmap = blank(16);
    QPainter painter(&pixmap);
    // A dotted column on x 11 and 12, one row lit every other row from 1 to 13, to the right of
    // the arrow.
    for (int y = 1; y < 15; y += 2)
        painter.fillRect(11, y, 2, 1, Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 255));
    const QPolygonF right(
        {QPointF(1, 6), QPointF(6, 6), QPointF(6, 3), QPointF(10, 8), QPointF(6, 13), QPointF(6, 10), QPointF(1, 10)});
    const QPolygonF left(
        {QPointF(10, 6), QPointF(5, 6), QPointF(5, 3), QPointF(1, 8), QPointF(5, 13), QPointF(5, 10), QPointF(10, 10)});
    // The two arrows mirror each other about x = 5.5: the right arrow's tip and the left arrow's
    // tail both reach x 10, next to the column.
    painter.drawPolygon(pointingRight ? right : left);
    painter.setBrush(QColor(255, 0, 0));
    // The red bar alone is a minus sign; for insertion a vertical bar through the same centre,
    // (4.5, 1.75), turns it into a plus.
    painter.drawRect(QRectF(2, 1, 5, 1.5));
    if (pointingRight)
        painter.drawRect(QRectF(3.75, -0.75, 1.5, 5));
    return pixmap;
}

}  // namespace

QPixmap insertCommand()
{
    return arrowAtColumn(true);
}

QPixmap deleteCommand()
{
    return arrowAtColumn(false);
}

QPixmap wasteBin()
{
    QPixmap pixmap = blank(16);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(QColor(160, 160, 160));
    painter.drawRect(3, 4, 9, 10);
    painter.drawLine(2, 3, 13, 3);
    painter.drawLine(6, 1, 9, 1);
    // Three ribs, at x 5, 7 and 9.
    for (int x = 5; x <= 10; x += 2)
        painter.drawLine(x, 6, x, 12);
    return pixmap;
}

QIcon testPanelIcon()
{
    QPixmap pixmap = blank(32);
    QPainter painter(&pixmap);
    // On a transparent background this time, and the cable is drawn in the shell colour rather
    // than grey.
    drawConnector(painter, ConnectorShell, ConnectorBody, ConnectorShell, false);
    return sharpIcon(pixmap);
}

}  // namespace pictures
