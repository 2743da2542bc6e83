/*
 * Tests TAboutBox and the verticalGradient its fill paints. It checks the colours and row spans of
 * a 46-band fuchsia-to-black gradient over the fill's 97 rows, the box's fixed geometry, and the
 * pixels the fill renders with its children on top. It also checks the ways the box closes, where
 * focus goes and where the box is placed. Widgets are built, so QTEST_MAIN supplies the
 * application object.
 */
#include "tests/WindowParts.h"
#include "ui/About.h"
#include "ui/GradientFill.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

const QColor Fuchsia(255, 0, 255);
const QColor Black(0, 0, 0);
// This is the fill widget's height; the layout test expects the same 97 rows.
constexpr int FillHeight = 97;

}  // namespace

class AboutTest : public QObject {
    Q_OBJECT

private slots:
    void bandColours_data()
    {
        QTest::addColumn<int>("band");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("first") << 0 << QColor(255, 0, 255);
        // The rows fit round(255 × (45 − band) / 45) for red and blue. For example, band 2 gives
        // 243.67, which rounds to 244.
        QTest::newRow("second") << 1 << QColor(249, 0, 249);
        QTest::newRow("third") << 2 << QColor(244, 0, 244);
        QTest::newRow("fifth") << 4 << QColor(232, 0, 232);
        QTest::newRow("last but one") << 44 << QColor(6, 0, 6);
        QTest::newRow("last") << 45 << QColor(0, 0, 0);
    }
    void bandColours()
    {
        QFETCH(int, band);
        QFETCH(QColor, colour);
        QCOMPARE(verticalGradient(Fuchsia, Black, 46, FillHeight).at(band).colour, colour);
    }

    void oneBandFillsTheAreaWithTheStartColour()
    {
        // A single band takes the start colour over every row, from 0 up to FillHeight.
        const auto bands = verticalGradient(Fuchsia, Black, 1, FillHeight);
        QCOMPARE(bands.size(), 1u);
        QCOMPARE(bands[0].colour, Fuchsia);
        QCOMPARE(bands[0].firstRow, 0);
        QCOMPARE(bands[0].endRow, FillHeight);
    }

    void bandRows()
    {
        const auto bands = verticalGradient(Fuchsia, Black, 46, FillHeight);
        QCOMPARE(bands.size(), 46u);
        QList<int> threeHigh;
        int nextRow = 0;
        for (int band = 0; band < 46; ++band) {
            const GradientBand& current = bands[band];
            QCOMPARE(current.firstRow, nextRow);
            const int height = current.endRow - current.firstRow;
            // 97 rows over 46 bands make 92 rows of two-row bands plus 5 more, so five bands are
            // three high. The band number names the failing one.
            QVERIFY2(height == 2 || height == 3, qPrintable(QString::number(band)));
            if (height == 3)
                threeHigh << band;
            nextRow = current.endRow;
        }
        QCOMPARE(nextRow, FillHeight);
        QCOMPARE(threeHigh, (QList<int>{4, 13, 22, 32, 41}));
        // Bands 0 to 3 take two rows each, so band 4 starts at row 8 and covers rows 8 to 10.
        QCOMPARE(bands[4].firstRow, 8);
        QCOMPARE(bands[4].endRow, 11);
        // The 45 bands before it take 90 + 5 = 95 rows, leaving rows 95 and 96 for the last band.
        QCOMPARE(bands[45].firstRow, 95);
    }

