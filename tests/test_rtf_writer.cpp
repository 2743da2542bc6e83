#include "log/ActivityLog.h"
#include "log/RtfWriter.h"
#include "tests/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace {

// Yellow is the pane's default text colour and Navy its background; cases without a font of their
// own expect Yellow back, and every block is expected to come back on Navy.
const QColor Yellow(255, 255, 0);
const QColor Navy(0, 0, 128);

// The defaults given to every writeRtf call here; the "appendedline", "unformatted" and "afterrun"
// cases expect exactly these values, Tahoma 8 in Yellow, from the reader.
RtfDefaults paneDefaults()
{
    return {QFont(QStringLiteral("Tahoma"), 8), Yellow, Navy};
}

// name is the data row's name; typed is inserted as plain text into a fresh document.
struct TextCase {
    const char* name;
    QString typed;
    // What a reader shows, line by line; the typed text where this is empty.
    QString shown;
};

// Texts as the user may type or paste them; lines are separated by \n as in the pane.
const QList<TextCase>& textCases()
{
    // Static, so the references handed out stay valid; a case's position is also its file name
    // through fileStem, which ties each row to the file written for it in initTestCase.
    static const QList<TextCase> cases{
        {"empty log", QString(), QString()},
        {"one line with its line break", QStringLiteral("Try to open the driver...\n"), QString()},
        {"last line without line break", QStringLiteral("  Open OK!\nScan Mode.....  "), QString()},
        {"empty lines", QStringLiteral("\n\nthird\n\n"), QString()},
        {"braces and backslashes", QStringLiteral("{\\rtf1 \\par} \\\\ {{x}} \\u233? \\'e9"), QString()},
        {"tabs", QStringLiteral("a\tb\t\tc\n\tindented"), QString()},
        {"accented letters", QStringLiteral("déjà vu, Ärger, niño, Øre, € 5, ß"), QString()},
        {"outside the basic plane", QStringLiteral("smile \U0001F600, clef \U0001D11E, \U00010348"), QString()},
        {"other scripts", QStringLiteral("Ελληνικά, кириллица, 日本語, עברית"), QString()},
        {"control characters", QStringLiteral("bell\u0007 escape\u001B del\u007F end"),
         QStringLiteral("bell escape del end")},
        {"soft line break", QStringLiteral("one\u2028two"), QStringLiteral("one\ntwo")},
    };
    return cases;
}

// Index 3 gives "text-3", written as text-3.rtf and converted by the reader to text-3.txt in
// outDir_.
QString fileStem(qsizetype index)
{
    return QStringLiteral("text-%1").arg(index);
}

// marker is a single word that occurs once in the formatted document, so that a search in the
// reader's HTML finds exactly the run that was given this format.
struct FormatCase {
    const char* marker;
    QString family;
    int points;
    QColor colour;
    bool bold;
    bool italic;
    bool underline;
    bool strikeOut;
};

const QList<FormatCase>& formatCases()
{
    // Order matters: fillWithFormats takes the cases by index, with case 0 for the appended line
    // and for the run before the struck one.
    static const QList<FormatCase> cases{
        {"appendedline", QStringLiteral("Tahoma"), 8, Yellow, false, false, false, false},
        {"unformatted", QStringLiteral("Tahoma"), 8, Yellow, false, false, false, false},
        {"courierbold", QStringLiteral("Courier New"), 12, Qt::red, true, false, false, false},
        {"timesitalic", QStringLiteral("Times New Roman"), 10, Qt::green, false, true, true, false},
        {"midlinestruck", QStringLiteral("Verdana"), 14, QColor(0x12, 0x34, 0x56), false, false, true, true},
        {"afterrun", QStringLiteral("Tahoma"), 8, Yellow, false, false, false, false},
    };
    return cases;
}

