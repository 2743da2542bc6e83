/*
 * Tests LogFileSaver and the dialogs it is built with. init gives the saver two callbacks that
 * answer the file and overwrite questions from queued answers and record what was asked. save and
 * saveAs can thus be checked without any window: which questions come, what writeRtf content lands
 * in the file, which name is remembered, and that a failure leaves the name, modified flag and
 * folder as they were. Other tests reach the system: asUser runs a step as another user in a
 * forked child, a file size limit makes writes fail, and owner and inode checks tell a replaced
 * file from one written in place. The last three tests open the real save dialog and overwrite
 * question through onNextModal and drive them from inside their event loops.
 */
#include "core/Failure.h"
#include "log/LogFileSaver.h"
#include "tests/TestFiles.h"
#include "ui/LogDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One set of defaults serves both the saver and writeRtf, so the expected bytes are made the same
// way as the file.
const RtfDefaults Defaults{QFont(QStringLiteral("Tahoma"), 8), QColor(255, 255, 0), QColor(0, 0, 128)};

// Each call fills the trailing empty block and, through the newline, opens a new empty one; after
// init's two lines the document holds three blocks.
void appendLine(QTextDocument& document, const QString& line)
{
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(line + u'\n');
}

// Runs the given step on the next modal window that opens, from inside its event loop.
void onNextModal(std::function<void(QWidget*)> step)
{
    // The zero-time timer fires from the next event loop to run, which is the modal window's own.
    // When no modal window is active yet it posts itself again, so the step waits for the window,
    // and it keeps posting if none ever opens.
    QTimer::singleShot(0, qApp, [step = std::move(step)] {
        if (QWidget* modal = QApplication::activeModalWidget())
            step(modal);
        else
            onNextModal(step);
    });
}

// User ids that the root-only tests give files to and that the child processes take on.
constexpr uid_t Nobody = 65534;
constexpr uid_t SomeoneElse = 1234;

// Runs the step as this process, or for another user in a child process that has become that user.
// Returns the message of the failure it raised; empty when it succeeded.
QString asUser(uid_t user, const std::function<void()>& step)
{
    // Only Failure is turned into a message; any other exception leaves the step as usual.
    const auto run = [&step]() -> QString {
        try {
            step();
            return {};
        } catch (const Failure& failure) {
            return failure.message();
        }
    };
    // For the current user the step runs in this process, so its effects on the saver and on the
    // recorded questions stay visible.
    if (user == geteuid())
        return run();
    int report[2];
    if (pipe(report) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        // Supplementary groups and group ids are set before the user id, because a process that
        // has become an ordinary user may no longer change its groups; if any step fails, the
        // child reports that instead of running the step.
        const QByteArray message =
            setgroups(0, nullptr) == 0 && setresgid(user, user, user) == 0 && setresuid(user, user, user) == 0
                ? run().toUtf8()
                : QByteArray("could not become the user");
        [[maybe_unused]] const ssize_t written = write(report[1], message.constData(), size_t(message.size()));
        // _exit ends the child at once, without the exit handlers and static destructors of the
        // test process it was copied from.
        _exit(0);
    }
    // Closing the parent's write end lets read see end of file once the child exits; with it open,
    // the loop would never end.
    close(report[1]);
    QByteArray message;
    char buffer[256];
    for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, got);
    close(report[0]);
    int status = 0;
    // Anything but a normal exit is turned into a message, so a caller comparing against an empty
    // string fails.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return QStringLiteral("the child process did not finish");
    // Whatever the step changed in the child, such as questions recorded by the saver's callbacks,
    // stays in the child; only this text comes back.
    return QString::fromUtf8(message);
}

// On failure a warning is printed and the zero-filled struct is returned, so the later compares
// fail.
struct stat statOf(const QString& path)
{
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        qWarning("no file %s", qPrintable(path));
    return info;
}

// Files whose leaseholder is told when anyone opens them; the leases are given up at once, so that the
// opening goes on instead of waiting for the lease-break time.
std::array<std::atomic<int>, 2> leasedFiles{-1, -1};
// Both are atomics because onLeaseBreak uses them from the SIGIO handler; -1 in leasedFiles marks
// no file held.
std::atomic<bool> leasedFileOpened{false};

