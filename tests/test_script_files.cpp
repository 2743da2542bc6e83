// Script ▸ Load, Save and Clear and the script panel's Insert, Delete and Clear buttons, through the main
// window with its real dialogs and question boxes.
#include "app/Application.h"
#include "script/DataSet.h"
#include "script/ScriptDatabase.h"
#include "script/StepTimer.h"
#include "tests/ProgramTest.h"
#include "tests/ScriptFile.h"
#include "tests/TestFiles.h"
#include "tests/WindowParts.h"
#include "tests/fake/FakeMmp.h"
#include "tests/test_dataset_fixture.h"
#include "ui/BlinkLabel.h"
#include "ui/ErrorReport.h"
#include "ui/LogPane.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// The script that init stores before every test. Each step pairs a command with optional data, and
// ThreeRows is how the tests expect the table to show it: keys 1, 2 and 3 in order, with the same
// command and data, and a null where there is no data.
const QList<ScriptStep> ThreeSteps = {{19, QVariant()}, {20, 150}, {2, QVariant()}};
// expectUntouched compares both the window and the stored database with these rows, so a change to
// ThreeSteps needs the same change here.
const QList<Values> ThreeRows = {{1, 19, QVariant()}, {2, 20, 150}, {3, 2, QVariant()}};

// Keys out of order, an empty key, a repeated key, empty cells and the limits.
const QByteArray MixedFile = "Line,Command,Data\r\n5,1,\r\n,,\r\n2,20,150\r\n5,-2147483648,2147483647\r\n";
// What loading MixedFile must give: rows stay in file order, not sorted by key (5 before 2); the
// ",," line becomes three nulls; an empty Data cell is a null, not 0; both 5 keys are kept; the
// lowest int needs the LL literal because 2147483648 on its own does not fit an int.
const QList<Values> MixedRows = {
    {5, 1, QVariant()}, {QVariant(), QVariant(), QVariant()}, {2, 20, 150}, {5, -2147483648LL, 2147483647}};

// Reads the first three columns of every row in row order, so a comparison with an expected list
// also checks the order of the rows.
QList<Values> shownRows(const DataSet& script)
{
    QList<Values> rows;
    for (int row = 0; row < script.rowCount(); ++row)
        rows.append({script.value(row, 0), script.value(row, 1), script.value(row, 2)});
    return rows;
}

// Answers the modal windows that open from now on, one step each, in order, from inside their event loops;
// a window with no step left is closed (Cancel) and counted as a stray.
class ModalAnswers : public QObject {
public:
    using Step = std::function<void(QWidget*)>;

    // Polling starts at once, every 5 ms. A modal window blocks the command inside its own nested
    // event loop, but timers still fire there, and that is how each step reaches the window that
    // is open.
    explicit ModalAnswers(QList<Step> steps) : steps_(std::move(steps))
    {
        connect(&poll_, &QTimer::timeout, this, &ModalAnswers::answerNew);
        poll_.start(5);
    }

    // The number of steps no window consumed; withAnswers requires 0.
    qsizetype unused() const { return steps_.size(); }
    const QStringList& strays() const { return strays_; }

private:
    // Looks only at the active modal widget. A window that is still open on the next tick is
    // skipped through answered_, so each window gets at most one step.
    void answerNew()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == answered_)
            return;
        answered_ = modal;
        // With no steps left, the window's object name is recorded so that the failing comparison
        // names it.
        if (steps_.isEmpty()) {
            strays_ << modal->objectName();
            modal->close();
            return;
        }
        // The step is taken off the list before it runs, so a window that opens from inside this
        // step gets the following step on a later tick.
        steps_.takeFirst()(modal);
    }

    QList<Step> steps_;
    // QPointer turns null when the answered window is destroyed, so a new window created at the
    // same address is not mistaken for it.
    QPointer<QWidget> answered_;
    QTimer poll_;
    QStringList strays_;
};

}  // namespace