// Bold becomes the weight QFont::Bold and anything else QFont::Normal; the check reads a weight of
// at least Bold back as bold.
QTextCharFormat formatOf(const FormatCase& wanted)
{
    QTextCharFormat format;
    format.setFontFamilies({wanted.family});
    format.setFontPointSize(wanted.points);
    format.setForeground(wanted.colour);
    format.setFontWeight(wanted.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(wanted.italic);
    format.setFontUnderline(wanted.underline);
    format.setFontStrikeOut(wanted.strikeOut);
    return format;
}

// A log as the program and the user fill it: a line appended by the program, a typed one without any
// format of its own, pasted lines in other fonts, and a line whose middle run differs from its ends.
void fillWithFormats(QTextDocument& document)
{
    const QList<FormatCase>& cases = formatCases();
    // The first line is added through ActivityLog with case 0's format, as the program adds its
    // own lines.
    ActivityLog(document, formatOf(cases[0])).AppendLogLine(QString::fromLatin1(cases[0].marker));
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    // An empty QTextCharFormat leaves this line without a format of its own, so what the reader
    // shows for it must come from the defaults alone.
    cursor.insertText(QString::fromLatin1(cases[1].marker) + u'\n', QTextCharFormat());
    cursor.insertText(QString::fromLatin1(cases[2].marker) + u'\n', formatOf(cases[2]));
    cursor.insertText(QString::fromLatin1(cases[3].marker) + u'\n', formatOf(cases[3]));
    // These three runs share one paragraph with no line break, so the writer has to switch the
    // struck Verdana format on in mid-line and back to the defaults before " afterrun".
    cursor.insertText(QStringLiteral("before "), formatOf(cases[0]));
    cursor.insertText(QString::fromLatin1(cases[4].marker), formatOf(cases[4]));
    cursor.insertText(u' ' + QString::fromLatin1(cases[5].marker), formatOf(cases[5]));
}

// A missing file returns a text naming its path rather than failing, so the comparison shows which
// file the reader did not produce. The byte-order mark is dropped and CR LF turned into LF so the
// text compares with the \n-separated cases.
QString readUtf8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<no file %1>").arg(path);
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

// Every document is read back by an independent RTF reader, LibreOffice: its plain-text export shows the
// text and lines it recovered, its HTML export the formatting.
class TestRtfWriter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void writesAsciiWithSignedUnicodeEscapes_data();
    void writesAsciiWithSignedUnicodeEscapes();
    void readerRecoversTextAndLines_data();
    void readerRecoversTextAndLines();
    void readerRecoversFormatting_data();
    void readerRecoversFormatting();
    void fallbackIsAHexEscape();
    void otherReadersKeepTheBlanks_data();
    void otherReadersKeepTheBlanks();

private:
    void convertAll(const QString& filter, const QStringList& inputs);
    static void addTextRows();

    // Holds the written RTF files, the reader's "out" folder and its private profile; all of it
    // goes when the test object is destroyed.
    QTemporaryDir work_;
    // Empty when soffice is not found; initTestCase then writes nothing and the reader tests skip.
    QString office_;
    QString outDir_;
    // The reader's HTML of formats.rtf, parsed once and shared by every row of
    // readerRecoversFormatting.
    QTextDocument htmlBack_;
};

// Files are written only when soffice exists; the tests that check bytes directly build their own
// documents and need none of this.
void TestRtfWriter::initTestCase()
{
    QVERIFY(work_.isValid());
    office_ = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office_.isEmpty())
        return;

    QStringList inputs;
    for (qsizetype i = 0; i < textCases().size(); ++i) {
        QTextDocument document;
        document.setDefaultFont(paneDefaults().font);
        QTextCursor(&document).insertText(textCases()[i].typed);
        inputs << work_.filePath(fileStem(i) + QStringLiteral(".rtf"));
        writeFile(inputs.last(), writeRtf(document, paneDefaults()));
    }
    QTextDocument formatted;
    formatted.setDefaultFont(paneDefaults().font);
    fillWithFormats(formatted);
    // formats.rtf comes last so that inputs.last() names it for the HTML batch; the text batch
    // converts it as well.
    inputs << work_.filePath(QStringLiteral("formats.rtf"));
    writeFile(inputs.last(), writeRtf(formatted, paneDefaults()));

    outDir_ = work_.filePath(QStringLiteral("out"));
    convertAll(QStringLiteral("txt:Text (encoded):UTF8"), inputs);
    convertAll(QStringLiteral("html"), {inputs.last()});
    // Qt's HTML reader knows strike-out as <s> only.
    htmlBack_.setHtml(readUtf8(QDir(outDir_).filePath(QStringLiteral("formats.html")))
                          .replace(QStringLiteral("<strike>"), QStringLiteral("<s>"))
                          .replace(QStringLiteral("</strike>"), QStringLiteral("</s>")));
}