// The kernel sends SIGIO to the leaseholder when another open breaks its lease; the handler
// records that and drops every lease, and an fcntl on -1 simply fails.
void onLeaseBreak(int)
{
    leasedFileOpened = true;
    for (const std::atomic<int>& handle : leasedFiles)
        fcntl(handle, F_SETLEASE, F_UNLCK);
}

}  // namespace

class TestLogSaving : public QObject {
    Q_OBJECT

private slots:
    void init();

    void saveWithoutFileNameAsksAndCancelChangesNothing();
    void saveAsNewFileAsksNoConfirmation_data();
    void saveAsNewFileAsksNoConfirmation();
    void saveRewritesWithoutAsking();
    void existingFileIsReplacedOnlyOnYes_data();
    void existingFileIsReplacedOnlyOnYes();
    void saveAsOntoTheRememberedFileStillAsks();
    void documentIsTakenWhenWritingStarts();
    void fileThatCannotBeCreatedChangesNothing_data();
    void fileThatCannotBeCreatedChangesNothing();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void replacesOrWritesInPlaceKeepingTheFile_data();
    void replacesOrWritesInPlaceKeepingTheFile();

    void saveDialogAddsExtensionAndNeverAsksItself();
    void saveDialogNeverOpensTheFilesItLists();
    void overwriteQuestionIsYesOnlyForYes_data();
    void overwriteQuestionIsYesOnlyForYes();

private:
    QString path(const QString& name) const { return dir_->filePath(name); }
    // Hidden entries are listed too, so a leftover temporary file whose name starts with a dot
    // still makes folder comparisons fail.
    QStringList entries() const
    {
        return QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    void saveAsFirst();
    void expectUnchangedAfterFailure(const QString& message, const QStringList& filesBefore);

    // Replaced in every init, so each test function and data row starts with a new folder,
    // document and saver.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QTextDocument> log_;
    std::unique_ptr<LogFileSaver> saver_;
    // The user's answers, used up in order, and what the questions were asked with.
    QStringList pathAnswers_;
    QList<bool> overwriteAnswers_;
    QStringList initialNames_;
    QStringList overwriteAsked_;
    std::function<void()> whileAsking_;
};

void TestLogSaving::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    log_ = std::make_unique<QTextDocument>();
    log_->setDefaultFont(Defaults.font);
    appendLine(*log_, QStringLiteral("Try to open the driver..."));
    appendLine(*log_, QStringLiteral("  Open OK!"));
    // Marked modified so that a successful save shows by clearing the flag.
    log_->setModified(true);
    pathAnswers_.clear();
    overwriteAnswers_.clear();
    initialNames_.clear();
    overwriteAsked_.clear();
    // Does nothing unless a test sets it; both callbacks run it while their question is open, so a
    // test can change the document meanwhile.
    whileAsking_ = [] {};
    saver_ = std::make_unique<LogFileSaver>(
        *log_, Defaults,
        [this](const QString& initialName) {
            initialNames_ << initialName;
            whileAsking_();
            return pathAnswers_.isEmpty() ? QString() : pathAnswers_.takeFirst();
        },
        [this](const QString& path) {
            overwriteAsked_ << path;
            whileAsking_();
            // With no answer queued, the overwrite question counts as No.
            return !overwriteAnswers_.isEmpty() && overwriteAnswers_.takeFirst();
        });
}

// A first successful Save As to first.rtf, so that a name is remembered.
void TestLogSaving::saveAsFirst()
{
    pathAnswers_ << path(QStringLiteral("first.rtf"));
    saver_->saveAs();
    QCOMPARE(saver_->fileName(), path(QStringLiteral("first.rtf")));
    // Clears the questions saveAsFirst asked and marks the log changed again, so the caller sees
    // only its own questions and can see the next save clear the flag.
    initialNames_.clear();
    log_->setModified(true);
}

