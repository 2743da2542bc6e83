/*
 * Builds the test panel window and routes its events into a TestPanelLogic that does the port
 * work. The window holds a gradient backdrop, two bevelled panels with captions, eight data-line
 * boxes D0–D7, eight status boxes, a two-button toolbar and two timers, all at fixed coordinates
 * scaled by the default font's height. Box clicks, button clicks, timer ticks, show and close pass
 * through runHandler or runTimerHandler into the TForm1 handler methods, and each handler forwards
 * to the logic. The logic answers through signals that set the boxes. Only one panel may exist at
 * a time, and it registers itself in the global Form1.
 */
#include "ui/TestPanel.h"

#include "port/TestPanelLogic.h"
#include "ui/Fonts.h"
#include "ui/GradientFill.h"
#include "ui/Handlers.h"
#include "ui/PictureWidgets.h"
#include "ui/Pictures.h"
#include "ui/ScreenCentre.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QProxyStyle>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <qdrawutil.h>

// Set by the constructor and cleared by the destructor; the asserts there hold it to one panel at
// a time.
TForm1* Form1 = nullptr;

namespace {

// The outer 178 x 236 less a 4-pixel frame and a 30-pixel title bar.
constexpr int ClientWidth = 170;
constexpr int ClientHeight = 202;
// Unscaled height of the toolbar strip; the panels start at y 32, just below it.
constexpr int PanelToolBarHeight = 29;
constexpr int PanelBevelWidth = 3;

// Every one of the sixteen boxes gets this ground and the text colour below, through
// paintBlueAndYellow.
const QColor BoxBackground(0, 0, 255);
const QColor BoxText(255, 255, 0);

// A raised outer bevel with a lowered one inside it.
class BevelPanel : public QFrame {
public:
    explicit BevelPanel(QWidget* parent) : QFrame(parent)
    {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(PanelBevelWidth);
        setAutoFillBackground(true);
    }

protected:
    // The frame draws the raised outer bevel, PanelBevelWidth wide; the lowered bevel is then
    // drawn inset by that same width, so it starts exactly where the outer one ends.
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        const int inset = PanelBevelWidth;
        qDrawShadePanel(&painter, frameRect().adjusted(inset, inset, -inset, -inset), palette(), true, PanelBevelWidth);
    }
};

// The caption sits at an unscaled (8, 8) inside its panel, and adjustSize fits the label to its
// text in the font set just before.
QLabel* panelCaption(const QString& text, QWidget* panel, const char* name)
{
    auto* label = new QLabel(text, panel);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(tahomaFont(8, true));
    label->move(8, 8);
    label->adjustSize();
    return label;
}

void paintBlueAndYellow(QCheckBox* box)
{
    QPalette colours = box->palette();
    colours.setColor(QPalette::Window, BoxBackground);
    colours.setColor(QPalette::WindowText, BoxText);
    box->setPalette(colours);
    // Buttons fill with the Button role by default; these boxes carry their own window colour.
    box->setBackgroundRole(QPalette::Window);
    box->setAutoFillBackground(true);
}

// The boxes are as narrow as "Acknowledge" with a 13-pixel mark and a 4-pixel gap; this style's wider gap
// would cut the caption at the box's edge.
class CompactCheckBoxStyle : public QProxyStyle {
public:
    // Built from the application style's name, so the proxy wraps its own instance of that style;
    // setParent hands ownership to owner, so it is deleted with the panel.
    explicit CompactCheckBoxStyle(QObject* owner) : QProxyStyle(QApplication::style()->name()) { setParent(owner); }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_CheckBoxLabelSpacing)
            return 3;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Screen readers take a plain top-level widget for a filler inside some other window; the panel is a window
// of its own, as the main window and the About box are.
QAccessibleInterface* testPanelAccessible(const QString& className, QObject* object)
{
    // Any other object, and any subclass of TForm1 (the class name must match exactly), gets
    // nullptr, so the other factories and Qt's default handling still apply to it.
    auto* panel = qobject_cast<TForm1*>(object);
    if (className != QLatin1String(TForm1::staticMetaObject.className()) || !panel)
        return nullptr;
    return new QAccessibleWidget(panel, QAccessible::Window);
}

using LineHandler = void (TForm1::*)();
// Indexed by line number, so connectHandlers can bind each D box to its own DnClick in one loop.
constexpr LineHandler LineHandlers[8] = {&TForm1::D0Click, &TForm1::D1Click, &TForm1::D2Click, &TForm1::D3Click,
                                         &TForm1::D4Click, &TForm1::D5Click, &TForm1::D6Click, &TForm1::D7Click};

}  // namespace

