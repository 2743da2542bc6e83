#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>

// The scheduler's calls for the calling thread, as the playback priority needs them; tests fake them.
class ThreadScheduling {
public:
    virtual ~ThreadScheduling() = default;

    // Whether the thread already runs under a real-time policy (the program was started with one).
    virtual bool runsRealtime() = 0;
    // The highest real-time priority the thread may take by itself (RLIMIT_RTPRIO); 0 for none.
    virtual int realtimePriorityLimit() = 0;
    // Bounds the processor time the thread may take at real-time priority without sleeping: past soft it
    // is put back to the normal policy at once, past hard the kernel would end the program. False when the
    // bound cannot be set; the thread must not go real-time then.
    virtual bool boundRealtime(std::chrono::microseconds soft, std::chrono::microseconds hard) = 0;
    // Real-time priority by the thread's own right; 0 or the error number.
    virtual int makeRealtime(int priority) = 0;
    // The kernel's id of the thread, as RealtimeKit wants it.
    virtual std::uint64_t threadId() = 0;
    // Back to the normal policy. True when the bound had already put it back since boundRealtime().
    virtual bool makeNormal() = 0;
};

// What RealtimeKit answered; reachable is false when no service answered at all (no system bus, the
// service is not installed), so asking again in this run is pointless.
struct RealtimeKitAnswer {
    bool granted = false;
    bool reachable = true;
    QString error;
};

// The RealtimeKit service on the system bus (org.freedesktop.RealtimeKit1); tests fake it.
class RealtimeKit {
public:
    virtual ~RealtimeKit() = default;

    // Its limits: the highest priority it grants and the longest RLIMIT_RTTIME it accepts.
    virtual RealtimeKitAnswer limits(int& maxPriority, std::chrono::microseconds& maxTime) = 0;
    virtual RealtimeKitAnswer makeThreadRealtime(std::uint64_t thread, int priority) = 0;
};

// Real-time priority for the thread that plays the script, from the start of a playback to its stop:
// taken by the thread's own right where it has one (RLIMIT_RTPRIO or the capability), else granted by
// RealtimeKit, else not at all. Every way is bounded: a thread that runs 100 ms without sleeping is put back
// to the normal policy for the rest of that playback, so it can never hold a processor for long. A thread
// that runs real-time already is left as it is.
//
// notice() is emitted from raise() or lower(), at most once per run for each kind of news; a receiver tells
// the user and must not call back into this object.
class PlaybackPriority : public QObject {
    Q_OBJECT
public:
    enum class Way { Normal, OwnRight, RealtimeKit, AlreadyRealtime };

    static constexpr int Priority = 10;
    static constexpr std::chrono::microseconds SoftBound{100'000};
    static constexpr std::chrono::microseconds HardBound{200'000};

    PlaybackPriority(std::unique_ptr<ThreadScheduling> scheduling, std::unique_ptr<RealtimeKit> realtimeKit,
                     QObject* parent = nullptr);
    // Puts the thread back if it is still raised.
    ~PlaybackPriority() override;

    // Whether raise() asks for the priority at all (on by default; the benchmarks compare both).
    void setWanted(bool wanted) { wanted_ = wanted; }
    // At the start of a playback, on the thread that plays; raising a raised thread changes nothing.
    Way raise();
    // At its stop.
    void lower();
    Way way() const { return way_; }
    // Why the last raise() left the thread at normal priority; empty when it did not.
    QString refusal() const { return refusal_; }

signals:
    void notice(const QString& text);

private:
    // 0 or the error number.
    int raiseByOwnRight();
    bool raiseThroughRealtimeKit(QString& why);
    void tellOnce(bool& told, const QString& text);

    std::unique_ptr<ThreadScheduling> scheduling_;
    std::unique_ptr<RealtimeKit> realtimeKit_;
    bool wanted_ = true;
    bool realtimeKitReachable_ = true;
    Way way_ = Way::Normal;
    std::chrono::microseconds soft_ = SoftBound;
    QString refusal_;
    bool toldRefusal_ = false;
    bool toldOverrun_ = false;
};
