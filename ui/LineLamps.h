#pragma once

#include <QPixmap>
#include <QStaticText>
#include <QWidget>
#include <functional>
#include <map>

class PortRecording;

// The port's lines as lamps, in three rows: the data lines D0..D7, lit while a line is on (its bit is 0);
// the five status inputs and the four control lines, lit while their level is high; each with its name
// and DB-25 pin, and each row with its register's address and value. A register the program has not
// reached yet shows grey lamps and "--". The layout is fixed, in pixels for a text height of 13, times
// scale.
//
// While the status lamps are clickable they are also reached from the keyboard: the widget takes the focus,
// Left and Right choose a status lamp (framed while the widget has the focus) and Space or Enter switches it,
// as a click would. Its accessible description names the lamp chosen.
class LineLamps : public QWidget {
public:
    static constexpr int Margin = 8;
    static constexpr int LabelWidth = 56;
    static constexpr int CellWidth = 52;
    static constexpr int RowHeight = 40;
    static constexpr int LampRadius = 6;

    LineLamps(const PortRecording& recording, double scale, QWidget* parent);

    // Called with the index in PortPins of a status lamp the user clicked, while clicks are taken.
    void setStatusLampClicked(std::function<void(int pinIndex)> clicked);
    void setStatusLampsClickable(bool clickable);
    // Where the lamp of PortPins[index] is drawn, in the widget's coordinates.
    QPoint lampCentre(int pinIndex) const;
    // The index in PortPins of the status lamp the keyboard has chosen.
    int chosenStatusPin() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int scaled(int pixels) const { return qRound(pixels * scale_); }
    // The row of PortPins[index] and its column in that row.
    static std::pair<int, int> placeOf(int pinIndex);
    int pinAt(QPoint position) const;
    // The two lines of text under a lamp.
    QRect captionOf(QPoint lampCentre) const;
    // What never changes, drawn once: the row names and each lamp's name and pin.
    const QPixmap& captions();
    const QStaticText& staticText(const QString& text);
    void chooseStatusLamp(int step);
    void describeChosenLamp();

    const PortRecording& recording_;
    double scale_;
    std::function<void(int)> statusLampClicked_;
    bool clickable_ = false;
    // Which of the status lamps, 0 for the first, the keyboard has chosen.
    int chosenStatus_ = 0;
    QPixmap captions_;
    // The levels and register values, laid out once: the lamps repaint 25 times a second while a script
    // plays, and laying out text each time would take longer than the gap between two rows.
    std::map<QString, QStaticText> texts_;
};