TForm1::TForm1(Port& port, LogSink& log, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    // The function-local static runs the lambda once per process, so the factory is installed once
    // however many panels are built one after another.
    static const bool accessibleAsWindow = [] {
        QAccessible::installFactory(testPanelAccessible);
        return true;
    }();
    Q_UNUSED(accessibleAsWindow);
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("Test Panel"));
    setWindowIcon(pictures::testPanelIcon());
    // The layout follows the application's default font, as the main window's does, not the panel's own.
    scale_ = QFontMetrics(font()).height() / 13.0;
    setFont(tahomaFont(8));
    Q_ASSERT(!Form1);
    Form1 = this;

    LMDFormFill1 = new GradientFill(QColor(0, 0, 255), QColor(0, 0, 0), 50, this);
    LMDFormFill1->setObjectName(QStringLiteral("LMDFormFill1"));
    createPanels();
    createBoxes();
    createToolBar();
    createTimers();
    orderTabs();
    // Created only after createTimers, because it takes both timers by reference; connectHandlers
    // must follow, because it connects logic_'s signals.
    logic_ = new TestPanelLogic(port, log, *Timer1, *Timer2, this);
    logic_->setObjectName(QStringLiteral("TestPanelLogic"));
    connectHandlers();

    resize(qRound(ClientWidth * scale_), qRound(ClientHeight * scale_));
    // Runs last, so the logic sees a panel that is fully built and sized.
    FormCreate();
}

TForm1::~TForm1()
{
    Q_ASSERT(Form1 == this);
    Form1 = nullptr;
}

QRect TForm1::scaled(int left, int top, int width, int height) const
{
    // Each of the four numbers is rounded on its own. At scale 1.5, (8, 32, 49, 169) becomes (12,
    // 48, 74, 254), because qRound rounds 73.5 and 253.5 up. As a result, edges of separately
    // scaled widgets can be off by a pixel from each other.
    return QRect(qRound(left * scale_), qRound(top * scale_), qRound(width * scale_), qRound(height * scale_));
}

void TForm1::createToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    ToolBar1->setAutoFillBackground(true);
    ToolBar1->setContentsMargins(0, 0, 0, 0);
    ToolBar1->layout()->setSpacing(0);
    ToolBar1->layout()->setContentsMargins(0, 0, 0, 0);
    // Spans the full client width; resizeEvent keeps that width when the window changes size.
    ToolBar1->setGeometry(scaled(0, 0, ClientWidth, PanelToolBarHeight));

    const auto placeButton = [this](QToolButton* button) {
        button->setFixedSize(qRound(23 * scale_), qRound(22 * scale_));
        button->setAutoRaise(true);
        // Mouse only, like the main window's picture buttons.
        button->setFocusPolicy(Qt::NoFocus);
        ToolBar1->addWidget(button);
        return button;
    };
    SpeedButton1 = placeButton(new QToolButton(ToolBar1));
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setIcon(pictures::sharpIcon(pictures::noEntryOverExclamation()));
    SpeedButton1->setIconSize(QSize(16, 16));
    SpeedButton1->setAccessibleName(QStringLiteral("All Off"));
    // The lamps on their black ground, as drawn.
    SpeedButton2 = placeButton(new PictureButton(QStringLiteral("SpeedButton2"), pictures::lamps(), ToolBar1));
    SpeedButton2->setAccessibleName(QStringLiteral("Scan"));
}

void TForm1::createPanels()
{
    Panel1 = new BevelPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(scaled(8, 32, 49, 169));
    Label1 = panelCaption(QStringLiteral("Data"), Panel1, "Label1");

    Panel2 = new BevelPanel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(scaled(64, 32, 97, 169));
    Label2 = panelCaption(QStringLiteral("Status Byte"), Panel2, "Label2");
}

void TForm1::createBoxes()
{
    // One style object serves all sixteen boxes and is owned by the panel.
    QStyle* compact = new CompactCheckBoxStyle(this);
    for (int line = 0; line < 8; ++line) {
        auto* box = new QCheckBox(QStringLiteral("D%1").arg(line), this);
        box->setObjectName(box->text());
        // Rows are 16 units apart from y 64, so D7 sits at 176 to 193, inside Panel1's 32 to 201.
        box->setGeometry(scaled(16, 64 + 16 * line, 33, 17));
        box->setStyle(compact);
        paintBlueAndYellow(box);
        D[line] = box;
    }
    // Index is the bit number, from S0 at bit 0 to Busy at bit 7, matching the order in
    // showStatus.
    const char* const statusCaptions[8] = {"S0", "S1", "PIRQ", "Error", "Select", "Paper Error", "Acknowledge", "Busy"};
    for (int bit = 0; bit < 8; ++bit) {
        auto* box = new QCheckBox(QString::fromLatin1(statusCaptions[bit]), this);
        // Object names run CheckBox1 to CheckBox8, one above the array index.
        box->setObjectName(QStringLiteral("CheckBox%1").arg(bit + 1));
        box->setGeometry(scaled(72, 64 + 16 * bit, 81, 17));
        box->setStyle(compact);
        paintBlueAndYellow(box);
        CheckBox[bit] = box;
    }
}

