// Another program puts a different file at the database's path, or empties it, while the program runs:
// nothing is written into that file, neither by a store nor at the close, and the edit stays on screen.
#include "tests/test_dataset_fixture.h"

#include "core/Failure.h"
#include "script/ScriptFileCommands.h"
#include "tests/FailureOf.h"
#include "tests/TestFiles.h"

#include <QFile>

#include <functional>
#include <unistd.h>

namespace {

const QString Data = QStringLiteral("Data");

QString replacedMessage(const QString& path)
{
    return QStringLiteral(
               "The database file \"%1\" has been replaced, emptied or removed by another program since "
               "this one opened it, so nothing was stored in it. Save the script with Script > Save to "
               "keep what is shown, then start the program again")
        .arg(path);
}

// As a backup restore or a file synchroniser does it: a copy, changed, renamed over the original.
void renameChangedCopyOver(const QString& path)
{
    const QString copy = path + QStringLiteral(".copy");
    QVERIFY(QFile::copy(path, copy));
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other program"));
        other.setDatabaseName(copy);
        QVERIFY(other.open());
        QVERIFY(QSqlQuery(other).exec(QStringLiteral(R"(UPDATE "Script" SET "Data" = 999 WHERE "ID" = 3)")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other program"));
    QCOMPARE(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);
}

}  // namespace

class TestReplacedDatabaseFile : public QObject {
    Q_OBJECT

private slots:
    void nothingIsWrittenIntoAnotherFile_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("a changed copy renamed over it") << 0;
        QTest::newRow("emptied") << 1;
        QTest::newRow("removed") << 2;
    }

    void nothingIsWrittenIntoAnotherFile()
    {
        QFETCH(int, change);
        ScriptFixture fixture(numberedRows(3));
        const QString path = fixture.filePath();
        DataSet& script = fixture.script();
        // A store before the change, so that the write-ahead log has held pages of this file.
        script.setValue(script.fieldIndex(Data), 11);
        script.next();
        QCOMPARE(fixture.storedRows()[0], (Values{1, 1, 11}));

        if (change == 0)
            renameChangedCopyOver(path);
        else if (change == 1)
            QCOMPARE(::truncate(QFile::encodeName(path).constData(), 0), 0);
        else
            QVERIFY(QFile::remove(path));
        const QStringList before =
            change == 0 ? sqliteTool(path, QStringLiteral(R"(SELECT * FROM "Script")")) : QStringList();

        script.setValue(script.fieldIndex(Data), 77);
        QCOMPARE(failureOf([&] { script.next(); }), replacedMessage(path));
        QCOMPARE(script.state(), DataSet::State::Edit);
        QCOMPARE(script.currentRow(), 1);
        QCOMPARE(script.fieldValue(Data), QVariant(77));
        QCOMPARE(failureOf([&] { script.remove(); }), replacedMessage(path));
        QCOMPARE(failureOf([&] { fixture.database().replaceScript({{5, 5, 5}}); }), replacedMessage(path));
        QCOMPARE(failureOf([&] { fixture.database().clearScript(); }), replacedMessage(path));

        // What the message offers: Script > Save writes the rows as shown, the edit with them.
        const QString saved = path + QStringLiteral(".csv");
        ScriptFileCommands commands(script, fixture.database(), {[&](const QString&) { return saved; }, {}, {}, {}},
                                    [] {});
        commands.save();
        QCOMPARE(contentOf(saved), QByteArray("Line,Command,Data\r\n1,1,11\r\n2,2,77\r\n3,3,30\r\n"));
        QCOMPARE(script.state(), DataSet::State::Edit);
        fixture.close();

        if (change == 0) {
            QCOMPARE(sqliteTool(path, QStringLiteral(R"(SELECT * FROM "Script")")), before);
            QCOMPARE(before, QStringList({"1|1|11|1.0", "2|2|20|2.0", "3|3|999|3.0"}));
            QCOMPARE(sqliteTool(path, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
        } else if (change == 1) {
            QCOMPARE(QFileInfo(path).size(), 0);
        } else {
            QVERIFY(!QFile::exists(path));
        }
    }
};

QTEST_GUILESS_MAIN(TestReplacedDatabaseFile)
#include "test_replaced_database_file.moc"