// Each test builds its own ProgramWindows, which live until the test returns. init gives every
// test a fresh folder, empty record lists and the three-row script.
class TestScriptFiles : public QObject {
    Q_OBJECT

private slots:
    // Errors that the program reports go into reported_ instead of a box, so tests can compare
    // their exact text.
    void initTestCase()
    {
        prepareApplicationForTest();
        setFailurePresenter([this](const QString& text) { reported_ << text; });
    }

    // Resetting the unique_ptr deletes the previous temporary folder and its files.
    // writeFreshScript restores the stored script, because several tests load, clear or delete
    // rows.
    void init()
    {
        fakemmp::reset();
        reported_.clear();
        asked_.clear();
        dialogs_.clear();
        folder_ = std::make_unique<QTemporaryDir>();
        writeFreshScript(ThreeSteps);
    }

    // Loads a file with awkward content, saves it under a new name, and reloads the saved copy
    // over an edited script that is playing.
    void saveThenLoadGivesTheSameTable()
    {
        ProgramWindows windows;
        TWin2kAppForm& main = windows.main;
        const QString mixed = path("mixed.csv");
        writeFile(mixed, MixedFile);
        withAnswers({choose(mixed), press(QMessageBox::Ok)}, [&] { part<QAction>(main, "LoadScript")->trigger(); });
        // The question quotes both counts: 3 rows now in the script and 4 in the file, the empty
        // ",," line counted as a row.
        QCOMPARE(asked_, QStringList{"Confirm: Replace the 3 rows of the script with the 4 rows of mixed.csv?"});
        QCOMPARE(shownRows(*part<DataSet>(main, "ADOTable2")), MixedRows);
        QCOMPARE(storedScriptRows(ScriptDatabase::defaultFilePath()), MixedRows);
        QCOMPARE(part<DataSet>(main, "ADOTable2")->currentRow(), 0);
        QVERIFY(!part<DataSet>(main, "ADOTable2")->eof());

        // The name typed without extension gets csv; the dialog opens on the file loaded last.
        withAnswers({choose(QStringLiteral("saved"))}, [&] { part<QAction>(main, "SaveScript")->trigger(); });
        // The load dialog opened with an empty name, and the save dialog on the name of the file
        // loaded last. Both use the same filters and the default suffix csv, which turned "saved"
        // into saved.csv.
        QCOMPARE(dialogs_,
                 QStringList({"ScriptOpenDialog \"Load Script\" on : Script files (*.csv), All Files (*.*); csv",
                              "ScriptSaveDialog \"Save Script As\" on mixed.csv: Script files (*.csv), All Files "
                              "(*.*); csv"}));
        const QString saved = path("saved.csv");
        // The saved bytes equal the loaded ones: header, CRLF line ends, empty cells for nulls,
        // duplicate keys and both int limits survive the round trip.
        QCOMPARE(contentOf(saved), MixedFile);

        // Before the second load the test leaves an edit, a move to the last row, playback and a
        // running wait. It expects the load to drop the 999, stop Timer2 and hide the blinking
        // label, but leave the wait in Timer1 running.
        part<DataSet>(main, "ADOTable2")->setValue(2, QStringLiteral("999"));
        part<DataSet>(main, "ADOTable2")->next();
        part<DataSet>(main, "ADOTable2")->last();
        main.PlayClick();
        // A 60000 ms wait keeps playback from running any row while the dialogs are open.
        part<WaitTimer>(main, "Timer1")->start(std::chrono::steady_clock::now(), 60000);  // a wait running
        withAnswers({choose(saved), press(QMessageBox::Ok)}, [&] { part<QAction>(main, "LoadScript")->trigger(); });
        QCOMPARE(shownRows(*part<DataSet>(main, "ADOTable2")), MixedRows);
        QCOMPARE(storedScriptRows(ScriptDatabase::defaultFilePath()), MixedRows);
        QCOMPARE(part<DataSet>(main, "ADOTable2")->currentRow(), 0);
        QVERIFY(!part<StepTimer>(main, "Timer2")->isActive());
        QVERIFY(!part<BlinkLabel>(main, "LMDLabel2")->isVisible());
        QVERIFY(part<WaitTimer>(main, "Timer1")->isActive());
        QCOMPARE(reported_, QStringList());
        QCOMPARE(part<LogPane>(main, "RichEdit1")->toPlainText(), QString());
    }

