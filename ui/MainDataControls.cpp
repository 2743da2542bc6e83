/*
 * Builds the main window's script store and the views bound to it. The store is one ScriptDatabase
 * connection with two DataSets over it, one for the command table and one for the script table.
 * Two grids, two navigators and four edit boxes then attach to those data sets. createScriptStore
 * is called by both openScriptStore and createDataControls and builds the objects only on the
 * first call, so either may come first. storePendingScriptEdits posts the script data set before
 * the command one and rethrows a refused post with a hint added.
 */
#include "ui/Main.h"

#include "script/DataSet.h"
#include "script/ScriptDatabase.h"
#include "ui/DataControls.h"
#include "ui/ErrorReport.h"
#include "ui/Handlers.h"

namespace {

// The accessible name is what a screen reader calls the control: the grids and edit boxes carry no hint.
template <typename Widget>
Widget* placed(Widget* widget, const char* name, const QRect& geometry, const QString& accessibleName = {})
{
    // Sets the object name, geometry and accessible name and hands back the same pointer, so each
    // widget is built, placed and stored in one expression.
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    widget->setAccessibleName(accessibleName);
    return widget;
}

}  // namespace

// The connection and the two data sets exist before the views are bound to them and before they open.
void TWin2kAppForm::createScriptStore()
{
    // Only the connection is checked, since it and both data sets are created together; a later
    // call keeps the existing objects that the views hold references to.
    if (ADOConnection1)
        return;
    ADOConnection1 = new ScriptDatabase(ScriptDatabase::defaultFilePath(), this);
    ADOConnection1->setObjectName(QStringLiteral("ADOConnection1"));
    // Field names are passed as they stand, spaces included, and must match the names the grid
    // columns and edit boxes below ask for.
    ADOTable1 = new DataSet(
        *ADOConnection1, QStringLiteral("CommandTable"), QStringLiteral("CommandID"),
        {QStringLiteral("CommandID"), QStringLiteral("CommandName"), QStringLiteral("Command Description")}, this);
    ADOTable1->setObjectName(QStringLiteral("ADOTable1"));
    ADOTable2 = new DataSet(*ADOConnection1, QStringLiteral("Script"), QStringLiteral("ID"),
                            {QStringLiteral("ID"), QStringLiteral("Script Command"), QStringLiteral("Data")}, this);
    ADOTable2->setObjectName(QStringLiteral("ADOTable2"));
}

void TWin2kAppForm::openScriptStore()
{
    createScriptStore();
    // Each step reports its own failure and start-up goes on; a table step tries the connection again.
    runHandler([this] { ADOConnection1->open(); });
    runHandler([this] { ADOTable1->open(); });
    runHandler([this] { ADOTable2->open(); });
}

void TWin2kAppForm::createDataControls(QWidget* client)
{
    createScriptStore();
    // Scales a design-time width by scale_; at a scale_ of 1.5, 65 pixels gives 97.5, which qRound
    // makes 98.
    const auto width = [this](int pixels) { return qRound(pixels * scale_); };

    // Each column entry gives the data set's field, the heading shown and the scaled width; the
    // command grid cannot be edited.
    DBGrid1 =
        placed(new DBGrid(*ADOTable1,
                          {{QStringLiteral("CommandID"), QStringLiteral("CommandID"), width(65)},
                           {QStringLiteral("CommandName"), QStringLiteral("CommandName"), width(83)},
                           {QStringLiteral("Command Description"), QStringLiteral("Command Description"), width(130)}},
                          DBGrid::Editing::ReadOnly, client),
               "DBGrid1", scaled(0, 192, 321, 137), QStringLiteral("Commands"));
    // The script grid is editable and shows the ID field under the heading Line, the same name the
    // Line edit box carries.
    DBGrid2 = placed(new DBGrid(*ADOTable2,
                                {{QStringLiteral("ID"), QStringLiteral("Line"), width(39)},
                                 {QStringLiteral("Script Command"), QStringLiteral("Command"), width(77)},
                                 {QStringLiteral("Data"), QStringLiteral("Data"), width(41)}},
                                DBGrid::Editing::Editable, client),
                     "DBGrid2", scaled(328, 192, 201, 136), QStringLiteral("Script"));

    using Button = DBNavigator::Button;
    // The command navigator only moves between rows; the script navigator also has Insert and
    // Delete, which the button panel's Insert Command and Delete Command handlers click.
    DBNavigator1 =
        placed(new DBNavigator(*ADOTable1, {Button::First, Button::Prior, Button::Next, Button::Last}, client),
               "DBNavigator1", scaled(0, 336, 120, 25));
    DBNavigator2 =
        placed(new DBNavigator(
                   *ADOTable2,
                   {Button::First, Button::Prior, Button::Next, Button::Last, Button::Insert, Button::Delete}, client),
               "DBNavigator2", scaled(344, 336, 192, 25));

    // Each edit box follows one field of its data set's current row: the command table has only
    // CommandName here, the script table all three of its fields.
    DBEdit1 = placed(new DBEdit(*ADOTable1, QStringLiteral("CommandName"), client), "DBEdit1",
                     scaled(128, 336, 121, 21), QStringLiteral("Command name"));
    DBEdit2 = placed(new DBEdit(*ADOTable2, QStringLiteral("ID"), client), "DBEdit2", scaled(352, 376, 33, 21),
                     QStringLiteral("Line"));
    DBEdit3 = placed(new DBEdit(*ADOTable2, QStringLiteral("Script Command"), client), "DBEdit3",
                     scaled(392, 376, 81, 21), QStringLiteral("Command"));
    DBEdit4 = placed(new DBEdit(*ADOTable2, QStringLiteral("Data"), client), "DBEdit4", scaled(480, 376, 49, 21),
                     QStringLiteral("Data"));
}

void TWin2kAppForm::storePendingScriptEdits()
{
    // A refused row throws and stays in editing; the window then stays open with it, and the user is told
    // how to let the change go.
    try {
        // The script rows are posted first; when that post throws, the command data set is not
        // posted at all.
        ADOTable2->post();
        ADOTable1->post();
    } catch (const Failure& failure) {
        // The hint is added to the data set's own message, so the user sees both why the row was
        // refused and how to drop it.
        throw Failure(withFullStop(failure.message())
                      + QStringLiteral(" To close without this change, press Escape twice in the grid to discard it,"
                                       " then close the window again."));
    }
}