void TestLogSaving::saveWithoutFileNameAsksAndCancelChangesNothing()
{
    // With no name remembered, the dialog opens with an empty initial name; cancelling leaves no
    // name, the log modified and the folder empty.
    saver_->save();
    QCOMPARE(initialNames_, QStringList{QString()});
    QVERIFY(saver_->fileName().isEmpty());
    QVERIFY(log_->isModified());
    QVERIFY(QDir(dir_->path()).isEmpty());

    // The cancelled save remembered nothing, so the next save asks again.
    saver_->save();
    QCOMPARE(initialNames_.size(), 2);
}

void TestLogSaving::saveAsNewFileAsksNoConfirmation_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::newRow("extension added by the dialog") << QStringLiteral("log.rtf");
    // The chosen name is used as given: log.txt keeps its name and still gets RTF content.
    QTest::newRow("other extension, still RTF") << QStringLiteral("log.txt");
}

void TestLogSaving::saveAsNewFileAsksNoConfirmation()
{
    QFETCH(QString, chosen);
    pathAnswers_ << path(chosen);
    saver_->saveAs();
    QVERIFY(overwriteAsked_.isEmpty());
    QCOMPARE(contentOf(path(chosen)), writeRtf(*log_, Defaults));
    QCOMPARE(saver_->fileName(), path(chosen));
    QVERIFY(!log_->isModified());
}

void TestLogSaving::saveRewritesWithoutAsking()
{
    saveAsFirst();
    appendLine(*log_, QStringLiteral("Close and end."));
    // With a name remembered, save writes straight to it without asking either question.
    saver_->save();
    QCOMPARE(contentOf(path(QStringLiteral("first.rtf"))), writeRtf(*log_, Defaults));
    QVERIFY(!log_->isModified());

    // Unchanged since, and the file deleted meanwhile: written again all the same.
    QVERIFY(QFile::remove(path(QStringLiteral("first.rtf"))));
    // The file is written again even though the log is unmodified and the file was deleted;
    // initialNames_ stays empty because saveAsFirst cleared it.
    saver_->save();
    QCOMPARE(contentOf(path(QStringLiteral("first.rtf"))), writeRtf(*log_, Defaults));
    QVERIFY(initialNames_.isEmpty());
    QVERIFY(overwriteAsked_.isEmpty());
    QCOMPARE(saver_->fileName(), path(QStringLiteral("first.rtf")));
}

void TestLogSaving::existingFileIsReplacedOnlyOnYes_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes") << true;
    QTest::newRow("no or cancel") << false;
}

void TestLogSaving::existingFileIsReplacedOnlyOnYes()
{
    QFETCH(bool, answer);
    saveAsFirst();
    const QString other = path(QStringLiteral("other.rtf"));
    writeFile(other, "old");
    pathAnswers_ << other;
    overwriteAnswers_ << answer;
    saver_->saveAs();
    // saveAs offers the remembered name as the initial one.
    QCOMPARE(initialNames_, QStringList{path(QStringLiteral("first.rtf"))});
    QCOMPARE(overwriteAsked_, QStringList{other});
    // On No nothing is written, and the old name and the modified flag stay; on Yes the new file
    // is remembered and the log counts as saved.
    QCOMPARE(contentOf(other), answer ? writeRtf(*log_, Defaults) : QByteArray("old"));
    QCOMPARE(saver_->fileName(), answer ? other : path(QStringLiteral("first.rtf")));
    QCOMPARE(log_->isModified(), !answer);
}

void TestLogSaving::saveAsOntoTheRememberedFileStillAsks()
{
    saveAsFirst();
    // Choosing the remembered file in Save As is treated like any existing file, so the overwrite
    // question still comes.
    pathAnswers_ << saver_->fileName();
    overwriteAnswers_ << true;
    saver_->saveAs();
    QCOMPARE(overwriteAsked_, QStringList{path(QStringLiteral("first.rtf"))});
    QVERIFY(!log_->isModified());
}

