#include "ui/ScreenCentre.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <optional>

namespace {

QMargins frameMargins(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

const QScreen* screenOf(const QWidget& window)
{
    return window.screen() ? window.screen() : QGuiApplication::primaryScreen();
}

// A window larger than its screen's available area, frame included, is made smaller, down to that area
// where its minimum size allows. True when it was resized.
bool fitToScreen(QWidget& window)
{
    const QScreen* screen = screenOf(window);
    if (!screen)
        return false;
    QSize room = screen->availableGeometry().size().shrunkBy(frameMargins(window));
    // Between whole scales the window's edges and the frame's are rounded to device pixels each on its own;
    // a pixel to spare keeps the rounded frame on the screen.
    if (screen->devicePixelRatio() != qRound(screen->devicePixelRatio()))
        room -= QSize(1, 1);
    const QSize fitted = window.size().boundedTo(room).expandedTo(window.minimumSize());
    if (fitted == window.size())
        return false;
    window.resize(fitted);
    return true;
}

// Where the window's client area stands when the window, frame included, is centred on the available area
// of its screen. A frame that is still larger than the area starts at the area's top-left corner, so its
// title bar stays on the screen.
std::optional<QPoint> centredClientCorner(const QWidget& window)
{
    const QScreen* screen = screenOf(window);
    if (!screen)
        return std::nullopt;
    const QMargins margins = frameMargins(window);
    const QSize frame = window.size().grownBy(margins);
    const QRect area = screen->availableGeometry();
    return area.topLeft()
           + QPoint(qMax(0, (area.width() - frame.width()) / 2) + margins.left(),
                    qMax(0, (area.height() - frame.height()) / 2) + margins.top());
}

// Follows one window from its centring until it stands in its frame, centring it again whenever it is not
// centred with the frame it has now: the frame's extents arrive without an event of their own (so they are
// also looked at on a short timer), and the window manager may still place the window by its own rules
// while it frames it.
class FrameCentring : public QObject {
public:
    explicit FrameCentring(QWidget& window) : QObject(&window), window_(window)
    {
        setObjectName(QStringLiteral("FrameCentring"));
        window_.installEventFilter(this);
        poll_.setInterval(PollInterval);
        connect(&poll_, &QTimer::timeout, this, [this] { follow(); });
        poll_.start();
        centre();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_) {
            switch (event->type()) {
            case QEvent::Hide:
                finish();
                break;
            case QEvent::Show:
            case QEvent::Resize:
            case QEvent::Move:
                // After the widget's own handling, which may still resize it (a message box does).
                QTimer::singleShot(0, this, [this] { follow(); });
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    static constexpr int PollInterval = 25;
    // How long an exposed window waits for its frame before it is fitted to the screen without one.
    static constexpr int FrameWait = 1000;
    // How long an unframed window is followed. Under X a window manager frames a window after it is
    // exposed, and a busy one may take seconds: a window fitted meanwhile may be mapped again at the size it
    // was first given, so it is followed until the frame comes. Other platforms have no frame to wait for.
    static int unframedWait()
    {
        static const int wait = QGuiApplication::platformName() == QLatin1String("xcb") ? 5000 : FrameWait;
        return wait;
    }
    // How long a framed window is kept centred and fitted while the window manager settles it.
    static constexpr int FramedWait = 1000;

    void centre()
    {
        const std::optional<QPoint> corner = centredClientCorner(window_);
        if (corner && *corner != window_.geometry().topLeft()) {
            // move() takes the frame's corner as Qt knows the frame, which may lag behind the window manager.
            window_.move(*corner - (window_.geometry().topLeft() - window_.pos()));
        }
    }

    void follow()
    {
        if (done_)
            return;
        const QWindow* handle = window_.windowHandle();
        if (!window_.isVisible() || !handle)
            return;
        centre();
        if (!handle->isExposed())
            return;
        if (!exposedFor_.isValid())
            exposedFor_.start();
        if (!framedFor_.isValid() && !frameMargins(window_).isNull())
            framedFor_.start();
        // Resized only once the window manager has framed it: a window manager still taking the window over
        // may map it at the size it was first given and drop a resize asked meanwhile.
        if ((framedFor_.isValid() || exposedFor_.elapsed() >= FrameWait) && fitToScreen(window_)) {
            if (framedFor_.isValid())
                framedFor_.restart();
            return;
        }
        if ((framedFor_.isValid() && framedFor_.elapsed() >= FramedWait)
            || (!framedFor_.isValid() && exposedFor_.elapsed() >= unframedWait()))
            finish();
    }

    void finish()
    {
        done_ = true;
        window_.removeEventFilter(this);
        poll_.stop();
        deleteLater();
    }

    QWidget& window_;
    QTimer poll_;
    QElapsedTimer exposedFor_;
    QElapsedTimer framedFor_;
    bool done_ = false;
};

}  // namespace

void centreOnScreen(QWidget& window)
{
    Q_ASSERT(window.isWindow());
    delete window.findChild<QObject*>(QStringLiteral("FrameCentring"), Qt::FindDirectChildrenOnly);
    new FrameCentring(window);
}