void TForm1::createTimers()
{
    const auto timer = [this](const char* name, int interval) {
        auto* created = new QTimer(this);
        created->setObjectName(QString::fromLatin1(name));
        // Neither timer is started here; they go to the logic. Timer1's ticks reach pollStatus and
        // Timer2's reach scanStep.
        created->setTimerType(Qt::PreciseTimer);
        created->setInterval(interval);
        return created;
    };
    Timer1 = timer("Timer1", 1000);
    Timer2 = timer("Timer2", 100);
}

void TForm1::orderTabs()
{
    // Tab order: data boxes, then the toolbar, then the status boxes, then the two panels.
    QWidget* order[] = {D[0],        D[1],        D[2],        D[3],        D[4],        D[5],        D[6],
                        D[7],        ToolBar1,    CheckBox[0], CheckBox[1], CheckBox[2], CheckBox[3], CheckBox[4],
                        CheckBox[5], CheckBox[6], CheckBox[7], Panel1,      Panel2};
    // Each widget is chained to the one before it, so the 19 entries make 18 links.
    for (std::size_t index = 1; index < std::size(order); ++index)
        QWidget::setTabOrder(order[index - 1], order[index]);
}

void TForm1::connectHandlers()
{
    // clicked comes only from the user (mouse or space bar); the logic sets the boxes from code.
    for (int line = 0; line < 8; ++line) {
        // line is captured by value, so each box's lambda calls its own entry in LineHandlers.
        connect(D[line], &QCheckBox::clicked, this,
                [this, line] { runHandler([this, line] { (this->*LineHandlers[line])(); }); });
    }
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { runHandler([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { runHandler([this] { SpeedButton2Click(); }); });
    connect(Timer1, &QTimer::timeout, this, [this] { runTimerHandler(Timer1, [this] { Timer1Timer(); }); });
    connect(Timer2, &QTimer::timeout, this, [this] { runTimerHandler(Timer2, [this] { Timer2Timer(); }); });
    connect(logic_, &TestPanelLogic::lineBoxChanged, this, &TForm1::showLineBox);
    connect(logic_, &TestPanelLogic::statusRead, this, &TForm1::showStatus);
}

void TForm1::showLineBox(int line, bool checked)
{
    // setChecked still emits toggled and stateChanged; the blocker keeps those quiet, so the
    // logic's own update is not seen as a fresh change.
    const QSignalBlocker quiet(D[line]);
    D[line]->setChecked(checked);
}

void TForm1::showStatus(std::uint8_t status)
{
    // Bit n sets CheckBox[n]; status 0x90 checks bits 4 and 7, that is Select and Busy.
    for (int bit = 0; bit < 8; ++bit)
        CheckBox[bit]->setChecked((status >> bit) & 1);
}

void TForm1::showPanel()
{
    show();
    raise();
    activateWindow();
    // Only the first showing centres the window; later showings keep the position the user left it
    // in.
    if (shownBefore_)
        return;
    shownBefore_ = true;
    centreOnScreen(*this);
}

void TForm1::showEvent(QShowEvent* event)
{
    // A window coming back from the task bar gets a spontaneous show; only becoming visible counts.
    if (!event->spontaneous())
        runHandler([this] { FormShow(); });
    QWidget::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A close handler that fails ends before the window is hidden, so the window stays up.
    bool closed = false;
    runHandler([this, &closed] {
        FormClose();
        closed = true;
    });
    event->setAccepted(closed);
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    // The gradient covers the whole client area, and the toolbar follows the width only, keeping
    // its height.
    LMDFormFill1->setGeometry(rect());
    ToolBar1->resize(width(), ToolBar1->height());
    QWidget::resizeEvent(event);
}

void TForm1::FormCreate()
{
    logic_->created();
}

void TForm1::FormShow()
{
    logic_->shown();
}

void TForm1::FormClose()
{
    logic_->closed();
}

void TForm1::D0Click()
{
    // Each DnClick reads the box's state after the click has changed it, and passes it on with the
    // line number.
    logic_->lineBoxClicked(0, D[0]->isChecked());
}
void TForm1::D1Click()
{
    logic_->lineBoxClicked(1, D[1]->isChecked());
}
void TForm1::D2Click()
{
    logic_->lineBoxClicked(2, D[2]->isChecked());
}
void TForm1::D3Click()
{
    logic_->lineBoxClicked(3, D[3]->isChecked());
}
void TForm1::D4Click()
{
    logic_->lineBoxClicked(4, D[4]->isChecked());
}
void TForm1::D5Click()
{
    logic_->lineBoxClicked(5, D[5]->isChecked());
}
void TForm1::D6Click()
{
    logic_->lineBoxClicked(6, D[6]->isChecked());
}
void TForm1::D7Click()
{
    logic_->lineBoxClicked(7, D[7]->isChecked());
}

void TForm1::SpeedButton1Click()
{
    logic_->allOff();
}

void TForm1::Timer1Timer()
{
    logic_->pollStatus();
}

void TForm1::SpeedButton2Click()
{
    logic_->toggleScan();
}

void TForm1::Timer2Timer()
{
    logic_->scanStep();
}
