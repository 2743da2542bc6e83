// The main window's Port menu: the driver's initialisation, the Test Panel, the Lines window and the
// choice of the port that the driver opens.

#include "ui/Main.h"

#include "port/Port.h"
#include "port/PortCatalogue.h"
#include "port/PortSelection.h"
#include "ui/ChoosePort.h"
#include "ui/Handlers.h"
#include "ui/ScreenCentre.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>

void TWin2kAppForm::createPortMenu()
{
    Port1 = MainMenu1->addMenu(QStringLiteral("&Port"));
    Port1->setObjectName(QStringLiteral("Port1"));
    Port1->menuAction()->setProperty("hint", QStringLiteral("Port related commands"));
    // The toolbar buttons' commands, offered exactly while their buttons are.
    InitialiseDriver1 = newAction("InitialiseDriver1", QStringLiteral("&Initialise Driver"),
                                  QStringLiteral("MMP|Initialize MMP Driver"), {});
    Port1->addAction(InitialiseDriver1);
    TestPanel1 =
        newAction("TestPanel1", QStringLiteral("&Test Panel"), QStringLiteral("Test Panel|Open Test Panel"), {});
    TestPanel1->setEnabled(false);
    Port1->addAction(TestPanel1);
    Lines1 = newAction("Lines1", QStringLiteral("&Lines"),
                       QStringLiteral("Lines|Show the port's lines and their timing"), QKeySequence(Qt::Key_F8));
    Port1->addAction(Lines1);
    ChoosePort1 = newAction("ChoosePort1", QStringLiteral("&Choose Port..."),
                            QStringLiteral("Choose Port|Choose the port that the driver opens"), {});
    Port1->addAction(ChoosePort1);
    connect(ChoosePort1, &QAction::triggered, this, [this] { runHandler([this] { ChoosePort1Execute(); }); });
}

void TWin2kAppForm::setPortSelection(PortSelection& selection)
{
    portSelection_ = &selection;
}

void TWin2kAppForm::ChoosePort1Execute()
{
    Q_ASSERT(portSelection_);
    ChoosePortDialog dialog(readPortCatalogue(QString(), UserIdentity::current()), portSelection_->chosen(),
                            portSelection_->environmentSetting(), this);
    centreOnScreen(dialog);
    if (dialog.exec() == QDialog::Accepted)
        switchPort(dialog.chosenSetting());
}

void TWin2kAppForm::switchPort(const QString& setting)
{
    Q_ASSERT(portSelection_);
    const bool wasOpen = port_.isOpen();
    // Also when the choice could not be kept in the settings file, which is reported after the switch.
    const auto followPort = qScopeGuard([this, wasOpen] {
        if (wasOpen && !port_.isOpen())
            showDriverClosed();
    });
    portSelection_->choose(setting, port_, log());
}
