/*
 * Collects one plain-text report from a fixed sequence of driver calls and hands its new lines to
 * the caller's target while it runs. Messages are processed between device steps, and since they
 * may change the driver's properties, inputs are set right before a call and outputs are read
 * before messages run again. A set stop flag leaves the sections by exception, and Run turns a
 * stop or an EAbort into the last line. The free functions at the end encode finished lines and
 * write them to disk.
 */
#include "pages/service/core/FullStatusReport.h"

#include "kestrel/ResultCodes.h"
#include "pages/fiscal/core/FNReports.h"
#include "pages/service/core/DeviceStatusReport.h"
#include "pages/service/core/RegisterLists.h"
#include "shell/core/LangUtils.h"
#include "shell/core/ReportLines.h"
#include "shell/core/SilentAbort.h"
#include "shell/core/UserError.h"
#include "shell/core/untDriver.h"
#include "shell/core/untUtil.h"

#include <QLocale>
#include <QSaveFile>
#include <QStringEncoder>

namespace fullstatus {

namespace {

// Ends the report with its line.
struct TStop
{
    // Finished text, appended as it stands: the throwers fill it from registerlist's StoppedLine
    // or ErrorLine.
    QString Line;
};

// State of one run: the lines gathered in L and how many of them the target already has. Neither
// is ever reset, so an object serves a single Run.
class TFullStatus
{
public:
    // ValueWidth here is the 24 of fullstatus, not the 26 of devstatus. The devstatus helpers
    // called below write into this same L.
    explicit TFullStatus(const TReportTarget &Target) : FTarget(Target), L(ValueWidth, BoolWidth, SeparatorWidth) {}

    // The sections share one try block, so whatever ends one of them also skips those after it: a
    // failing table read leaves out both register lists. The lines gathered before that stay.
    void Run()
    {
        try {
            L.AddRaw(QString());
            L.AddSeparator();
            L.AddRaw(GetRes(" Полное состояние"));
            L.AddSeparator();
            AddFullStatus();
            AddShortStatus();
            AddDeviceMetrics();
            AddTables();
            AddCashTotalizers();
            AddOperationRegisters();
            L.AddSeparator();
        } catch (const TStop &Stop) {
            // Added after the lines gathered so far and delivered by the Flush at the end, as on a
            // normal finish.
            L.AddRaw(Stop.Line);
        } catch (const EAbort &Abort) {
            L.AddRaw(QString::fromLatin1(Abort.what()));
        } catch (...) {
            // The Flush at the end is not reached when the exception passes on, so the gathered
            // lines are delivered here first.
            Flush();
            throw;
        }
        Flush();
    }

private:
    // The driver is looked up after every message loop: the messages may replace it.
    static TDriver &D() { return Driver(); }

    // Hands over only the lines added since the last call. With 40 lines of which 37 were
    // delivered, mid(37) passes three and the counter becomes 40; when nothing is new, Append is
    // not called.
    void Flush()
    {
        const QStringList &all = L.Lines();
        if (FFlushed < all.size())
            FTarget.Append(all.mid(FFlushed));
        // Moved only after Append returned: if that throws, the lines still count as undelivered.
        FFlushed = int(all.size());
    }

    // Flushes first, so that the window can already show the new lines during this round of
    // messages.
    void ProcessMessages()
    {
        Flush();
        FTarget.ProcessMessages();
    }

    // The messages and the stop test come before a step's calls, never between a call and the
    // reading of its outputs: another page's call, or a worker's, may run in them.
    void Pass()
    {
        // Messages go before the test because the stop button's click is handled in them. A null
        // StopFlag means that the run cannot be stopped this way.
        ProcessMessages();
        if (FTarget.StopFlag && *FTarget.StopFlag)
            throw TStop{registerlist::StoppedLine()};
    }