    void hundredThousandRowsRoundTrip()
    {
        ProgramWindows windows;
        TWin2kAppForm& main = windows.main;
        QByteArray file = "Line,Command,Data\r\n";
        for (int line = 1; line <= 100000; ++line)
            file += QByteArray::number(line) + ',' + QByteArray::number(line % 21) + ','
                    + (line % 3 ? QByteArray::number(-line) : QByteArray()) + "\r\n";
        writeFile(path("big.csv"), file);
        // One list answers both commands, because steps are taken in order across every window
        // that the lambda opens.
        withAnswers({choose(path("big.csv")), press(QMessageBox::Ok), choose(path("again.csv"))}, [&] {
            part<QAction>(main, "LoadScript")->trigger();
            part<QAction>(main, "SaveScript")->trigger();
        });
        QCOMPARE(part<DataSet>(main, "ADOTable2")->rowCount(), 100000);
        QCOMPARE(part<DataSet>(main, "ADOTable2")->value(99999, 0), QVariant(100000));
        QVERIFY(contentOf(path("again.csv")) == file);
        QCOMPARE(reported_, QStringList());
    }

    void badFileLeavesTheScriptAsItWas_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("problem");
        QTest::newRow("text value") << QByteArray("Line,Command,Data\n1,2,3\n2,Wait,150\n")
                                    << "Line 3 of %1: \"Wait\" is not a whole number.";
        QTest::newRow("number out of range")
            << QByteArray("1,2,3000000000\n")
            << "Line 1 of %1: 3000000000 is outside the range -2147483648 to 2147483647.";
        QTest::newRow("four fields") << QByteArray("1,2,3\r\n2,2,3,4\r\n")
                                     << "Line 2 of %1: it has more than three fields.";
        QTest::newRow("unterminated quote")
            << QByteArray("1,2,3\n\"2,3\n") << "Line 2 of %1: a quoted field is not closed.";
        QTest::newRow("empty file") << QByteArray() << "Line 1 of %1: the file is empty.";
        // The literal is split so the hex escape stops after 7F, because E and F are hex digits
        // too. The explicit length 9 keeps the NUL bytes, which would end a plain const char*
        // copy.
        QTest::newRow("binary file") << QByteArray(
            "\x7F"
            "ELF\x02\x01\x01\x00\x00",
            9) << "Line 1 of %1: it is not UTF-8 text.";
        // The file exists when the dialog accepts it. choose then removes it before the program
        // opens it.
        QTest::newRow("file gone before reading")
            << QByteArray("1,2,3\n") << "Cannot open file \"%1\". No such file or directory.";
    }

    // Only the file dialog is answered, so the test expects the file to be refused before any
    // confirmation. The cursor on row 1 and playback held in a wait must both survive.
    void badFileLeavesTheScriptAsItWas()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, problem);
        const QString file = path("bad.csv");
        writeFile(file, content);
        // Picks the one data row whose file must disappear after it is chosen.
        const bool vanishes = QTest::currentDataTag() == QByteArray("file gone before reading");
        ProgramWindows windows;
        TWin2kAppForm& main = windows.main;
        part<DataSet>(main, "ADOTable2")->moveTo(1);
        playingInAWait(main);
        withAnswers({choose(file, vanishes)}, [&] { part<QAction>(main, "LoadScript")->trigger(); });
        QCOMPARE(reported_, QStringList{problem.arg(file)});
        expectUntouched(main, 1);
        QVERIFY(part<StepTimer>(main, "Timer2")->isActive());
    }

    void rowTheTableRefusesIsABadLine()
    {
        {
            // The braces close this connection before the window opens the same database file.
            ScriptDatabase database(ScriptDatabase::defaultFilePath());
            database.open();
            QVERIFY(QSqlQuery(database.connection())
                        .exec(QStringLiteral("CREATE UNIQUE INDEX \"ScriptKey\" ON \"Script\" (\"ID\")")));
        }
        writeFile(path("twice.csv"), "Line,Command,Data\n1,2,3\n\n1,4,5\n");
        ProgramWindows windows;
        withAnswers({choose(path("twice.csv")), press(QMessageBox::Ok)},
                    [&] { part<QAction>(windows.main, "LoadScript")->trigger(); });
        QCOMPARE(reported_, QStringList{"Line 4 of " + path("twice.csv") + ": UNIQUE constraint failed: Script.ID."});
        expectUntouched(windows.main, 0);
    }

    // The table's own rule rolls the whole transaction back with the refused row: nothing of the file may be
    // left behind, now or at the next start.
    void rowRefusedWithARollbackChangesNothing_data()
    {
        // Statements run against the stored database before the window opens, to give the table a
        // rule that rolls back.
        QTest::addColumn<QStringList>("rule");
        QTest::addColumn<QString>("problem");
        QTest::newRow("trigger raising ROLLBACK")
            << QStringList{R"(CREATE TRIGGER "t" BEFORE INSERT ON "Script" WHEN NEW."ID" = 12
                              BEGIN SELECT RAISE(ROLLBACK, 'ID 12 refused'); END)"}
            << "Line 4 of %1: ID 12 refused.";
        QTest::newRow("column UNIQUE ON CONFLICT ROLLBACK")
            << QStringList{R"(CREATE TABLE "Keyed" ("ID" INTEGER UNIQUE ON CONFLICT ROLLBACK, "Script Command" INTEGER,
                                                  "Data" INTEGER, "SortKey" REAL))",
                           R"(INSERT INTO "Keyed" SELECT "ID", "Script Command", "Data", "SortKey" FROM "Script")",
                           R"(DROP TABLE "Script")", R"(ALTER TABLE "Keyed" RENAME TO "Script")"}
            << "Line 5 of %1: UNIQUE constraint failed: Script.ID.";
    }

    void rowRefusedWithARollbackChangesNothing()
    {
        QFETCH(QStringList, rule);
        QFETCH(QString, problem);
        const QString database = ScriptDatabase::defaultFilePath();
        {
            ScriptDatabase opened(database);
            opened.open();
            for (const QString& statement : rule)
                QVERIFY2(QSqlQuery(opened.connection()).exec(statement), qPrintable(statement));
        }
        writeFile(path("refused.csv"), "Line,Command,Data\n10,1,1\n11,2,2\n12,3,3\n11,4,4\n");
        {
            ProgramWindows windows;
            withAnswers({choose(path("refused.csv")), press(QMessageBox::Ok)},
                        [&] { part<QAction>(windows.main, "LoadScript")->trigger(); });
            QCOMPARE(reported_, QStringList{problem.arg(path("refused.csv"))});
            expectUntouched(windows.main, 0);
        }
        // After the windows are destroyed, an outside tool reads the file: the starting rows are
        // there, with null Data printed as an empty field, and the database passes its integrity
        // check.
        QCOMPARE(sqliteTool(database, QStringLiteral(R"(SELECT "ID", "Script Command", "Data" FROM "Script")")),
                 QStringList({"1|19|", "2|20|150", "3|2|"}));
        QCOMPARE(sqliteTool(database, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    }

    // A table made by another tool may hold a megabyte of text where a number belongs: the message quotes its
    // beginning, so that the box fits the screen and comes up at once.
    void hugeValueIsQuotedShortened()
    {
        {
            ScriptDatabase opened(ScriptDatabase::defaultFilePath());
            opened.open();
            // Data is recreated without a type so the table keeps text in it. Row 1 gets 1048576
            // 'x' characters in that column.
            for (const char* statement : {R"(DROP TABLE "Script")",
                                          R"(CREATE TABLE "Script" ("ID" INTEGER, "Script Command" INTEGER, "Data",
                                                                    "SortKey" REAL))",
                                          R"(INSERT INTO "Script" VALUES (1, 20, printf('%.*c', 1048576, 'x'), 1))"})
                QVERIFY2(QSqlQuery(opened.connection()).exec(QString::fromLatin1(statement)), statement);
        }
        // The quote keeps only the beginning of the value and ends with U+2026.
        const QString message =
            QStringLiteral("'xxxxxxxxxxxxxxxxxxxxxxxx\u2026' is not a valid integer value for field 'Data'");
        ProgramWindows windows;
        TWin2kAppForm& main = windows.main;
        // The save dialog still opens and is answered. The error comes when the table is read, and
        // no file is written.
        withAnswers({choose(path("huge.csv"))}, [&] { part<QAction>(main, "SaveScript")->trigger(); });
        QCOMPARE(reported_, QStringList{message});
        QVERIFY(!QFile::exists(path("huge.csv")));
        // Running a step reads the same row and reports the same shortened message again.
        main.PlayClick();
        main.Timer2Timer();
        QCOMPARE(reported_, QStringList({message, message}));
    }

    void cancelledStepsChangeNothing()
    {
        writeFile(path("other.csv"), "7,7,7\n");
        writeFile(path("kept.csv"), "kept");
        ProgramWindows windows;
        TWin2kAppForm& main = windows.main;
        part<DataSet>(main, "ADOTable2")->moveTo(2);
        playingInAWait(main);
        // In order: save dialog cancelled; load dialog cancelled; load of other.csv refused at the
        // question; Clear refused; save onto kept.csv refused at the overwrite question, whose
        // button is found by its label.
        withAnswers({cancelDialog(), cancelDialog(), choose(path("other.csv")), press(QMessageBox::Cancel),
                     press(QMessageBox::Cancel), choose(path("kept.csv")), pressText(QStringLiteral("&No"))},
                    [&] {
                        part<QAction>(main, "SaveScript")->trigger();
                        part<QAction>(main, "LoadScript")->trigger();
                        part<QAction>(main, "LoadScript")->trigger();
                        part<QAction>(main, "Clear")->trigger();
                        part<QAction>(main, "SaveScript")->trigger();
                    });
        QCOMPARE(asked_, QStringList({"Confirm: Replace the 3 rows of the script with the 1 rows of other.csv?",
                                      "Confirm: Delete all 3 rows of the script?",
                                      "Confirm: OK to overwrite " + path("kept.csv")}));
        QCOMPARE(contentOf(path("kept.csv")), QByteArray("kept"));
        // No other file appears in the folder, such as a partly written save.
        QCOMPARE(QDir(folder_->path()).entryList(QDir::Files), QStringList({"kept.csv", "other.csv"}));
        expectUntouched(main, 2);
        QVERIFY(part<StepTimer>(main, "Timer2")->isActive());
        QCOMPARE(reported_, QStringList());
    }

    // Panel button 5 must ask, delete all rows, leave the table at both bof and eof, and stop
    // Timer2 while the wait in Timer1 keeps running.
    void clearDeletesEveryRowAndStopsPlayback()
    {
        ProgramWindows windows;
        TWin2kAppForm& main = windows.main;
        main.SpeedButton1Click();
        main.PlayClick();
        part<WaitTimer>(main, "Timer1")->start(std::chrono::steady_clock::now(), 60000);
        withAnswers({press(QMessageBox::Ok)}, [&] { part<QToolButton>(main, "LMDButtonPanel1Buttons5")->click(); });
        QCOMPARE(asked_, QStringList{"Confirm: Delete all 3 rows of the script?"});
        QCOMPARE(part<DataSet>(main, "ADOTable2")->rowCount(), 0);
        QVERIFY(part<DataSet>(main, "ADOTable2")->bof() && part<DataSet>(main, "ADOTable2")->eof());
        QCOMPARE(storedScriptRows(ScriptDatabase::defaultFilePath()), QList<Values>());
        QVERIFY(!part<StepTimer>(main, "Timer2")->isActive());
        QVERIFY(part<WaitTimer>(main, "Timer1")->isActive());

        // An empty script: nothing asked, nothing done.
        withAnswers({}, [&] { part<QAction>(main, "Clear")->trigger(); });
        QCOMPARE(reported_, QStringList());
    }

    // The edit to row 1 is left pending. Saving must store it first, so both the file and the
    // database hold 77.
    void pendingEditIsStoredBeforeSaving()
    {
        ProgramWindows windows;
        TWin2kAppForm& main = windows.main;
        part<DataSet>(main, "ADOTable2")->moveTo(1);
        part<DataSet>(main, "ADOTable2")->setValue(2, QStringLiteral("77"));
        withAnswers({choose(path("edited.csv"))}, [&] { part<QAction>(main, "SaveScript")->trigger(); });
        QCOMPARE(contentOf(path("edited.csv")), QByteArray("Line,Command,Data\r\n1,19,\r\n2,20,77\r\n3,2,\r\n"));
        QCOMPARE(storedScriptRows(ScriptDatabase::defaultFilePath())[1], (Values{2, 20, 77}));

        // A value the table refuses: the error, no dialog, no file.
        part<DataSet>(main, "ADOTable2")->setValue(2, QStringLiteral("many"));
        withAnswers({}, [&] { part<QAction>(main, "SaveScript")->trigger(); });
        QCOMPARE(reported_.size(), 1);
        // The refused edit stays pending in Edit state instead of being dropped.
        QCOMPARE(part<DataSet>(main, "ADOTable2")->state(), DataSet::State::Edit);
        QCOMPARE(QDir(folder_->path()).entryList(QDir::Files), QStringList{"edited.csv"});
    }

    // Panel button 4 deletes after asking. The first click is cancelled and the count is checked
    // between the clicks; the second deletes key 2. Button 3 then inserts at the current row.
    void panelInsertAndDeleteAreTheNavigatorsButtons()
    {
        ProgramWindows windows;
        TWin2kAppForm& main = windows.main;
        main.SpeedButton1Click();
        part<DataSet>(main, "ADOTable2")->moveTo(1);
        withAnswers({press(QMessageBox::Cancel), press(QMessageBox::Ok)}, [&] {
            part<QToolButton>(main, "LMDButtonPanel1Buttons4")->click();
            QCOMPARE(part<DataSet>(main, "ADOTable2")->rowCount(), 3);
            part<QToolButton>(main, "LMDButtonPanel1Buttons4")->click();
        });
        QCOMPARE(asked_, QStringList({"Confirm: Delete record?", "Confirm: Delete record?"}));
        QCOMPARE(storedScriptRows(ScriptDatabase::defaultFilePath()), (QList<Values>{ThreeRows[0], ThreeRows[2]}));

        part<QToolButton>(main, "LMDButtonPanel1Buttons3")->click();
        QCOMPARE(part<DataSet>(main, "ADOTable2")->state(), DataSet::State::Insert);
        QCOMPARE(part<DataSet>(main, "ADOTable2")->currentRow(), 1);
        QCOMPARE(part<DataSet>(main, "ADOTable2")->rowCount(), 3);
        QCOMPARE(reported_, QStringList());
    }

    void closedScriptTableRefusesEveryCommand()
    {
        const QString database = ScriptDatabase::defaultFilePath();
        // Removing the "-wal" and "-shm" companions keeps a leftover write-ahead log from being
        // applied to the garbage file.
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(database + QLatin1String(suffix));
        // 1500 bytes of text that cannot open as a database, so the script table stays closed.
        writeFile(database, QByteArray("not a database\n").repeated(100));
        ProgramWindows windows;
        TWin2kAppForm& main = windows.main;
        main.SpeedButton1Click();
        QVERIFY(!part<DataSet>(main, "ADOTable2")->isOpen());
        const std::function<void()> commands[] = {
            [&] { part<QAction>(main, "LoadScript")->trigger(); },
            [&] { part<QAction>(main, "SaveScript")->trigger(); },
            [&] { part<QAction>(main, "Clear")->trigger(); },
            [&] { part<QToolButton>(main, "LMDButtonPanel1Buttons3")->click(); },
            [&] { part<QToolButton>(main, "LMDButtonPanel1Buttons4")->click(); },
            [&] { part<QToolButton>(main, "LMDButtonPanel1Buttons5")->click(); },
        };
        // Each of the six commands must open no window and report exactly one message.
        for (const auto& command : commands) {
            reported_.clear();
            withAnswers({}, command);
            QCOMPARE(reported_, QStringList{"The script table is not open."});
        }
        QFile::remove(database);
    }