// Timers keep logging while the questions are open; the file gets those lines too.
void TestLogSaving::documentIsTakenWhenWritingStarts()
{
    writeFile(path(QStringLiteral("log.rtf")), "old");
    pathAnswers_ << path(QStringLiteral("log.rtf"));
    overwriteAnswers_ << true;
    whileAsking_ = [this] { appendLine(*log_, QStringLiteral("  inp(0x378) = 0xF7")); };
    saver_->saveAs();
    // init's two lines give three blocks, and the callback ran once for each of the two questions,
    // adding two more, for five in all. The file matches the document with both, so the content is
    // taken only after the questions.
    QCOMPARE(log_->blockCount(), 5);
    QCOMPARE(contentOf(path(QStringLiteral("log.rtf"))), writeRtf(*log_, Defaults));
}

void TestLogSaving::expectUnchangedAfterFailure(const QString& message, const QStringList& filesBefore)
{
    QCOMPARE(saver_->fileName(), path(QStringLiteral("first.rtf")));
    QVERIFY(log_->isModified());
    QCOMPARE(entries(), filesBefore);
    // Failure texts are required not to end in a full stop.
    QVERIFY2(!message.endsWith(u'.'), qPrintable(message));
}

void TestLogSaving::fileThatCannotBeCreatedChangesNothing_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("reason");
    // Each row names the errno whose system text ends the expected message; only the read-only
    // file exists beforehand, so only it gets the overwrite question.
    QTest::newRow("folder that does not exist") << QStringLiteral("missing/log.rtf") << false << ENOENT;
    QTest::newRow("a file where the folder should be") << QStringLiteral("plain/log.rtf") << false << ENOTDIR;
    QTest::newRow("read-only file") << QStringLiteral("locked.rtf") << true << EACCES;
}

void TestLogSaving::fileThatCannotBeCreatedChangesNothing()
{
    QFETCH(QString, target);
    QFETCH(bool, exists);
    QFETCH(int, reason);
    // Root may write to read-only files; another user, in a child process, may not.
    const uid_t user = reason == EACCES && geteuid() == 0 ? Nobody : geteuid();
    saveAsFirst();
    writeFile(path(QStringLiteral("plain")), "a file");
    writeFile(path(QStringLiteral("locked.rtf")), "old");
    QVERIFY(QFile::setPermissions(path(QStringLiteral("locked.rtf")), QFile::ReadOwner | QFile::ReadGroup));
    // The folder is opened to every user so that the child, as Nobody, can reach locked.rtf, which
    // stays read-only to it.
    if (user != geteuid())
        QVERIFY(QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    const QStringList filesBefore = entries();

    pathAnswers_ << path(target);
    overwriteAnswers_ << true;
    const QString message = asUser(user, [this] { saver_->saveAs(); });
    // The message gives the path with native separators and the system text for the row's errno.
    QCOMPARE(message, QStringLiteral("Cannot create file \"%1\". %2")
                          .arg(QDir::toNativeSeparators(path(target)), qt_error_string(reason)));
    expectUnchangedAfterFailure(message, filesBefore);
    // When the step ran in a child, the questions it recorded stayed there, so the count is
    // checked only for a step run in this process.
    if (user == geteuid())
        QCOMPARE(overwriteAsked_.size(), exists ? 1 : 0);
    QCOMPARE(contentOf(path(QStringLiteral("locked.rtf"))), QByteArray("old"));
}

void TestLogSaving::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("replacing a file") << QStringLiteral("first.rtf") << false;
    QTest::newRow("new file") << QStringLiteral("new.rtf") << false;
    QTest::newRow("hard-linked file, written in place") << QStringLiteral("first.rtf") << true;
}

