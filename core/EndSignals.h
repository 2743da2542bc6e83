#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

// SIGTERM, SIGHUP and SIGINT (the session ending, the terminal closing, Ctrl+C) as a Qt signal on the GUI
// thread, so that the program can end as its close box ends it. The system's handler only writes the
// signal's number into a pipe that the event loop watches; nothing else can safely run inside it. A second
// signal of the same kind ends the program as the system would, so one that no longer answers can still be
// stopped. One object at a time; destroying it gives the signals back to the system.
//
// received may call anything.
class EndSignals : public QObject {
    Q_OBJECT
public:
    static constexpr int Handled[] = {SIGTERM, SIGHUP, SIGINT};

    explicit EndSignals(QObject* parent = nullptr);
    ~EndSignals() override;

signals:
    void received(int signal);

private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
};
