#pragma once

#include <QString>

class LogSink;
class Port;

// The port the user chose in the program (Port > Choose Port...), kept in a settings file and used for
// the next initialisation of the driver. MMP_PORT in the environment the program was started with wins
// over it. The driver is given the choice through MMP_PORT at start-up, before its first call, and later
// through its optional MMPSelectPort; a driver without that takes a new choice only at the next start.
class PortSelection {
public:
    // ~/.config/Quillet2005/Quillet2005.conf
    static QString defaultSettingsFile();

    // Reads the saved choice and MMP_PORT as the program was started; when the environment does not set
    // MMP_PORT, the saved choice is put there for the driver's first call.
    explicit PortSelection(const QString& settingsFile = defaultSettingsFile());

    // The saved choice (as MMP_PORT: "parport0", "sim", "direct"); empty when none was made.
    QString chosen() const { return chosen_; }
    // MMP_PORT as the program was started; empty when unset.
    QString environmentSetting() const { return environment_; }

    // Saves setting and makes it the port of the next initialisation. When the driver is open and can
    // switch, it is closed and initialised again on the new port at once. Logs what happened; throws
    // Failure when the choice could not be saved (it is still used until the program ends).
    void choose(const QString& setting, Port& port, LogSink& log);

private:
    void apply(LogSink& log, Port& port) const;

    QString settingsFile_;
    QString chosen_;
    QString environment_;
};