// One reader start for a whole batch: each start costs about a second. A profile of its own keeps it
// apart from any other instance running at the same time.
void TestRtfWriter::convertAll(const QString& filter, const QStringList& inputs)
{
    // Merged channels put the reader's error output into readAll, which the failure message shows.
    QProcess office;
    office.setProcessChannelMode(QProcess::MergedChannels);
    // UserInstallation takes a file URL, hence the conversion of the profile folder's path.
    office.start(office_, QStringList{QStringLiteral("-env:UserInstallation=")
                                          + QUrl::fromLocalFile(work_.filePath(QStringLiteral("profile"))).toString(),
                                      QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter,
                                      QStringLiteral("--outdir"), outDir_}
                              + inputs);
    // Up to 100 s for a batch, since one start converts every file.
    QVERIFY2(office.waitForFinished(100000), qPrintable(office.errorString()));
    QVERIFY2(office.exitStatus() == QProcess::NormalExit && office.exitCode() == 0, office.readAll().constData());
}

// Shared by both text tests: one row per text case, named after it, carrying its index.
void TestRtfWriter::addTextRows()
{
    QTest::addColumn<qsizetype>("index");
    for (qsizetype i = 0; i < textCases().size(); ++i)
        QTest::newRow(textCases()[i].name) << i;
}

void TestRtfWriter::writesAsciiWithSignedUnicodeEscapes_data()
{
    addTextRows();
}

void TestRtfWriter::writesAsciiWithSignedUnicodeEscapes()
{
    QFETCH(qsizetype, index);
    QTextDocument document;
    QTextCursor(&document).insertText(textCases()[index].typed);
    const QByteArray rtf = writeRtf(document, paneDefaults());
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"));
    // char may be signed, so a byte of 0x80 or above is negative and fails the first test; the
    // message prints it unsigned in hex.
    for (const char byte : rtf)
        QVERIFY2((byte >= 0x20 && byte < 0x7F) || byte == '\n', qPrintable(QString::number(uchar(byte), 16)));
    // Readers take the number of \uN as a signed 16-bit value; a larger one is not a character to them.
    static const QRegularExpression unicodeEscape(QStringLiteral(R"(\\u(-?\d+)\\'[0-9a-f]{2})"));
    // The Latin-1 conversion keeps one character per byte, so every match is exactly the bytes
    // written.
    for (const QRegularExpressionMatch& escape : unicodeEscape.globalMatch(QString::fromLatin1(rtf))) {
        const int number = escape.captured(1).toInt();
        QVERIFY2(number >= -32768 && number <= 32767, qPrintable(escape.captured()));
    }
}

void TestRtfWriter::readerRecoversTextAndLines_data()
{
    addTextRows();
}

// For "empty log" the expected text becomes a single "\n", which splits into two empty strings as
// the reader's output must.
void TestRtfWriter::readerRecoversTextAndLines()
{
    if (office_.isEmpty())
        QSKIP("soffice (Debian package libreoffice-writer-nogui) is not installed: no RTF reader to check with");
    QFETCH(qsizetype, index);
    const TextCase& written = textCases()[index];
    QString expected = written.shown.isEmpty() ? written.typed : written.shown;
    // The reader ends every paragraph, the last one too, with a line break.
    if (!expected.endsWith(u'\n'))
        expected += u'\n';
    const QString read = readUtf8(QDir(outDir_).filePath(fileStem(index) + QStringLiteral(".txt")));
    // Comparing lists of lines makes a failure name the first line that differs.
    QCOMPARE(read.split(u'\n'), expected.split(u'\n'));
}

void TestRtfWriter::readerRecoversFormatting_data()
{
    QTest::addColumn<qsizetype>("index");
    for (qsizetype i = 0; i < formatCases().size(); ++i)
        QTest::newRow(formatCases()[i].marker) << i;
}