// The disk fills up while writing: the process's file size limit makes every write past it fail. A file
// that is replaced stays as it was, no partial file is left; one written in place keeps what was written.
void TestLogSaving::failedWriteKeepsTheOldFile()
{
    QFETCH(QString, target);
    QFETCH(bool, inPlace);
    saveAsFirst();
    const QByteArray before = contentOf(path(QStringLiteral("first.rtf")));
    // The hard link gives first.rtf a second name, the case that the data row expects to be
    // written in place.
    if (inPlace)
        QCOMPARE(link(QFile::encodeName(path(QStringLiteral("first.rtf"))).constData(),
                      QFile::encodeName(path(QStringLiteral("link.rtf"))).constData()),
                 0);
    // 200 extra lines make the new RTF far larger than first.rtf, so the write passes the limit.
    for (int i = 0; i < 200; ++i)
        appendLine(*log_, QStringLiteral("  inp(0x378) = 0x%1").arg(i, 2, 16, QChar(u'0')).toUpper());
    const QStringList filesBefore = entries();
    pathAnswers_ << path(target);
    overwriteAnswers_ << true;

    rlimit original{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &original), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = original;
    // One byte more than first.rtf holds now, so only the new, larger content fails, and an
    // in-place write keeps exactly that many bytes.
    small.rlim_cur = before.size() + 1;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    {
        // Restores the limit and the handler at the end of the block, before the checks below read
        // and build files, and also when saveAs throws something other than Failure.
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &original);
            std::signal(SIGXFSZ, oldHandler);
        });
        try {
            saver_->saveAs();
        } catch (const Failure& failure) {
            message = failure.message();
        }
    }
    QCOMPARE(message, QStringLiteral("Failed to Save Stream"));
    expectUnchangedAfterFailure(message, filesBefore);
    // Written in place, first.rtf holds the first rlim_cur bytes of the new content; otherwise it
    // is unchanged and no partial file is left in the folder.
    QCOMPARE(contentOf(path(QStringLiteral("first.rtf"))),
             inPlace ? writeRtf(*log_, Defaults).left(small.rlim_cur) : before);
}

void TestLogSaving::replacesOrWritesInPlaceKeepingTheFile_data()
{
    QTest::addColumn<uint>("user");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<uint>("owner");
    QTest::addColumn<uint>("group");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<bool>("hardLinked");
    // Each row gives the user who writes, the folder's mode, the file's owner, group and mode,
    // whether it has a second hard link, and whether a new file, seen as a new inode, is expected.
    QTest::addColumn<bool>("replaced");
    // Nobody may not write the root-owned 0755 folder, so the file is rewritten in place.
    QTest::newRow("user's file, folder the user may not write")
        << uint(Nobody) << 0755 << uint(Nobody) << uint(Nobody) << 0644 << false << false;
    // A new file made by Nobody would belong to Nobody, so SomeoneElse's file, which every user
    // may write, is written in place.
    QTest::newRow("other user's file the user may write, owner not to be kept")
        << uint(Nobody) << 0777 << uint(SomeoneElse) << uint(SomeoneElse) << 0666 << false << false;
    // Nobody's own file in a folder open to all is replaced, and the new file keeps mode 0600.
    QTest::newRow("user's own file") << uint(Nobody) << 0777 << uint(Nobody) << uint(Nobody) << 0600 << false << true;
    QTest::newRow("root, other user's read-only file")
        << 0u << 0755 << uint(Nobody) << uint(Nobody) << 0444 << false << true;
    // Root can give the new file the old owner, group and mode, set-user bit included.
    QTest::newRow("root, other user's program with set-user bit")
        << 0u << 0755 << uint(SomeoneElse) << uint(Nobody) << 04750 << false << true;
    // Replacing would cut the tie to the other name, so the hard-linked file is written in place.
    QTest::newRow("root, hard-linked file") << 0u << 0755 << 0u << 0u << 0644 << true << false;
}

