#pragma once

#include "core/Failure.h"
#include "script/ScriptRow.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <sys/types.h>

class QSqlError;

// The database file that holds the script and the command reference. A missing file is created with both
// tables and a demonstration script; a file that is there is only ever opened, never replaced or repaired.
// Other copies of the program may have the same file open (write-ahead journal, short lock waits).
//
// Every change of the file goes through a Writing, which first makes sure that the file at the path is still
// the one opened: another program may have renamed a copy over it (a backup restored, a synchronised copy) or
// emptied it, and the connection would write its pages into whatever file is there now. The write-ahead log
// is emptied into the file after each change, so that no page of this file is left in a log that the
// database would later apply to a file put in its place.
class ScriptDatabase : public QObject {
    Q_OBJECT
public:
    // Held while the file is changed: its creation throws DatabaseFileReplaced when the file at the path is no
    // longer the one opened; the outermost one empties the write-ahead log into the file when it ends.
    class Writing {
    public:
        explicit Writing(ScriptDatabase& database);
        ~Writing();
        Writing(const Writing&) = delete;
        Writing& operator=(const Writing&) = delete;

    private:
        ScriptDatabase& database_;
    };

    static constexpr int LockWaitMilliseconds = 250;

    explicit ScriptDatabase(QString filePath, QObject* parent = nullptr);
    ~ScriptDatabase() override;

    // Quillet2005.db in the application's data folder.
    static QString defaultFilePath();

    const QString& filePath() const { return filePath_; }
    bool isOpen() const;
    // Opens the connection, creating the file first when it is missing; throws Failure with the
    // database's own text. Calling it on an open connection does nothing.
    void open();
    QSqlDatabase connection() const;

    // Replaces every row of the Script table by the given rows, kept in their order, in one transaction:
    // another connection, and the file after a crash, hold the old script or the new one, whole. The command
    // reference is untouched. Throws ScriptRowRefused for a row the table does not take, Failure for any
    // other error; the table is then as it was.
    void replaceScript(const QList<ScriptRow>& rows);
    // Deletes every row of the Script table in one transaction.
    void clearScript();

    // Throws DatabaseFileReplaced when the file at the path is no longer the one opened, or has been emptied.
    void requireOpenedFile() const;

private:
    struct FileIdentity {
        dev_t device = 0;
        ino_t inode = 0;
    };

    void openExisting();
    void noteOpenedFile();
    void emptyWriteAheadLog();
    [[noreturn]] void throwRefusedRow(const QList<ScriptRow>& rows, int end, const QString& refusal);
    void createFile();
    void build(const QString& path);
    void changeScriptWhole(const std::function<void(QSqlDatabase&)>& fill);
    void execute(const QString& statement);
    [[noreturn]] void fail(const QSqlError& error);

    QString filePath_;
    QString connectionName_;
    FileIdentity opened_;
    qint64 pageSize_ = 0;
    int writingDepth_ = 0;
};

// The file at the database's path is not the one the program opened, or has been emptied: nothing is stored.
class DatabaseFileReplaced : public Failure {
public:
    explicit DatabaseFileReplaced(const QString& path);
};

// A row of a whole script that the database refused: its index in the rows given, and the database's words.
class ScriptRowRefused : public Failure {
public:
    ScriptRowRefused(int row, QString message) : Failure(std::move(message)), row_(row) {}
    int row() const { return row_; }

private:
    int row_;
};

// The database's own words for an error, falling back to Qt's when the database gave none.
QString databaseErrorText(const QSqlError& error);