// find selects the marker, and charFormat then gives the format of the marker's last character as
// the reader left it.
void TestRtfWriter::readerRecoversFormatting()
{
    if (office_.isEmpty())
        QSKIP("soffice (Debian package libreoffice-writer-nogui) is not installed: no RTF reader to check with");
    QFETCH(qsizetype, index);
    const FormatCase& wanted = formatCases()[index];
    const QTextCursor found = htmlBack_.find(QString::fromLatin1(wanted.marker));
    QVERIFY2(!found.isNull(), qPrintable(htmlBack_.toHtml()));
    const QTextCharFormat format = found.charFormat();
    // value(0) gives an empty string when the reader named no family, which then fails against the
    // wanted one.
    QCOMPARE(format.fontFamilies().toStringList().value(0), wanted.family);
    QCOMPARE(format.fontPointSize(), double(wanted.points));
    QCOMPARE(format.foreground().color(), wanted.colour);
    QCOMPARE(format.fontWeight() >= QFont::Bold, wanted.bold);
    QCOMPARE(format.fontItalic(), wanted.italic);
    QCOMPARE(format.fontUnderline(), wanted.underline);
    QCOMPARE(format.fontStrikeOut(), wanted.strikeOut);
    // Checked for every marker, pasted lines included, so the pane background holds on paragraphs
    // whatever their character format.
    QCOMPARE(found.blockFormat().background().color(), Navy);
}

// A reader that does not know \\uN gets the code page's character or a question mark, as a hex escape.
void TestRtfWriter::fallbackIsAHexEscape()
{
    // U+00E9 is 233 and has the code page byte e9; Ω is 937 and has no code page 1252 byte, so its
    // fallback is \'3f; U+00FF is 255 and keeps \'ff.
    QTextDocument document;
    QTextCursor(&document).insertText(QStringLiteral("caf\u00E9 \u03A9 \u00FF"));
    QVERIFY(writeRtf(document, paneDefaults()).contains("caf\\u233\\'e9 \\u937\\'3f \\u255\\'ff"));
}

// Each text has a blank right after a non-ASCII letter, as in "café au", so the rows show whether
// the reader keeps a blank that follows an escape.
void TestRtfWriter::otherReadersKeepTheBlanks_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("typed");
    const QString accented = QStringLiteral("caf\u00E9 au lait, \u00C4rger \u00DF x");
    const QString greek = QStringLiteral("\u03A9 ohm, \u0395\u03BB \u03BB\u03AC");
    const QStringList pandoc{QStringLiteral("pandoc"), QStringLiteral("--from=rtf"), QStringLiteral("--to=plain"),
                             QStringLiteral("--wrap=none")};
    // unrtf's plain text knows no Unicode; its HTML does.
    const QStringList unrtf{QStringLiteral("unrtf"), QStringLiteral("--html")};
    QTest::newRow("pandoc, accented letters") << pandoc << false << accented;
    QTest::newRow("pandoc, Greek") << pandoc << false << greek;
    QTest::newRow("unrtf, accented letters") << unrtf << true << accented;
    QTest::newRow("unrtf, Greek") << unrtf << true << greek;
}

// The RTF goes to the reader's standard input; closing the write channel tells it the input has
// ended. simplified() collapses runs of blanks and line breaks, so only whether the blanks exist
// is compared, not how the reader wraps or pads lines.
void TestRtfWriter::otherReadersKeepTheBlanks()
{
    QFETCH(QStringList, command);
    QFETCH(bool, html);
    QFETCH(QString, typed);
    const QString program = QStandardPaths::findExecutable(command.first());
    if (program.isEmpty())
        QSKIP(qPrintable(command.first() + QStringLiteral(" is not installed: no RTF reader to check with")));
    QTextDocument document;
    QTextCursor(&document).insertText(typed);
    QProcess reader;
    reader.start(program, command.mid(1));
    reader.write(writeRtf(document, paneDefaults()));
    reader.closeWriteChannel();
    QVERIFY2(reader.waitForFinished(60000), qPrintable(reader.errorString()));
    QString read = QString::fromUtf8(reader.readAllStandardOutput());
    if (html) {
        QTextDocument page;
        page.setHtml(read);
        read = page.toPlainText();
    }
    QCOMPARE(read.simplified(), typed);
}

// QTEST_MAIN rather than the GUI-less variant, since QFont and QTextDocument layout need a GUI
// application.
QTEST_MAIN(TestRtfWriter)
#include "test_rtf_writer.moc"
