/*
 * Checks the pane the program logs its activity into: where AppendLogLine puts line breaks, the
 * caret and the view, that logged text takes the pane's own format and is never undoable, and that
 * a capacity limit stops appends, typing and pasting. Most tests build a fresh LogPane and drive
 * it with AppendLogLine and simulated keys. The capacity limit is first checked on an ActivityLog
 * over a bare QTextDocument with room for 20 characters. The last two tests cover how failure
 * messages get a full stop and are presented, through the global failure presenter, which the last
 * test resets to empty before comparing.
 */
#include "core/Failure.h"
#include "log/ActivityLog.h"
#include "ui/ErrorReport.h"
#include "ui/LogPane.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

class ActivityLogTest : public QObject {
    Q_OBJECT

private slots:
    // "  Open OK!" is 10 characters. With its one line break the text is 11 long, so a caret at 11
    // sits at the very end.
    void firstLineEndsWithOneLineBreak()
    {
        LogPane pane;
        pane.AppendLogLine(QStringLiteral("  Open OK!"));
        QCOMPARE(pane.toPlainText(), QStringLiteral("  Open OK!\n"));
        QCOMPARE(pane.textCursor().position(), 11);
    }

    // Leading and trailing blanks in a logged line are written exactly as given.
    void blanksAreKept()
    {
        LogPane pane;
        pane.AppendLogLine(QStringLiteral("Scan Mode.....  "));
        pane.AppendLogLine(QStringLiteral("  Open OK!"));
        QCOMPARE(pane.toPlainText(), QStringLiteral("Scan Mode.....  \n  Open OK!\n"));
    }

    // The caret is moved to the end first, so "typed" lands on the empty line after "one\n". The
    // next append must first end that typed line with a break, giving "one\ntyped\ntwo" with no
    // break after "two".
    void textTypedWithoutEnterGetsItsOwnLineBreak()
    {
        LogPane pane;
        pane.AppendLogLine(QStringLiteral("one"));
        pane.moveCursor(QTextCursor::End);
        QTest::keyClicks(&pane, QStringLiteral("typed"));
        pane.AppendLogLine(QStringLiteral("two"));
        QCOMPARE(pane.toPlainText(), QStringLiteral("one\ntyped\ntwo"));
        pane.AppendLogLine(QStringLiteral("three"));
        // It starts on a line of its own; the text still ends without a line break.
        QCOMPARE(pane.toPlainText(), QStringLiteral("one\ntyped\ntwo\nthree"));
    }

    // Positions 2 to 7 select "rst l" in the first line. The append must neither replace that
    // selection nor keep it, and it must leave the caret at activityLog().length().
    void appendDropsSelectionAndPutsCaretAtEnd()
    {
        LogPane pane;
        pane.AppendLogLine(QStringLiteral("first line"));
        pane.AppendLogLine(QStringLiteral("second line"));
        QTextCursor selection(pane.document());
        selection.setPosition(2);
        selection.setPosition(7, QTextCursor::KeepAnchor);
        pane.setTextCursor(selection);

        pane.AppendLogLine(QStringLiteral("third"));

        QCOMPARE(pane.toPlainText(), QStringLiteral("first line\nsecond line\nthird\n"));
        QVERIFY(!pane.textCursor().hasSelection());
        QCOMPARE(pane.textCursor().position(), pane.activityLog().length());
    }

    // Bold red text is inserted straight through the cursor, ahead of the append. lastBlock() is
    // the empty block after the final break, so previous() is the appended "line". Moving one
    // character in makes charFormat report the format of its first letter, which must be
    // TextColour and not bold.
    void appendedTextHasThePaneFormatWhateverPrecedesIt()
    {
        LogPane pane;
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        bold.setForeground(Qt::red);
        pane.textCursor().insertText(QStringLiteral("pasted\n"), bold);
        pane.AppendLogLine(QStringLiteral("line"));
        QTextCursor last(pane.document()->lastBlock().previous());
        last.movePosition(QTextCursor::NextCharacter);
        QCOMPARE(last.charFormat().foreground().color(), LogPane::TextColour);
        QVERIFY(last.charFormat().fontWeight() != QFont::Bold);
    }

