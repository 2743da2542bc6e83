/*
 * Forwards the main window's play, stop, stop-off, loop and timer events to player_, and maps
 * three LMDButtonPanel1 buttons onto the Play, Stop and StopOff1 handlers. Only Timer2's step runs
 * under runHandler; every other call goes straight to the player.
 */
#include "ui/Main.h"

#include "script/ScriptPlayer.h"
#include "ui/Handlers.h"

#include <QCheckBox>

void TWin2kAppForm::PlayClick()
{
    player_->play();
}

void TWin2kAppForm::StopClick()
{
    player_->stop();
}

void TWin2kAppForm::StopOff1Click()
{
    player_->stopOff();
}

void TWin2kAppForm::LoopBoxClick()
{
    player_->setLoopEnabled(LoopBox->isChecked());
}

void TWin2kAppForm::Timer2Timer()
{
    // The player stops itself before a failing step's single report.
    runHandler([this] { player_->step(); });
}

void TWin2kAppForm::Timer1Timer()
{
    player_->endWait();
}

void TWin2kAppForm::PlayScript()
{
    player_->playRow();
}

void TWin2kAppForm::LMDButtonPanel1Buttons0Click()
{
    PlayClick();
}

void TWin2kAppForm::LMDButtonPanel1Buttons1Click()
{
    StopClick();
}

void TWin2kAppForm::LMDButtonPanel1Buttons2Click()
{
    StopOff1Click();
}
