// A symbolic link that another user planted in a folder everyone may write to (/tmp) is not followed when
// saving the log or a script, nor when loading a script; the user's own links are.
#include "core/Failure.h"
#include "core/FileOutput.h"
#include "script/ScriptCsv.h"
#include "tests/FailureOf.h"
#include "tests/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owner given to links and folders that must count as another user's; since chown needs root, it
// differs from the user running the test.
constexpr uid_t OtherUser = 54321;

// lchown changes the owner of the link itself, while chown follows the path to its target; if the
// change is refused, for example without root, the test is skipped.
void changeOwner(const QString& path, uid_t owner, bool ofLink)
{
    const QByteArray name = QFile::encodeName(path);
    const int changed = ofLink ? ::lchown(name.constData(), owner, owner) : ::chown(name.constData(), owner, owner);
    if (changed != 0)
        QSKIP("files cannot be given to another user here (the test needs root)");
}

}  // namespace

class TestPlantedLinks : public QObject {
    Q_OBJECT

private slots:
    // Fresh folders for each test: home_ holds the notes file that the links point to, and shared_
    // becomes a folder open to all.
    void init()
    {
        home_ = std::make_unique<QTemporaryDir>();
        shared_ = std::make_unique<QTemporaryDir>();
        notes_ = home_->filePath(QStringLiteral("notes.txt"));
        writeFile(notes_, "my notes\n");
        sharedPath_ = shared_->path();
        // Mode 01777 lets everyone write and sets the sticky bit, as on /tmp.
        QCOMPARE(::chmod(QFile::encodeName(sharedPath_).constData(), 01777), 0);
    }

    void followedOnlyWhenTheUserOrTheFoldersOwnerMadeIt_data()
    {
        QTest::addColumn<bool>("linkOfOtherUser");
        QTest::addColumn<bool>("folderOfOtherUser");
        QTest::addColumn<bool>("sticky");
        QTest::addColumn<bool>("followed");
        QTest::newRow("another user's link in a sticky folder open to all") << true << false << true << false;
        QTest::newRow("the user's own link") << false << false << true << true;
        QTest::newRow("the folder owner's link") << true << true << true << true;
        QTest::newRow("another user's link in a folder without the sticky bit") << true << false << false << true;
    }

    // The link is named like a log file but points to the user's notes, so a followed write would
    // overwrite them.
    void followedOnlyWhenTheUserOrTheFoldersOwnerMadeIt()
    {
        QFETCH(bool, linkOfOtherUser);
        QFETCH(bool, folderOfOtherUser);
        QFETCH(bool, sticky);
        QFETCH(bool, followed);
        const QString link = QDir(sharedPath_).filePath(QStringLiteral("log.rtf"));
        QVERIFY(QFile::link(notes_, link));
        if (linkOfOtherUser)
            changeOwner(link, OtherUser, true);
        if (folderOfOtherUser)
            changeOwner(sharedPath_, OtherUser, false);
        if (!sticky)
            QCOMPARE(::chmod(QFile::encodeName(sharedPath_).constData(), 0777), 0);

        const QString reason =
            QStringLiteral(
                "%1 is a symbolic link that another user made in a folder that everyone may write to, "
                "so it is not followed")
                .arg(link);
        const QString logSave = failureOf([&] { FileOutput(link).write("{\\rtf1 log}"); });
        const QString scriptSave = failureOf([&] { writeScriptFile(link, {{1, 2, 3}}); });
        // When the link is followed, both saves succeed, the script reads back through it, and the
        // link stays a link rather than being replaced by a file.
        if (followed) {
            QCOMPARE(logSave, QStringLiteral("<no failure>"));
            QCOMPARE(scriptSave, QStringLiteral("<no failure>"));
            QCOMPARE(readScriptFile(link).rows, (QList<ScriptRow>{{1, 2, 3}}));
            QVERIFY(QFileInfo(link).isSymLink());
            return;
        }
        // When it is not followed, each save and the load fail with the link named in the reason,
        // and the notes keep their content.
        QCOMPARE(logSave, QStringLiteral("Cannot create file \"%1\". %2").arg(link, reason));
        QCOMPARE(scriptSave, QStringLiteral("Cannot create file \"%1\". %2").arg(link, reason));
        QCOMPARE(failureOf([&] { readScriptFile(link); }),
                 QStringLiteral("Cannot open file \"%1\". %2").arg(link, reason));
        QCOMPARE(contentOf(notes_), QByteArray("my notes\n"));
    }

    // The kernel checks every link on the way, a folder's as well as the file's.
    void aPlantedFolderLinkOnTheWayIsRefusedToo()
    {
        // The planted link is a folder on the way to the file, and the refusal names that folder
        // link rather than the full path.
        const QString folderLink = QDir(sharedPath_).filePath(QStringLiteral("reports"));
        QVERIFY(QFile::link(home_->path(), folderLink));
        changeOwner(folderLink, OtherUser, true);
        const QString path = folderLink + QStringLiteral("/notes.txt");
        QCOMPARE(failureOf([&] {
                     writeScriptFile(path, {{1, 2, 3}});
                 }),
                 QStringLiteral("Cannot create file \"%1\". %2 is a symbolic link that another user made in a folder "
                                "that everyone may write to, so it is not followed")
                     .arg(path, folderLink));
        QCOMPARE(contentOf(notes_), QByteArray("my notes\n"));
    }

private:
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<QTemporaryDir> shared_;
    QString notes_;
    QString sharedPath_;
};

// Generates a main with only a QCoreApplication, since these tests need no windows.
QTEST_GUILESS_MAIN(TestPlantedLinks)
#include "test_planted_links.moc"