    // Reads the mode left by the last status call, so the caller makes that call first and lets no
    // messages run in between.
    void AddModeLines(const QString &Title)
    {
        L.AddHeading(Title);
        L.AddRaw(QLatin1Char(' ') + GetRes("Режим: "));
        const int mode = D().ECRMode;
        L.AddRaw(QStringLiteral(" %1, %2").arg(mode).arg(D().ECRModeDescription.value()));
        L.AddSeparator();
    }

    // Also relies on the outputs of the caller's status call; the long and the short status both
    // use it.
    void AddSubmode()
    {
        const int advanced = D().ECRAdvancedMode;
        L.AddLine(GetRes("Подрежим"), QStringLiteral("%1, %2").arg(advanced).arg(D().ECRAdvancedModeDescription.value()));
        L.AddLine(GetRes("Статус режима"), D().ECRModeStatus);
    }

    // Makes all its device calls first and then only reads properties. Two values choose the
    // lines: CapFN leaves out those of the fiscal memory, and the model parameter read below adds
    // the extended ones.
    void AddFullStatus()
    {
        Pass();
        D().Check(D().GetDeviceMetrics());
        D().Check(D().GetECRStatus());
        // The number is an input of ReadModelParamValue and has to be set before it.
        D().ModelParamNumber = 28;
        D().Check(D().ReadModelParamValue());
        // Kept in a local because it is needed twice further down: for the extended flags word and
        // for the yes/no lines near the end.
        const bool platform = D().ModelParamValue.value().toBool();
        // The reference can be held to the end of the method, since no messages are processed
        // after this point and so the driver is not replaced.
        TDriver &drv = D();
        const bool fn = drv.CapFN();
        AddModeLines(GetRes("Запрос состояния:"));
        L.AddLine(GetRes("Версия ПО"), drv.ECRSoftVersion.value());
        L.AddLine(GetRes("Сборка ПО"), drv.ECRBuild);
        L.AddLine(GetRes("Дата ПО"), fnreport::DateText(drv.ECRSoftDate));
        if (!fn) {
            L.AddSeparator();
            L.AddLine(GetRes("Версия ПО ФП"), drv.FMSoftVersion.value());
            L.AddLine(GetRes("Сборка ПО ФП"), drv.FMBuild);
            L.AddLine(GetRes("Дата ПО ФП"), fnreport::DateText(drv.FMSoftDate));
        }
        L.AddSeparator();
        AddSubmode();
        L.AddLine(GetRes("Номер ККМ в зале"), drv.LogicalNumber);
        L.AddLine(GetRes("Номер документа"), drv.OpenDocumentNumber);
        L.AddLine(GetRes("Интерфейс подключения"), drv.PortNumber);
        if (!fn) {
            L.AddLine(GetRes("Количество фискализаций"), drv.RegistrationNumber);
            L.AddLine(GetRes("Осталось фискализаций"), drv.FreeRegistration);
        }
        L.AddLine(GetRes("Последняя закрытая смена"), drv.SessionNumber);
        if (!fn)
            L.AddLine(GetRes("Свободных записей в ФП"), drv.FreeRecordInFM);
        L.AddLine(GetRes("Дата"), fnreport::DateText(drv.Date));
        L.AddLine(GetRes("Время"), fnreport::TimeText(drv.Time));
        if (!fn)
            L.AddLine(GetRes("Заводской номер"), GetSerialNumber(drv.SerialNumber));
        L.AddLine(GetRes("ИНН"), GetINN(drv.INN));
        devstatus::AddDeviceFlags(L, drv, false);
        L.AddSeparator();
        if (!fn) {
            const int fm = drv.FMFlags;
            // The same value in hex and in decimal: flags of 10 read "0Ah, 10".
            L.AddLine(GetRes("Флаги ФП"), QStringLiteral("%1h, %2").arg(HexText(fm)).arg(fm));
            if (platform) {
                const int ex = drv.FMFlagsEx;
                L.AddLine(GetRes("Доп. Флаги ФП"), QStringLiteral("%1h, %2").arg(HexText(ex)).arg(ex));
            }
        }
        L.AddSeparator();
        if (!fn)
            devstatus::AddFMFlagLines(L, drv);
        if (platform) {
            L.AddBool(GetRes("Режим АСПД"), drv.IsASPDMode);
            if (!fn) {
                L.AddBool(GetRes("Повреждены 3 или более записей"), drv.IsCorruptedFMRecords);
                L.AddBool(GetRes("Повреждена запись фискализации"), drv.IsCorruptedFiscalizationInfo);
            }
        }
        L.AddSeparator();
    }