private:
    // Runs the command with its modal windows answered by the steps: every step used, no other window opened.
    void withAnswers(QList<ModalAnswers::Step> steps, const std::function<void()>& command)
    {
        // The answerer lives only for this call; its timer stops when it is destroyed.
        ModalAnswers answers(std::move(steps));
        command();
        // One pass over pending events before the checks.
        QCoreApplication::processEvents();
        // These checks return only from withAnswers; the test carries on, already marked as
        // failed.
        QCOMPARE(answers.unused(), 0);
        QCOMPARE(answers.strays(), QStringList());
    }

    // Joins a name to this test's temporary folder.
    QString path(const QString& name) const { return folder_->filePath(name); }

    // Playing, but held by a long wait, so no row runs behind the dialogs.
    static void playingInAWait(TWin2kAppForm& main)
    {
        main.PlayClick();
        part<WaitTimer>(main, "Timer1")->start(std::chrono::steady_clock::now(), 60000);
    }

    // The window, the stored database and the cursor all still match the starting script.
    void expectUntouched(TWin2kAppForm& main, int currentRow)
    {
        QCOMPARE(shownRows(*part<DataSet>(main, "ADOTable2")), ThreeRows);
        QCOMPARE(storedScriptRows(ScriptDatabase::defaultFilePath()), ThreeRows);
        QCOMPARE(part<DataSet>(main, "ADOTable2")->currentRow(), currentRow);
    }

    // Types the path into the file dialog and presses Enter; records which dialog it was and how it opened.
    ModalAnswers::Step choose(const QString& typed, bool removeAfterwards = false)
    {
        return [this, typed, removeAfterwards](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            // The name edit is found by object name, which only exists in Qt's widget-based file
            // dialog. The QVERIFY above fails the step otherwise.
            auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(nameEdit);
            dialogs_ << QStringLiteral("%1 \"%2\" on %3: %4; %5")
                            .arg(dialog->objectName(), dialog->windowTitle(), nameEdit->text(),
                                 dialog->nameFilters().join(QStringLiteral(", ")), dialog->defaultSuffix());
            // QDir::filePath leaves an absolute path as it is and puts a bare name such as "saved"
            // into the folder.
            dialog->selectFile(QDir(folder_->path()).filePath(typed));
            // Return accepts the dialog. Its default suffix is added to a name without an
            // extension.
            QTest::keyClick(nameEdit, Qt::Key_Return);
            // This runs before the dialog's exec returns to the program, so the file is gone when
            // the program tries to open it.
            if (removeAfterwards)
                QFile::remove(typed);
        };
    }

    static ModalAnswers::Step cancelDialog()
    {
        return [](QWidget* modal) {
            QVERIFY(qobject_cast<QFileDialog*>(modal));
            // Rejecting is the Cancel of a file dialog; nothing is added to dialogs_.
            static_cast<QDialog*>(modal)->reject();
        };
    }

    ModalAnswers::Step press(QMessageBox::StandardButton which)
    {
        return [this, which](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            // The question is recorded as "title: text" before it is answered, so tests can check
            // it even when it is refused.
            asked_ << box->windowTitle() + QStringLiteral(": ") + box->text();
            box->button(which)->click();
        };
    }

    ModalAnswers::Step pressText(const QString& text)
    {
        return [this, text](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            asked_ << box->windowTitle() + QStringLiteral(": ") + box->text();
            // Compares the label with its mnemonic ampersand, as in "&No".
            for (QAbstractButton* button : box->buttons())
                if (button->text() == text)
                    button->click();
        };
    }

    // Replaced in init, so each test writes into an empty folder.
    std::unique_ptr<QTemporaryDir> folder_;
    // Every message sent to the failure presenter, in order.
    QStringList reported_;
    QStringList asked_;
    QStringList dialogs_;
};

// QTEST_MAIN creates the application and runs the private slots. The .moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestScriptFiles)
#include "test_script_files.moc"
