/*
 * Reports failures through a replaceable presenter or, by default, a centred application-modal
 * error box, after adding a full stop. reportFailureLater queues the report onto the application's
 * event loop.
 */
#include "ui/ErrorReport.h"

#include "ui/ScreenCentre.h"
#include <QCoreApplication>
#include <QMessageBox>

namespace {

FailurePresenter& presenter()
{
    static FailurePresenter current;
    return current;
}

bool boxOpen = false;

void showErrorBox(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Quillet2005"), text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.adjustSize();
    centreOnScreen(box);
    box.exec();
}

}  // namespace

QString withFullStop(const QString& message)
{
    // A stop is added only after a character above '.', so text ending in '.', '!' or a space
    // keeps its ending, while '?' gets one.
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void reportFailure(const QString& message)
{
    // The box's exec runs a nested event loop; a report arriving meanwhile is dropped, not
    // stacked.
    if (boxOpen)
        return;
    boxOpen = true;
    const QString text = withFullStop(message);
    if (presenter())
        presenter()(text);
    else
        showErrorBox(text);
    boxOpen = false;
}

void reportFailureLater(const QString& message)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [message] { reportFailure(message); }, Qt::QueuedConnection);
}

void setFailurePresenter(FailurePresenter replacement)
{
    presenter() = std::move(replacement);
}