    // Repeats the metrics call instead of relying on the one in AddFullStatus, because Pass has
    // let other calls run since then.
    void AddShortStatus()
    {
        Pass();
        D().Check(D().GetDeviceMetrics());
        D().Check(D().GetShortECRStatus());
        TDriver &drv = D();
        AddModeLines(GetRes("Краткий запрос состояния:"));
        AddSubmode();
        L.AddLine(GetRes("Количество операций в чеке"), drv.QuantityOfOperations);
        // As numbers, with the decimals they have.
        L.AddLine(GetRes("Напряжение батареи, В"), QLocale().toString(drv.BatteryVoltage.value(), 'f', QLocale::FloatingPointShortest));
        // The shortest form drops needless zeros: 24.0 gives "24", and 24.5 gives "24,5" in a
        // locale with a decimal comma.
        L.AddLine(GetRes("Напряжение источника, В"), QLocale().toString(drv.PowerSourceVoltage.value(), 'f', QLocale::FloatingPointShortest));
        if (!drv.CapFN()) {
            L.AddLine(GetRes("Ошибка ФП"), drv.FMResultCode);
            L.AddLine(GetRes("Ошибка ЭКЛЗ"), drv.EKLZResultCode);
        }
        devstatus::AddDeviceFlags(L, drv, false);
        L.AddSeparator();
    }

    void AddDeviceMetrics()
    {
        Pass();
        D().Check(D().GetDeviceMetrics());
        // The false leaves the code page as a bare number, without its name.
        devstatus::AddDeviceMetrics(L, D(), false);
    }

    // The number of tables is not asked for: tables are tried from 1 upwards until the driver
    // answers NoTable, which is the normal end. Other codes go to Check, so a failing table is not
    // passed over.
    void AddTables()
    {
        L.AddRaw(QString());
        L.AddSeparator();
        L.AddRaw(GetRes(" ТАБЛИЦЫ:"));
        L.AddSeparator();
        for (int t = 1;; ++t) {
            const int code = AddTable(t);
            if (code == kestrel::rc::NoTable)
                return;
            D().Check(code);
        }
    }

    // Every input is set right before the call that reads it: the messages processed between
    // fields may run another page's call, which changes them.
    void SetPlace(int Table, int Row, int Field)
    {
        TDriver &drv = D();
        drv.TableNumber = Table;
        drv.RowNumber = Row;
        drv.FieldNumber = Field;
    }

    // Returns the first nonzero code of its calls, or 0 once the whole table is written. Lines
    // added before a failure stay in the report, and AddTables decides what the code means.
    int AddTable(int Table)
    {
        Pass();
        D().TableNumber = Table;
        if (const int code = D().GetTableStruct())
            return code;
        // Copied to locals because SetPlace later writes the current row and field into these same
        // properties.
        int rows = D().RowNumber;
        int fields = D().FieldNumber;
        L.AddRaw(QString());
        L.AddSeparator();
        L.AddRaw(GetRes(" ТАБЛИЦА %1. %2. Рядов:%3 Полей:%4").arg(D().TableNumber.value()).arg(D().TableName.value()).arg(rows).arg(fields));
        L.AddRaw(GetRes(" Ряд.Поле. Наименование:Значение"));
        L.AddSeparator();
        // The loops below run on the counts of this second read; the heading above shows those of
        // the first.
        D().TableNumber = Table;
        if (const int code = D().GetTableStruct())
            return code;
        rows = D().RowNumber;
        fields = D().FieldNumber;
        for (int r = 1; r <= rows; ++r) {
            for (int f = 1; f <= fields; ++f) {
                // Run for every field, so a stop takes effect within a long table and not only at
                // its end.
                Pass();
                SetPlace(Table, r, f);
                if (const int code = D().GetFieldStruct())
                    return code;
                // Held in a local, so that the line does not depend on what ReadTable leaves in
                // FieldName.
                const QString name = D().FieldName;
                SetPlace(Table, r, f);
                if (const int code = D().ReadTable())
                    return code;
                // Row 3, field 7 starts with " 03.07. ". The last arg fills name and value in one
                // pass, so a "%4" inside a field's name stays plain text.
                L.AddRaw(QStringLiteral(" %1.%2. %3:%4")
                             .arg(r, 2, 10, QLatin1Char('0'))
                             .arg(f, 2, 10, QLatin1Char('0'))
                             .arg(name, D().ValueOfFieldString.value()));
            }
            L.AddSeparator();
        }
        return 0;
    }

