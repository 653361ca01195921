// The register's stations, non-fiscal documents, titles, cliché and trailer, attributes, the
// print buffer, the test run and journal operations.
//
// The receipt station is the paper roll every module prints on; the journal and the slip keep
// their own lines here. The print buffer is the paper printed since it was last cleared: it
// holds the newest PrintBufferCapacity lines and counts every line printed.

#include "kestrel/emulator/EmuTextPrint.h"

#include "kestrel/ResultCodes.h"

#include <QRegularExpression>

namespace kestrel::emu::textprint {

namespace {

// The handlers keep their state in device values under these keys and in SQL tables, so nothing is
// held in memory between calls. Lines reach the paper either directly or through printOnStations,
// which also stores journal and slip lines. A test run is only a stored end time: while it lies
// ahead, testRunning makes the document and line printing handlers answer Busy. The print buffer
// is no separate store either, but a window on the paper rows after the mark that clearBuffer
// saves.
const QString KeyNonfiscal = QStringLiteral("textprint.nonfiscal");
// Count of titles printed so far; printDocumentTitle adds one and reports it.
const QString KeyThrough = QStringLiteral("textprint.through");
// End of the test run in seconds since the epoch; absent when none was started or it was
// interrupted.
const QString KeyTestUntil = QStringLiteral("textprint.testUntil");
const QString KeyBufferMark = QStringLiteral("textprint.bufferMark");

// The module's tables, one step per version; a register opened by an older build runs the
// steps it has not seen.
const char *const SchemaSteps[] = {
    "CREATE TABLE IF NOT EXISTS station_lines (id INTEGER PRIMARY KEY, station INTEGER NOT NULL,"
    " font INTEGER NOT NULL, text TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS station_lines_by_station ON station_lines (station, id);",
};


// Every attribute number the register knows and the caption it prints it with.
const QHash<int, QString> &attributes()
{
    // Built once and returned by reference. printAttribute compares iterators from two separate
    // calls, which is valid only because both refer to this same hash.
    static const QHash<int, QString> a = {
        {1, QStringLiteral("НАИМЕНОВАНИЕ")}, {2, QStringLiteral("АДРЕС")},       {3, QStringLiteral("ИНН")},
        {4, QStringLiteral("КАССИР")},       {5, QStringLiteral("ТЕЛЕФОН")},     {6, QStringLiteral("EMAIL")},
        {7, QStringLiteral("САЙТ")},         {8, QStringLiteral("МЕСТО")},       {9, QStringLiteral("ПОКУПАТЕЛЬ")},
        {10, QStringLiteral("КОММЕНТАРИЙ")}, {11, QStringLiteral("ДОП. РЕКВИЗИТ")}, {12, QStringLiteral("ОСНОВАНИЕ")},
    };
    return a;
}

QStringList splitLines(const QString &text)
{
    // CR LF stands first so that it counts as one break; otherwise it would yield an extra empty
    // line. An empty text still gives one empty line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

// First paper id after the last clear (a cleared roll restarts its numbering).
qint64 bufferMark(Device &dev, qint64 last)
{
    const qint64 mark = dev.value(KeyBufferMark, 0).toLongLong();
    // The mark is the id of the last line before the clear, so the buffer starts one after it.
    // With mark 120 and last 200, 80 lines count; if the roll restarted and last is 5, the mark is
    // stale and all 5 count.
    return mark > last ? 0 : mark;
}

QString rawOf(int kind, int font, const QString &text)
{
    const QChar esc(0x1B);
    switch (kind) {
    case PaperLine::Cut:
        return QString(esc) + QLatin1Char('i');
    case PaperLine::Feed:
        // A feed row keeps its line count in the text column: "4" gives four line feeds, a text
        // that is no number gives none.
        return QString(qBound(0, text.toInt(), 255), QLatin1Char('\n'));
    default:
        // The font is held to one digit because bufferLineAs recognises exactly one after ESC F.
        return QString(esc) + QLatin1Char('F') + QString::number(qBound(0, font, 9)) + text;
    }
}

int openNonfiscal(Call &c)
{
    if (testRunning(c.dev))
        return rc::Busy;
    // One document at a time: an open fiscal document blocks a non-fiscal one as much as another
    // non-fiscal one does.
    if (c.dev.value(KeyNonfiscal, false).toBool() || c.dev.openDocument())
        return rc::Unsupported;
    c.dev.setValue(KeyNonfiscal, true);
    c.dev.print(QStringLiteral("НЕФИСКАЛЬНЫЙ ДОКУМЕНТ"), 1);
    return rc::Ok;
}

int closeNonfiscal(Call &c)
{
    if (testRunning(c.dev))
        return rc::Busy;
    if (!c.dev.value(KeyNonfiscal, false).toBool())
        return rc::Unsupported;
    c.dev.removeValue(KeyNonfiscal);
    c.dev.feed(4);
    c.dev.cut();
    return rc::Ok;
}

int printDocumentTitle(Call &c)
{
    const QString name = c.getText(Prop::DocumentName);
    const int number = c.getInt(Prop::DocumentNumber);
    if (number < 0)
        return rc::BadParams;
    c.putBytes(name.toUtf8());
    c.put16(quint16(number));
    const int stations = stationsOf(c);
    for (const QString &line : {name, QStringLiteral("№ %1").arg(number)})
        if (const int r = printOnStations(c, stations, line, 2); r != rc::Ok)
            return r;
    // Reached only after both title lines are printed, so a title refused as Busy uses up no
    // number. The first title gets 1.
    const int through = c.dev.value(KeyThrough, 0).toInt() + 1;
    c.dev.setValue(KeyThrough, through);
    c.set<int>(Prop::OpenDocumentNumber, through);
    c.reply16(quint16(through));
    return rc::Ok;
}

// Rows of table 4 "Текст в чеке": 1-4 the cliché, 5-14 the trailer; empty rows print nothing.
int printTableText(Call &c, int firstRow, int lastRow)
{
    if (testRunning(c.dev))
        return rc::Busy;
    for (int row = firstRow; row <= lastRow; ++row) {
        // Printed straight to the paper roll; the caller's station flags play no part.
        const QString line = c.dev.tableValue(4, row, 1).toString();
        if (!line.isEmpty())
            c.dev.print(line, 1);
    }
    return rc::Ok;
}

int printCliche(Call &c) { return printTableText(c, 1, 4); }
int printTrailer(Call &c) { return printTableText(c, 5, 14); }

int finishDocument(Call &c)
{
    const int mode = c.getInt(Prop::FinishDocumentMode);
    if (mode != 0 && mode != 1)
        return rc::BadParams;
    c.put8(quint8(mode));
    // Mode 1 prints the trailer before the feed and cut, and a Busy from it ends the command. The
    // check below is what covers mode 0.
    if (mode == 1)
        if (const int r = printTrailer(c); r != rc::Ok)
            return r;
    if (testRunning(c.dev))
        return rc::Busy;
    c.dev.feed(4);
    c.dev.cut();
    return rc::Ok;
}

int printAttribute(Call &c)
{
    const int number = c.getInt(Prop::AttributeNumber);
    c.put8(quint8(number));
    const auto caption = attributes().constFind(number);
    if (caption == attributes().cend())
        return rc::BadParams;
    const QString value = c.getText(Prop::AttributeValue);
    c.putBytes(value.toUtf8());
    const QStringList lines = splitLines(value);
    for (int i = 0; i < lines.size(); ++i) {
        // Only the first line carries the caption: attribute 4 with "A" and "B" on two lines
        // prints "КАССИР: A", then "B".
        const QString line = i == 0 ? caption.value() + QStringLiteral(": ") + lines.at(i) : lines.at(i);
        if (const int r = printOnStations(c, Receipt, line, 1); r != rc::Ok)
            return r;
    }
    return rc::Ok;
}

int readBufferLineNumber(Call &c)
{
    const qint64 last = lastPaperId(c.dev);
    // Counts everything since the last clear, including lines the buffer no longer holds; held is
    // the part that can still be read.
    const qint64 printed = last - bufferMark(c.dev, last);
    const int held = int(qMin<qint64>(printed, PrintBufferCapacity));
    c.set<int>(Prop::PrintBufferLineNumber, held);
    // Here LineNumber is an output with the total printed; in readBufferLine the same property is
    // the input index.
    c.set<int>(Prop::LineNumber, int(qMin<qint64>(printed, std::numeric_limits<int>::max())));
    c.reply16(quint16(held));
    c.reply32(quint32(printed));
    return rc::Ok;
}

int readBufferLine(Call &c)
{
    const int index = c.getInt(Prop::LineNumber);
    const int format = c.getInt(Prop::PrintBufferFormat);
    c.put16(quint16(index));
    c.put8(quint8(format));
    if (format < 0 || format > 2)
        return rc::BadParams;
    const qint64 last = lastPaperId(c.dev);
    const qint64 mark = bufferMark(c.dev, last);
    const qint64 held = qMin<qint64>(last - mark, PrintBufferCapacity);
    // The index starts at 0 with the oldest held line and must stay below held, so an empty buffer
    // refuses every index.
    if (index < 0 || index >= held)
        return rc::BadParams;
    Stmt q = c.dev.sql("SELECT kind, font, text FROM paper WHERE id = ?1");
    // With last 120 and held 50, index 0 reads id 71 and index 49 reads id 120. This relies on
    // paper ids running without gaps; a missing row is answered with BadParams.
    q.bind(1, last - held + 1 + index);
    if (!q.next())
        return rc::BadParams;
    const QString line = bufferLineAs(rawOf(int(q.integer(0)), int(q.integer(1)), q.text(2)), format);
    c.set<QString>(Prop::StringForPrinting, line);
    c.replyBytes(line.toUtf8());
    return rc::Ok;
}

int clearBuffer(Call &c)
{
    // Deletes nothing: the paper keeps its lines, and only the start of the buffer moves past
    // them.
    c.dev.setValue(KeyBufferMark, lastPaperId(c.dev));
    return rc::Ok;
}

int testRun(Call &c)
{
    const int minutes = c.getInt(Prop::RunningPeriod);
    c.put8(quint8(minutes));
    if (minutes < 0 || minutes > 99)
        return rc::BadParams;
    // A run cannot start over another run or inside an open document of either kind.
    if (testRunning(c.dev) || c.dev.value(KeyNonfiscal, false).toBool() || c.dev.openDocument())
        return rc::Unsupported;
    c.dev.print(QStringLiteral("ТЕХНОЛОГИЧЕСКИЙ ПРОГОН"), 1);
    c.dev.print(QStringLiteral("ПЕРИОД, МИН: %1").arg(minutes), 1);
    // A period of 0 ends at the current second, which testRunning already treats as over, so such
    // a run blocks nothing.
    c.dev.setValue(KeyTestUntil, c.dev.now().addSecs(qint64(minutes) * 60).toSecsSinceEpoch());
    return rc::Ok;
}

int interruptTest(Call &c)
{
    // A run that has elapsed by itself can no longer be interrupted. Its end time stays stored,
    // which does no harm because it is in the past.
    if (!testRunning(c.dev))
        return rc::Unsupported;
    c.dev.removeValue(KeyTestUntil);
    c.dev.print(QStringLiteral("ПРОГОН ПРЕРВАН"), 1);
    c.dev.cut();
    return rc::Ok;
}

int continuePrint(Call &c)
{
    // Nothing is ever held back by this register once a line is accepted: the command only
    // answers whether the printer is free again.
    return testRunning(c.dev) ? rc::Busy : rc::Ok;
}

// Does not block: a caller that gets Busy has to ask again.
int waitForPrinting(Call &c) { return testRunning(c.dev) ? rc::Busy : rc::Ok; }

int journalOperation(Call &c)
{
    const int type = c.getInt(Prop::OperationType);
    c.put8(quint8(type));
    if (type != 0 && type != 1)
        return rc::BadParams;
    if (testRunning(c.dev))
        return rc::Busy;
    // Type 1 erases the journal; type 0 prints it on the paper roll and leaves its lines stored,
    // so it can be printed again.
    if (type == 1) {
        c.dev.sql("DELETE FROM station_lines WHERE station = ?1").bind(1, int(Journal)).exec();
        return rc::Ok;
    }
    c.dev.print(QStringLiteral("КОНТРОЛЬНАЯ ЛЕНТА"), 1);
    for (const QString &line : stationLines(c.dev, Journal))
        c.dev.print(line, 1);
    c.dev.cut();
    return rc::Ok;
}

} // namespace

qint64 lastPaperId(Device &dev)
{
    // An empty roll has no maximum, and COALESCE turns that into 0, which keeps the buffer
    // arithmetic valid.
    Stmt q = dev.sql("SELECT COALESCE(MAX(id), 0) FROM paper");
    q.next();
    return q.integer(0);
}

int stationsOf(const Call &c)
{
    int s = 0;
    if (c.get<bool>(Prop::UseReceiptRibbon))
        s |= Receipt;
    if (c.get<bool>(Prop::UseJournalRibbon))
        s |= Journal;
    if (c.get<bool>(Prop::UseSlipDocument))
        s |= Slip;
    // The flags combine into a mask, and the receipt is the default only when none is set: journal
    // and slip together leave the paper roll out.
    return s ? s : int(Receipt);
}

bool testRunning(Device &dev)
{
    const QVariant until = dev.value(KeyTestUntil);
    // The comparison uses the register's own clock, so a run expires without any command to end
    // it.
    return until.isValid() && dev.now().toSecsSinceEpoch() < until.toLongLong();
}

int printOnStations(Call &c, int stations, const QString &line, int font, PaperLine::Kind kind)
{
    if (testRunning(c.dev))
        return rc::Busy;
    // Only the receipt tells raster from text; the journal and slip store the line as given.
    if (stations & Receipt) {
        if (kind == PaperLine::Raster)
            c.dev.printRaster(line);
        else
            c.dev.print(line, font);
    }
    // After each insert the delete looks up the newest line beyond StationCapacity and removes it
    // and all older ones. While the station holds no more than that, the lookup finds nothing and
    // no row goes.
    for (Station s : {Journal, Slip}) {
        if (!(stations & s))
            continue;
        c.dev.sql("INSERT INTO station_lines (station, font, text) VALUES (?1, ?2, ?3)")
            .bind(1, int(s))
            .bind(2, font)
            .bind(3, line)
            .exec();
        // Keep the newest lines only: one bounded delete through the (station, id) index.
        c.dev.sql("DELETE FROM station_lines WHERE station = ?1 AND id <= (SELECT id FROM station_lines"
                  " WHERE station = ?1 ORDER BY id DESC LIMIT 1 OFFSET ?2)")
            .bind(1, int(s))
            .bind(2, StationCapacity)
            .exec();
    }
    return rc::Ok;
}

QStringList stationLines(Device &dev, Station station)
{
    QStringList lines;
    // Ids grow with each insert, so this order is oldest first.
    Stmt q = dev.sql("SELECT text FROM station_lines WHERE station = ?1 ORDER BY id");
    q.bind(1, int(station));
    while (q.next())
        lines << q.text(0);
    return lines;
}

QString bufferLineAs(const QString &raw, int format)
{
    if (format == 0)
        return raw;
    // The register's own codes in the buffer: a font change (ESC F n) and a cut (ESC i).
    static const QRegularExpression printerCode(QStringLiteral("\x1B(?:F[0-9]|i)"));
    if (format == 1) {
        QString text = raw;
        // Whole codes go before the single control characters. The other way round, ESC would
        // vanish first and leave its "F1" or "i" behind as text.
        text.remove(printerCode);
        text.removeIf([](QChar ch) { return ch.unicode() < 0x20; });
        return text;
    }
    QString visible;
    // Control characters become bracketed hex: ESC F1 followed by "ABC" reads "[1B]F1ABC", and a
    // line feed reads "[0A]".
    for (QChar ch : raw)
        visible += ch.unicode() < 0x20 ? QStringLiteral("[%1]").arg(ch.unicode(), 2, 16, QLatin1Char('0')).toUpper()
                                       : QString(ch);
    return visible;
}

} // namespace kestrel::emu::textprint

namespace kestrel::emu {

void registerTextPrintOps(Engine &e)
{
    using namespace textprint;
    // Steps are listed here one by one, so a new entry in SchemaSteps also needs its own entry in
    // this list.
    e.schema(QStringLiteral("textprint"), {[](Device &d) { execSql(d.db(), SchemaSteps[0]); }});
    // A reset closes any non-fiscal document, ends a test run, restarts title numbering and drops
    // the buffer mark, along with the stored journal and slip lines. A new key needs adding here
    // to be forgotten too.
    e.onReset([](Device &dev) {
        dev.sql("DELETE FROM station_lines").exec();
        for (const QString &key : {KeyNonfiscal, KeyThrough, KeyTestUntil, KeyBufferMark})
            dev.removeValue(key);
    });
    e.add(Op::OpenNonfiscalDocument, openNonfiscal);
    e.add(Op::CloseNonFiscalDocument, closeNonfiscal);
    e.add(Op::PrintDocumentTitle, printDocumentTitle);
    e.add(Op::PrintCliche, printCliche);
    e.add(Op::PrintTrailer, printTrailer);
    e.add(Op::FinishDocument, finishDocument);
    e.add(Op::PrintAttribute, printAttribute);
    e.add(Op::ReadPrintBufferLineNumber, readBufferLineNumber);
    e.add(Op::ReadPrintBufferLine, readBufferLine);
    e.add(Op::ClearPrintBuffer, clearBuffer);
    e.add(Op::Test, testRun);
    e.add(Op::InterruptTest, interruptTest);
    e.add(Op::ContinuePrint, continuePrint);
    e.add(Op::WaitForPrinting, waitForPrinting);
    e.add(Op::JournalOperation, journalOperation);
}

} // namespace kestrel::emu
