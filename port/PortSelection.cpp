/*
 * Keeps the user's port choice in an INI settings file and passes it to the driver. The
 * constructor reads the saved choice and, when MMP_PORT was not set at start-up, exports the
 * choice as MMP_PORT so that the driver's first call sees it. choose() saves a new choice, then
 * apply() checks in order: an MMP_PORT from the environment overrides the choice, a driver that
 * cannot switch gets it at the next start, and otherwise the port is switched and, if it was open,
 * initialised again.
 */
#include "port/PortSelection.h"

#include "core/Failure.h"
#include "log/LogSink.h"
#include "port/Port.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString ChoiceKey = QStringLiteral("port/choice");
constexpr const char* EnvironmentVariable = "MMP_PORT";

}  // namespace

QString PortSelection::defaultSettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Quillet2005/Quillet2005.conf");
}

PortSelection::PortSelection(const QString& settingsFile)
    : settingsFile_(settingsFile), environment_(qEnvironmentVariable(EnvironmentVariable))
{
    chosen_ = QSettings(settingsFile_, QSettings::IniFormat).value(ChoiceKey).toString();
    // environment_ was captured before this line, so exporting the saved choice here never makes
    // it look like a setting from the environment later on.
    if (environment_.isEmpty() && !chosen_.isEmpty())
        qputenv(EnvironmentVariable, chosen_.toLocal8Bit());
}

void PortSelection::choose(const QString& setting, Port& port, LogSink& log)
{
    Q_ASSERT(!setting.isEmpty());
    chosen_ = setting;
    QSettings settings(settingsFile_, QSettings::IniFormat);
    settings.setValue(ChoiceKey, setting);
    settings.sync();
    // Applied before the write status is checked, so a choice that could not be saved still takes
    // effect for this run before Failure is thrown.
    apply(log, port);
    if (settings.status() != QSettings::NoError)
        throw Failure(QStringLiteral("The port chosen is used until the program ends, but it could not be kept in ")
                      + QDir::toNativeSeparators(settingsFile_));
}

void PortSelection::apply(LogSink& log, Port& port) const
{
    const QString setting = chosen_;
    const QString chosenLine = QStringLiteral("Port chosen: ") + setting;
    if (!environment_.isEmpty()) {
        log.AppendLogLine(chosenLine + QStringLiteral("; MMP_PORT=") + environment_
                          + QStringLiteral(" in the environment decides the port while it is set."));
        return;
    }
    if (!port.extras().canSelectPort()) {
        log.AppendLogLine(chosenLine + QStringLiteral("; it takes effect when the program starts again."));
        return;
    }
    // Read before selectPort, because the driver closes an open port when it selects another; only
    // a port that was open before is initialised again.
    const bool wasOpen = port.isOpen();
    port.selectPort(setting);
    log.AppendLogLine(chosenLine + QStringLiteral("."));
    if (wasOpen)
        port.initialise(log);
}