    // Forty lines overflow a 100-pixel-high pane, and QTRY waits until layout gives the scroll bar
    // a range. While the view is at the bottom it follows new lines; once the reader scrolls to 0,
    // an append must leave it there. processEvents lets any queued scrolling run before the value
    // is read.
    void viewFollowsNewLinesOnlyFromTheEnd()
    {
        LogPane pane;
        pane.resize(300, 100);
        pane.show();
        QScrollBar* bar = pane.verticalScrollBar();
        for (int line = 0; line < 40; ++line)
            pane.AppendLogLine(QStringLiteral("line %1").arg(line));
        QTRY_VERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());

        bar->setValue(0);
        pane.AppendLogLine(QStringLiteral("while reading above"));
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), 0);
    }

    // The user's undo must not take back what the program logged: Ctrl+Z changes nothing at all.
    void undoNeverRemovesLoggedLines()
    {
        LogPane pane;
        pane.AppendLogLine(QStringLiteral("Try to open the driver..."));
        pane.moveCursor(QTextCursor::End);
        QTest::keyClicks(&pane, QStringLiteral("note"));
        pane.AppendLogLine(QStringLiteral("  Open OK!"));
        // Ctrl+Z is pressed several times, so if any step of the typing or the appends were kept,
        // it would be taken back.
        for (int press = 0; press < 4; ++press)
            QTest::keyClick(&pane, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(pane.toPlainText(), QStringLiteral("Try to open the driver...\nnote\n  Open OK!"));
    }

    // Nothing of what was logged or cleared is kept for an undo: the memory of a long session stays flat.
    void loggingAndClearingKeepNoHistory()
    {
        // Three rounds, each of 100 appends followed by select-all and Delete from the keyboard.
        // Afterwards both undo and redo counts must be 0, so neither the appends nor the user's
        // deletion were recorded.
        LogPane pane;
        for (int round = 0; round < 3; ++round) {
            for (int line = 0; line < 100; ++line)
                pane.AppendLogLine(QStringLiteral("  inp(0x378) = 0xFE"));
            QTest::keyClick(&pane, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(&pane, Qt::Key_Delete);
        }
        QCOMPARE(pane.toPlainText(), QString());
        QCOMPARE(pane.document()->availableUndoSteps(), 0);
        QCOMPARE(pane.document()->availableRedoSteps(), 0);
    }

    // Both scroll bars stay visible at all times and are only enabled when there is something to
    // scroll. qWaitForWindowExposed makes sure layout has run before the first check. After
    // clear() the vertical bar must go back to disabled while both stay visible.
    void scrollBarsAreDisabledWhileNothingScrolls()
    {
        LogPane pane;
        pane.resize(300, 100);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QScrollBar* across = pane.horizontalScrollBar();
        QScrollBar* down = pane.verticalScrollBar();
        QVERIFY(across->isVisible() && down->isVisible());
        QVERIFY(!across->isEnabled());
        QVERIFY(!down->isEnabled());

        for (int line = 0; line < 40; ++line)
            pane.AppendLogLine(QStringLiteral("a line long enough to wrap at the width of this small pane"));
        QTRY_VERIFY(down->isEnabled());
        // Lines wrap, so there is never anything to scroll across.
        QVERIFY(!across->isEnabled());

        pane.clear();
        QTRY_VERIFY(!down->isEnabled());
        QVERIFY(across->isVisible() && down->isVisible());
    }

    // While deferred (a script playing), the caret and the view catch up when the deferral ends, and a
    // reader who scrolled up in between stays there.
    void deferredFollowingCatchesUpAndKeepsTheReadersScroll()
    {
        // Forty lines first give the bar a range. With deferral on, forty more are appended, and
        // switching deferral off moves the caret to the end and the view to the bottom in one
        // step. In the second round the reader scrolls to 0 during deferral, and ending the
        // deferral must not pull the view down.
        LogPane pane;
        pane.resize(300, 100);
        pane.show();
        QScrollBar* bar = pane.verticalScrollBar();
        for (int line = 0; line < 40; ++line)
            pane.AppendLogLine(QStringLiteral("line %1").arg(line));
        QTRY_VERIFY(bar->maximum() > 0);

        pane.deferredUpdate().setDeferred(true);
        for (int line = 0; line < 40; ++line)
            pane.AppendLogLine(QStringLiteral("played %1").arg(line));
        pane.deferredUpdate().setDeferred(false);
        QCOMPARE(pane.textCursor().position(), pane.activityLog().length());
        QCOMPARE(bar->value(), bar->maximum());

        pane.deferredUpdate().setDeferred(true);
        pane.AppendLogLine(QStringLiteral("played once more"));
        bar->setValue(0);
        pane.AppendLogLine(QStringLiteral("while reading above"));
        pane.deferredUpdate().setDeferred(false);
        QCOMPARE(bar->value(), 0);
    }

    // The capacity is 20 characters. "0123456789" plus its break uses 11, leaving 9, so only
    // "abcdefghi" is written, with no break, and that append throws Failure. The log is then
    // exactly full at 20, and every later append throws, even one of a single character.
    void fullLogKeepsWhatFitsAndFailsEveryAppend()
    {
        QTextDocument document;
        ActivityLog log(document, QTextCharFormat(), 20);
        log.AppendLogLine(QStringLiteral("0123456789"));
        try {
            log.AppendLogLine(QStringLiteral("abcdefghij"));
            QFAIL("the append that does not fit must fail");
        } catch (const Failure& failure) {
            QCOMPARE(failure.message(), QStringLiteral("RichEdit line insertion error"));
        }
        QCOMPARE(document.toPlainText(), QStringLiteral("0123456789\nabcdefghi"));
        QVERIFY_THROWS_EXCEPTION(Failure, log.AppendLogLine(QStringLiteral("x")));
        QCOMPARE(log.length(), 20);
    }

    // Lines of 99 x's, each 100 characters with its break, are appended while another still fits.
    // Then room + 5 characters are typed; the 5 beyond capacity must be dropped, so the length
    // equals the capacity exactly. A paste after that adds nothing.
    void typingAndPastingStopAtCapacity()
    {
        LogPane pane;
        const QString line(99, u'x');
        while (pane.activityLog().length() + 100 <= pane.activityLog().capacity())
            pane.AppendLogLine(line);
        pane.moveCursor(QTextCursor::End);
        const int room = pane.activityLog().capacity() - pane.activityLog().length();
        QTest::keyClicks(&pane, QString(room + 5, u'y'));
        QCOMPARE(pane.activityLog().length(), pane.activityLog().capacity());
        QGuiApplication::clipboard()->setText(QStringLiteral("more"));
        pane.paste();
        QCOMPARE(pane.activityLog().length(), pane.activityLog().capacity());
    }

    // A full stop is added after a letter, a digit or '/'. Nothing is added after '.', '!', ')',
    // '-' or '"', nor to an empty message. The rows named "hyphen below dot" and "slash above dot"
    // use the characters just before and after '.' in character order, and only the second one
    // gets a full stop.
    void fullStopRule_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "RichEdit line insertion error"
                                << "RichEdit line insertion error.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("exclamation") << "Stop!"
                                     << "Stop!";
        QTest::newRow("parenthesis") << "(x)"
                                     << "(x)";
        QTest::newRow("hyphen below dot") << "a-"
                                          << "a-";
        QTest::newRow("slash above dot") << "a/"
                                         << "a/.";
        QTest::newRow("digit") << "code 5"
                               << "code 5.";
        QTest::newRow("quote") << "file \"x\""
                               << "file \"x\"";
        QTest::newRow("empty") << ""
                               << "";
    }

    void fullStopRule()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(withFullStop(message), shown);
    }

    // The presenter reports another failure while it is showing the first one. That nested report
    // must be dropped, so only "first." and "second." reach the presenter, each with its full
    // stop. The presenter is reset to empty so that the lambda, which captures the local list,
    // cannot run after this test returns.
    void onlyOneErrorBoxAtATime()
    {
        QStringList shown;
        setFailurePresenter([&shown](const QString& text) {
            shown << text;
            reportFailure(QStringLiteral("raised while the box is open"));
        });
        reportFailure(QStringLiteral("first"));
        reportFailure(QStringLiteral("second"));
        setFailurePresenter({});
        QCOMPARE(shown, QStringList({QStringLiteral("first."), QStringLiteral("second.")}));
    }
};

QTEST_MAIN(ActivityLogTest)
#include "test_activity_log.moc"