// A file is replaced by a complete new one that keeps its permissions, owner and group; where that cannot
// be done it is written in place, and in both cases nothing else is left in the folder.
void TestLogSaving::replacesOrWritesInPlaceKeepingTheFile()
{
    QFETCH(uint, user);
    QFETCH(int, folderMode);
    QFETCH(uint, owner);
    QFETCH(uint, group);
    QFETCH(int, fileMode);
    QFETCH(bool, hardLinked);
    QFETCH(bool, replaced);
    if (geteuid() != 0)
        QSKIP("needs root, to give files to other users and to act as another user");
    const QString target = path(QStringLiteral("shared.rtf"));
    const QString otherName = path(QStringLiteral("other name.rtf"));
    writeFile(target, "old");
    // Running as root, the test gives the file the row's owner, group and mode before the folder
    // gets its mode.
    QCOMPARE(chown(QFile::encodeName(target).constData(), owner, group), 0);
    QCOMPARE(chmod(QFile::encodeName(target).constData(), mode_t(fileMode)), 0);
    if (hardLinked)
        QCOMPARE(link(QFile::encodeName(target).constData(), QFile::encodeName(otherName).constData()), 0);
    QCOMPARE(chmod(QFile::encodeName(dir_->path()).constData(), mode_t(folderMode)), 0);
    const QStringList filesBefore = entries();
    const struct stat before = statOf(target);

    // WriteLogFile writes the given path without asking anything; an empty result means no Failure
    // was raised.
    QCOMPARE(asUser(user, [this, &target] { saver_->WriteLogFile(target); }), QString());

    QCOMPARE(contentOf(target), writeRtf(*log_, Defaults));
    const struct stat after = statOf(target);
    QCOMPARE(after.st_uid, uid_t(owner));
    QCOMPARE(after.st_gid, gid_t(group));
    // Masking with 07777 keeps the set-user, set-group and sticky bits in the compare.
    QCOMPARE(after.st_mode & 07777, mode_t(fileMode));
    QCOMPARE(after.st_ino != before.st_ino, replaced);
    QCOMPARE(entries(), filesBefore);
    // The other name shares the inode, so it shows the new content only because the file was
    // written in place.
    if (hardLinked)
        QCOMPARE(contentOf(otherName), writeRtf(*log_, Defaults));
}

// Finding a file's type from its content would open it, and opening some files waits, for ever in the
// case of /proc/kmsg. A write lease shows any opening, from any thread: of a file the filter shows and of
// one without extension that it hides.
void TestLogSaving::saveDialogNeverOpensTheFilesItLists()
{
    const QStringList names{QStringLiteral("shown.x1y2"), QStringLiteral("hidden")};
    // SA_RESTART lets system calls that SIGIO interrupts resume.
    struct sigaction onBreak {};
    onBreak.sa_handler = onLeaseBreak;
    onBreak.sa_flags = SA_RESTART;
    struct sigaction previous {};
    sigaction(SIGIO, &onBreak, &previous);
    leasedFileOpened = false;
    // Drops and closes both leases and restores the old handler on every way out of the test,
    // QSKIP included.
    const auto release = qScopeGuard([&] {
        for (std::atomic<int>& handle : leasedFiles) {
            fcntl(handle, F_SETLEASE, F_UNLCK);
            close(handle);
            handle = -1;
        }
        sigaction(SIGIO, &previous, nullptr);
    });
    for (qsizetype index = 0; index < names.size(); ++index) {
        writeFile(path(names[index]), "{\\rtf1 content that tells the type}");
        // A write lease needs a descriptor held by this process and no other open descriptor for
        // the file, so it is opened read-only here and nothing else keeps it open.
        leasedFiles[size_t(index)] = open(QFile::encodeName(path(names[index])).constData(), O_RDONLY);
        // Some file systems refuse leases; the test is then skipped.
        if (fcntl(leasedFiles[size_t(index)], F_SETLEASE, F_WRLCK) != 0)
            QSKIP(qPrintable(QStringLiteral("no lease on this file system: ") + qt_error_string(errno)));
    }

    QString typeShown;
    bool iconShown = false;
    onNextModal([&](QWidget* modal) {
        // Rejecting on every way out of the step, a failed QVERIFY included, lets askLogFilePath
        // return.
        const auto close = qScopeGuard([modal] { qobject_cast<QDialog*>(modal)->reject(); });
        auto* model = modal->findChild<QFileSystemModel*>();
        QVERIFY(model);
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        const QModelIndex folder = model->index(dir_->path());
        // The model loads the folder in the background, so both checks retry until it is listed;
        // the dialog's filter leaves one row, shown.x1y2.
        QTRY_VERIFY(loaded.contains(QVariantList{dir_->path()}));
        QTRY_COMPARE(model->rowCount(folder), 1);
        const QModelIndex file = model->index(0, 0, folder);
        QCOMPARE(model->fileName(file), names[0]);
        // What the list and detail views show of it.
        iconShown = !model->data(file, Qt::DecorationRole).value<QIcon>().isNull();
        // Column 2 of QFileSystemModel is the type column.
        typeShown = model->data(file.siblingAtColumn(2)).toString();
    });
    // The rejected dialog returns an empty path.
    QVERIFY(askLogFilePath(nullptr, path(QStringLiteral("log.rtf"))).isEmpty());
    QVERIFY2(!leasedFileOpened, "the dialog opened a file it lists");
    QVERIFY(iconShown);
    QVERIFY(!typeShown.isEmpty());
}