    void layout()
    {
        TAboutBox box;
        QCOMPARE(box.windowTitle(), QStringLiteral("About Quillet 2005"));
        QCOMPARE(box.size(), QSize(225, 163));
        // Equal minimum and maximum sizes keep the box from being resized.
        QCOMPARE(box.minimumSize(), box.maximumSize());
        QVERIFY(!(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(part<QFrame>(box, "Panel1")->geometry(), QRect(8, 8, 209, 113));
        // Within the panel's 2-pixel client edge; the two bevels leave exactly the fill's area.
        QCOMPARE(part<GradientFill>(box, "LMDPanelFill1")->geometry().topLeft()
                     - part<QFrame>(box, "Panel1")->contentsRect().topLeft(),
                 QPoint(6, 6));
        QCOMPARE(part<GradientFill>(box, "LMDPanelFill1")->size(), QSize(193, 97));
        QCOMPARE(part<QPushButton>(box, "OKButton")->geometry(), QRect(78, 130, 65, 26));
        // As the default button, OK accepts Return and keypad Enter anywhere in the box, which the
        // closing test relies on.
        QVERIFY(part<QPushButton>(box, "OKButton")->isDefault());
        for (QLabel* label : {part<QLabel>(box, "LMDSimpleLabel1"), part<QLabel>(box, "LMDSimpleLabel4"),
                              part<QLabel>(box, "LMDSimpleLabel2"), part<QLabel>(box, "LMDSimpleLabel3")})
            QVERIFY2(part<GradientFill>(box, "LMDPanelFill1")->rect().contains(label->geometry()),
                     qPrintable(label->text()));
    }

    // Children included: the picture on its black ground, cut to its box, and the labels leave the gradient
    // showing around them.
    void renderedFill_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<QColor>("colour");
        // Columns 0, 100 and 192 span the fill's 193-pixel width. Rows 0 and 1 are band 0, rows 8
        // to 10 are band 4, and rows 95 and 96 are band 45.
        for (int x : {0, 100, 192}) {
            const QString column = QStringLiteral(" x %1").arg(x);
            QTest::newRow(qPrintable("row 0" + column)) << QPoint(x, 0) << QColor(255, 0, 255);
            QTest::newRow(qPrintable("row 1" + column)) << QPoint(x, 1) << QColor(255, 0, 255);
            for (int row : {8, 9, 10})
                QTest::newRow(qPrintable(QStringLiteral("row %1").arg(row) + column))
                    << QPoint(x, row) << QColor(232, 0, 232);
            QTest::newRow(qPrintable("row 95" + column)) << QPoint(x, 95) << QColor(0, 0, 0);
            QTest::newRow(qPrintable("row 96" + column)) << QPoint(x, 96) << QColor(0, 0, 0);
        }
        QTest::newRow("picture's top-left corner") << QPoint(8, 8) << QColor(0, 0, 0);
        QTest::newRow("picture's last pixel in the box") << QPoint(39, 32) << QColor(0, 0, 0);
        // Rows 32 and 33 make up band 15, whose colour is 255 × 30 / 45 = 170, so the gradient
        // shows to the right of and below the picture.
        QTest::newRow("column right of the picture") << QPoint(40, 32) << QColor(170, 0, 170);
        QTest::newRow("row below the box") << QPoint(8, 33) << QColor(170, 0, 170);
        // Row 16 falls in band 7, rows 15 and 16, whose colour 215.33 rounds to 215.
        QTest::newRow("label's corner, off its letters") << QPoint(56, 16) << QColor(215, 0, 215);
    }
    void renderedFill()
    {
        QFETCH(QPoint, pixel);
        QFETCH(QColor, colour);
        TAboutBox box;
        // grab() renders the fill with its child widgets, so the picture and labels show in the
        // image.
        const QImage image = part<GradientFill>(box, "LMDPanelFill1")->grab().toImage();
        QCOMPARE(image.size(), QSize(193, 97));
        QCOMPARE(image.pixelColor(pixel), colour);
    }

    void closing_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("result");
        QTest::newRow("click on OK") << "click" << int(QDialog::Accepted);
        QTest::newRow("Space on OK") << "space" << int(QDialog::Accepted);
        QTest::newRow("Return in the box") << "return" << int(QDialog::Accepted);
        QTest::newRow("keypad Enter in the box") << "enter" << int(QDialog::Accepted);
        // Only closing the window rejects; every route through OK accepts.
        QTest::newRow("close box") << "close" << int(QDialog::Rejected);
    }
    void closing()
    {
        QFETCH(QString, route);
        QFETCH(int, result);
        TAboutBox box;
        const QHash<QString, std::function<void()>> routes{
            {"click", [&] { QTest::mouseClick(part<QPushButton>(box, "OKButton"), Qt::LeftButton); }},
            {"space", [&] { QTest::keyClick(part<QPushButton>(box, "OKButton"), Qt::Key_Space); }},
            {"return", [&] { QTest::keyClick(&box, Qt::Key_Return); }},
            {"enter", [&] { QTest::keyClick(&box, Qt::Key_Enter, Qt::KeypadModifier); }},
            {"close", [&] { box.close(); }},
        };
        // Twice: the same box comes back with the focus on OK and closes the same way.
        for (int showing = 0; showing < 2; ++showing) {
            QWidget* focusWhenShown = nullptr;
            // The zero-delay timer fires once exec()'s event loop runs with the box shown. Focus
            // is therefore read after showing, and the route then ends exec().
            QTimer::singleShot(0, &box, [&] {
                focusWhenShown = box.focusWidget();
                routes[route]();
            });
            QCOMPARE(box.exec(), result);
            // Focus must be on OK at each showing, including the second.
            QCOMPARE(focusWhenShown, part<QPushButton>(box, "OKButton"));
            QVERIFY(!box.isVisible());
        }
    }

    void escapeLeavesItOpen()
    {
        TAboutBox box;
        box.show();
        // Escape leaves the box open whether OK or the box has focus. result() still holds the
        // Rejected a new dialog starts with.
        QTest::keyClick(part<QPushButton>(box, "OKButton"), Qt::Key_Escape);
        QTest::keyClick(&box, Qt::Key_Escape);
        QVERIFY(box.isVisible());
        QCOMPARE(box.result(), int(QDialog::Rejected));
        // close() returns true, so nothing vetoes closing.
        QVERIFY(box.close());
        QVERIFY(!box.isVisible());
    }

    void onlyOkTakesFocus()
    {
        TAboutBox box;
        const QList<QWidget*> children = box.findChildren<QWidget*>();
        // For each child, having a focus policy other than NoFocus must coincide with being the OK
        // button.
        for (QWidget* child : children)
            QCOMPARE(child->focusPolicy() != Qt::NoFocus, child == part<QPushButton>(box, "OKButton"));
    }

    // QDialog on its own centres over its parent on every showing; the box goes to the screen's centre once
    // and then stays where it was left.
    void placement()
    {
        QWidget owner;
        owner.setGeometry(0, 0, 300, 200);
        owner.show();
        TAboutBox box(&owner);
        box.show();
        const QRect screen = box.screen()->availableGeometry();
        // The box is centred on the screen's available area to within a pixel, not over the 300 ×
        // 200 owner.
        QVERIFY((box.frameGeometry().center() - screen.center()).manhattanLength() <= 1);
        box.hide();
        box.move(40, 50);
        box.show();
        // After the box is moved, showing it again leaves it where it was.
        QCOMPARE(box.pos(), QPoint(40, 50));
    }
};

QTEST_MAIN(AboutTest)
#include "test_about.moc"