    // A failing register ends the report through TStop with the code and its description, where
    // the other sections use Check.
    void AddCashTotalizers()
    {
        using namespace registerlist;
        for (const QString &line : CaptionLines(GetRes(" ДЕНЕЖНЫЕ РЕГИСТРЫ:")))
            L.AddRaw(line);
        for (int n = CashFirst; n <= CashLast; ++n) {
            // Messages run at the end of each turn, so a stop pressed there is seen here before
            // the next register is read. After the last register, the next section's Pass sees it.
            if (FTarget.StopFlag && *FTarget.StopFlag)
                throw TStop{StoppedLine()};
            TDriver &drv = D();
            drv.RegisterNumber = n;
            if (const int code = drv.GetCashReg())
                throw TStop{ErrorLine(code, drv.ResultCodeDescription)};
            L.AddRaw(RegisterLine(n, ReportNameWidth, drv.NameCashReg, drv.AmountToStr(drv.ContentsOfCashRegister)));
            ProcessMessages();
        }
    }

    void AddOperationRegisters()
    {
        using namespace registerlist;
        L.AddRaw(QString());
        L.AddSeparator();
        L.AddRaw(GetRes(" ОПЕРАЦИОННЫЕ РЕГИСТРЫ:"));
        L.AddSeparator();
        for (int n = OperationFirst; n <= OperationLast; ++n) {
            Pass();
            D().RegisterNumber = n;
            D().Check(D().GetOperationReg());
            TDriver &drv = D();
            // Puts the plain count into money form so that AmountToStr can print it: one whole
            // unit is 10000, so 5 becomes 50000. Widening to 64 bits comes before the
            // multiplication, as a count of 300000 would already overflow 32 bits.
            const Currency units = Currency::fromUnits(qint64(drv.ContentsOfOperationRegister.value()) * 10000);
            L.AddRaw(RegisterLine(n, ReportNameWidth, drv.NameOperationReg, drv.AmountToStr(units)));
        }
    }

    TReportTarget FTarget;
    TReportLines L;
    // Number of lines of L already given to Append; it never exceeds the size of L.Lines().
    int FFlushed = 0;
};

} // namespace

void BuildFullStatus(const TReportTarget &Target) { TFullStatus(Target).Run(); }

// Every line gets its own CR LF, the last one too: "AB" and an empty line make 6 bytes.
QByteArray ReportFileData(const QStringList &Lines)
{
    QStringEncoder encoder("windows-1251");
    QByteArray data;
    for (const QString &line : Lines)
        data += encoder.encode(line) + QByteArrayLiteral("\r\n");
    return data;
}

void SaveReportFile(const QString &FileName, const QStringList &Lines)
{
    const QByteArray data = ReportFileData(Lines);
    QSaveFile file(FileName);
    // The order matters: commit is reached only when all bytes were written. Until then QSaveFile
    // keeps them in a temporary file, so a failure leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw UserError(GetRes("Не удалось записать файл %1: %2").arg(FileName, file.errorString()));
}

} // namespace fullstatus
