// The main window's Port menu: the choice of the port that the driver opens.

#include "ui/Main.h"

#include "port/PortCatalogue.h"
#include "port/PortSelection.h"
#include "ui/ChoosePort.h"
#include "ui/Handlers.h"
#include "ui/ScreenCentre.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

void TWin2kAppForm::createPortMenu()
{
    Port1 = MainMenu1->addMenu(QStringLiteral("&Port"));
    Port1->setObjectName(QStringLiteral("Port1"));
    Port1->menuAction()->setProperty("hint", QStringLiteral("Parallel port commands"));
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
        portSelection_->choose(dialog.chosenSetting(), port_, log());
}