void TestLogSaving::saveDialogAddsExtensionAndNeverAsksItself()
{
    // typed.rtf already exists, so a dialog that asked about overwriting would have to ask here.
    writeFile(path(QStringLiteral("typed.rtf")), "old");
    QString shownName;
    QString shownFolder;
    bool askedItself = false;
    onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(nameEdit);
        shownName = nameEdit->text();
        shownFolder = dialog->directory().absolutePath();
        // The name is typed without an extension; the path returned ends in .rtf.
        nameEdit->setText(QStringLiteral("typed"));
        // Should the dialog ask about the existing file itself, that question opens inside the Enter;
        // otherwise the dialog is gone before this runs, and it never does.
        QTimer::singleShot(0, dialog, [&askedItself, dialog] {
            askedItself = true;
            QApplication::activeModalWidget()->close();
            dialog->reject();
        });
        QTest::keyClick(nameEdit, Qt::Key_Return);
    });
    const QString chosen = askLogFilePath(nullptr, path(QStringLiteral("first.rtf")));
    // The initial path fills the name field with its file name and opens its folder.
    QCOMPARE(shownName, QStringLiteral("first.rtf"));
    QCOMPARE(shownFolder, QDir(dir_->path()).absolutePath());
    QCOMPARE(chosen, path(QStringLiteral("typed.rtf")));
    QVERIFY(!askedItself);
}

void TestLogSaving::overwriteQuestionIsYesOnlyForYes_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("replace");
    // Rows press a key, click the button with the given text or use the close box; only Enter,
    // which takes the default Yes, gives true.
    QTest::newRow("Enter") << QStringLiteral("Enter") << true;
    QTest::newRow("No") << QStringLiteral("&No") << false;
    QTest::newRow("Esc") << QStringLiteral("Esc") << false;
    QTest::newRow("close box") << QStringLiteral("close") << false;
}

void TestLogSaving::overwriteQuestionIsYesOnlyForYes()
{
    QFETCH(QString, answer);
    QFETCH(bool, replace);
    QString text;
    QString caption;
    QStringList buttonsLeftToRight;
    onNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        text = box->text();
        caption = box->windowTitle();
        QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
        // Sorted by position in the box, so the order on screen is checked rather than the order
        // the buttons were made in.
        std::sort(buttons.begin(), buttons.end(),
                  [box](QWidget* a, QWidget* b) { return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x(); });
        for (QPushButton* button : buttons)
            buttonsLeftToRight << button->text();
        if (answer == QStringLiteral("Enter"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (answer == QStringLiteral("Esc"))
            QTest::keyClick(box, Qt::Key_Escape);
        else if (answer == QStringLiteral("close"))
            box->close();
        else
            for (QPushButton* button : buttons)
                if (button->text() == answer)
                    button->click();
    });
    // The question shows the path as it was given.
    QCOMPARE(confirmLogOverwrite(QStringLiteral("/home/user/log.rtf")), replace);
    QCOMPARE(text, QStringLiteral("OK to overwrite /home/user/log.rtf"));
    QCOMPARE(caption, QStringLiteral("Confirm"));
    QCOMPARE(buttonsLeftToRight,
             (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("Cancel")}));
}

QTEST_MAIN(TestLogSaving)
#include "test_log_saving.moc"
