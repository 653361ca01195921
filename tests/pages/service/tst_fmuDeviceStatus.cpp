// The device status page against the emulated register: the status reports over the model
// profiles, the key-update block, model parameters, the error list, driver version, reset,
// tables dialog and serial number.

#include "support/PageFixture.h"

#include "common/widgets/MessageBoxes.h"
#include "kestrel/DriverDialogs.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuStatus.h"
#include "kestrel/ResultCodes.h"
#include "pages/service/fmuDeviceStatus.h"
#include "shell/core/untDriver.h"
#include "shell/forms/fmuTabbedPage.h"
#include "shell/main/fmuMain.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
namespace status = kestrel::emu::status;
namespace fiscal = kestrel::emu::fiscal;

namespace {

// The match is by prefix and exact, so start must carry the space that report lines begin with: "
// ЭКЛЗ есть" finds the line, "ЭКЛЗ есть" does not. Padding and value after the label do not
// matter.
bool hasLine(const QStringList &lines, const QString &start)
{
    for (const QString &l : lines)
        if (l.startsWith(start))
            return true;
    return false;
}

// Returns the first matching line whole, or an empty string when there is none. Comparing the
// result with QString() is therefore how the tests below check that a line is absent.
QString lineOf(const QStringList &lines, const QString &start)
{
    for (const QString &l : lines)
        if (l.startsWith(start))
            return l;
    return QString();
}

// The lines between the separator after the line that starts with label and the next separator.
QStringList blockAfter(const QStringList &lines, const QString &label)
{
    // One space and 40 dashes, 41 characters. Lines are compared with it exactly, so a separator
    // of another length would not end the block.
    const QString separator = QStringLiteral(" ") + QString(40, QLatin1Char('-'));
    int i = 0;
    while (i < lines.size() && !lines.at(i).startsWith(label))
        ++i;
    // A missing label leaves i at size(), and this step moves it past the end. The loop below then
    // does not run and the block is empty, so a size check on it fails instead of reading out of
    // range.
    i += 2; // the label's line and the separator under it
    QStringList block;
    // A block that no separator closes runs to the end of the report.
    for (; i < lines.size() && lines.at(i) != separator; ++i)
        block << lines.at(i);
    return block;
}

// Builds a report line as the page lays it out: a space, the label padded to width, ": " and the
// value. With width 14, "Версия" gets eight spaces before the colon. leftJustified does not cut,
// so the 32 characters of "Код ошибки при обновлении ключей" at width 26 are followed by the colon
// at once.
QString value(const QString &label, int width, const QString &v)
{
    return QStringLiteral(" ") + label.leftJustified(width) + QStringLiteral(": ") + v;
}

} // namespace

// Each report test prepares the emulated register first, then makes the page, clicks one button
// and reads the memo. Most reports share a heading of four lines with the title at index 2, so
// their data starts at index 4; the serial number is a single line without a heading. Lines are
// read with value(), which gives an empty string past the end, so a report that is too short fails
// a comparison instead of asserting.
class tst_fmuDeviceStatus : public PageTest
{
    Q_OBJECT

    void finishing() override
    {
        // The handler set by tablesOpensTheDriverDialog holds a reference to a local variable of
        // that test, so it must not stay installed after the test returns.
        kestrel::setTablesDialog(nullptr);
    }

private Q_SLOTS:
    // Checks the fixed look of the page. A fixed-pitch font and no wrapping keep the padded labels
    // and the colons after them in columns.
    void controls()
    {
        TfmDeviceStatus page;
        QCOMPARE(page.windowTitle(), QStringLiteral("Запросы"));
        QVERIFY(page.Memo->isReadOnly());
        QCOMPARE(page.Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
        QVERIFY(page.Memo->font().fixedPitch());
        // The order is the expected Tab order from the memo onwards, so the list must change
        // together with the order of the buttons on the page.
        const QStringList names = {"btnEcrStatus", "btnShortEcrStatus", "btnDeviceMetrics", "btnGetModelParams",
                                   "btnErrorList", "btnDriverVersion", "btnResetPrinter", "btnTables", "btnSerial"};
        QWidget *w = page.Memo;
        for (const QString &name : names) {
            // The memo is a scroll area with child widgets of its own in the focus chain, such as
            // its viewport. They are stepped over so that only the page's own controls are
            // compared with the names.
            do
                w = w->nextInFocusChain();
            while (page.Memo->isAncestorOf(w));
            QCOMPARE(w->objectName(), name);
        }
        QCOMPARE(page.btnTables->text(), QStringLiteral("Таблицы..."));
        QCOMPARE(page.btnTables->toolTip(), QStringLiteral("ShowTablesDlg"));
    }

    // The first tab of the first group, translated with the main window.
    void placedInThePageTree_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("button");
        QTest::newRow("RU") << QByteArray("[Locale]\nLang=RU\n") << "Запросы" << "Длинный запрос";
        QTest::newRow("EN") << QByteArray("[Locale]\nLang=EN\n") << "Queries" << "Full status";
    }
    // The page is reached through the main window, not made directly, because both its place in
    // the tree and its translated captions are under test.
    void placedInThePageTree()
    {
        QFETCH(QByteArray, language);
        QFETCH(QString, caption);
        QFETCH(QString, button);
        // The language file has to be written and the cached language dropped before TfmMain is
        // built, since the captions are read from the window as constructed.
        ShellFixture::writeLanguageFile(language);
        ResetLanguageCache();
        TfmMain fm;
        auto *group = qobject_cast<TfmTabbedPage *>(fm.GroupPage(0));
        QVERIFY(group);
        auto *page = dynamic_cast<TfmDeviceStatus *>(group->ActivePage());
        // The cast gives null when another tab is the active one, so this also checks that the
        // status page is the one shown first in its group.
        QVERIFY(page);
        QCOMPARE(page->windowTitle(), caption);
        QCOMPARE(page->btnEcrStatus->text(), button);
        // The other tests compare Russian text, so the language chosen by the EN row must not
        // carry over to them.
        UseLanguage(QStringLiteral("RU"));
    }

    // The long status over the profiles: which blocks appear and how long the flag block is.
    void longStatus_data()
    {
        // The two kelvory rows differ only in parameter 71. Switching it off turns the 14 flag
        // lines into 16, brings in the fiscal memory blocks and raises the ASPD lines from 2 to 5.
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("withoutFN"); // model parameter 71 switched off
        QTest::addColumn<int>("flagLines");
        QTest::addColumn<bool>("fmBlocks");
        QTest::addColumn<int>("aspdLines");
        QTest::addColumn<bool>("skno");
        QTest::newRow("FN device") << "standard" << false << 14 << false << 0 << false;
        QTest::newRow("fiscal memory and EKLZ") << "fm" << false << 16 << true << 0 << false;
        QTest::newRow("Kelvory with FN") << "kelvory" << false << 14 << false << 2 << false;
        QTest::newRow("Kelvory without FN") << "kelvory" << true << 16 << true << 5 << false;
        QTest::newRow("SKNO") << "skno" << false << 16 << true << 0 << true;
    }
    void longStatus()
    {
        QFETCH(QString, profile);
        QFETCH(bool, withoutFN);
        QFETCH(int, flagLines);
        QFETCH(bool, fmBlocks);
        QFETCH(int, aspdLines);
        QFETCH(bool, skno);
        Control::setProfile(profile);
        // Applied after the profile is chosen, so that it changes a parameter of that profile.
        if (withoutFN)
            Control::setModelParam(71, false);
        // The same values are set for each row, also where the profile should not show them. A
        // missing SKNO or ASPD line then comes from the profile and not from an empty state.
        status::update([](status::DeviceStatus &s) {
            s.portNumber = 2;
            s.sknoStatus = 0x0801;
            s.platformFlags = status::PlatformAspd;
        });
        TfmDeviceStatus page;
        // Old text that has to be gone afterwards: a report replaces the memo's contents and is
        // not appended to them.
        page.Memo->setPlainText(QStringLiteral("old"));
        clickButton(page, "btnEcrStatus");
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines.value(0), QString());
        QCOMPARE(lines.value(2), QStringLiteral(" Запрос состояния:"));
        QCOMPARE(lines.value(4), QStringLiteral(" Режим: "));
        // No shift was opened by this test, hence mode 4. The long report indents the mode by two
        // spaces, the short one by one.
        QCOMPARE(lines.value(5), QStringLiteral("  4, Закрытая смена"));
        // The report is longer than one screen may hold, so the cursor has to stand at its start,
        // not after the last line written.
        QCOMPARE(page.Memo->textCursor().position(), 0);

        const QStringList flags = blockAfter(lines, QStringLiteral(" Флаги кассовой техники"));
        QCOMPARE(flags.size(), flagLines);
        // The EKLZ line belongs to the longer flag block: it is expected with 16 lines and must be
        // absent with 14.
        QCOMPARE(hasLine(flags, QStringLiteral(" ЭКЛЗ есть")), flagLines == 16);
        QCOMPARE(hasLine(lines, QStringLiteral(" Версия ПО ФП")), fmBlocks);
        QCOMPARE(hasLine(lines, QStringLiteral(" Количество фискализаций")), fmBlocks);
        QCOMPARE(hasLine(lines, QStringLiteral(" Свободных записей в ФП")), fmBlocks);
        QCOMPARE(hasLine(lines, QStringLiteral(" Флаги ФП")), fmBlocks);
        QCOMPARE(hasLine(lines, QStringLiteral(" ФП1 есть")), fmBlocks);
        // The number comes from portNumber = 2 set above; the page adds the name of the interface
        // to it.
        QCOMPARE(value(QStringLiteral("Интерфейс подключения"), 26, QStringLiteral("2, TCP сокет (RNDIS, Ethernet, WI-FI, ppp)")),
                 lineOf(lines, QStringLiteral(" Интерфейс подключения")));

        // Counts how many of the five labels occur, so a row states a number and not which lines
        // it means. Where some are expected, the check after the count requires "Режим АСПД" to be
        // among them.
        int aspdFound = 0;
        for (const char *label : {"Режим АСПД", "Блокировка ККТ по неверному паролю НИ", "Повреждены 3 или более записей",
                                  "Повреждена запись фискализации", "Тип последней записи ФП"})
            aspdFound += hasLine(lines, QStringLiteral(" ") + QString::fromUtf8(label)) ? 1 : 0;
        QCOMPARE(aspdFound, aspdLines);
        if (aspdLines)
            QCOMPARE(lineOf(lines, QStringLiteral(" Режим АСПД")), value(QStringLiteral("Режим АСПД"), 33, QStringLiteral("[да]")));

        // The status 0x0801 set above is shown as four hex digits with the leading zero kept,
        // followed by "h".
        QCOMPARE(hasLine(lines, QStringLiteral("Статус СКНО: 0801h")), skno);
        if (skno) {
            QCOMPARE(lines.last(), QStringLiteral("СКНО исправно: [да]"));
            QVERIFY(lines.contains(QStringLiteral("Занят: [да]")));
        } else {
            // Without the SKNO block the separator of the preceding block is the last line, so
            // nothing may be written after it.
            QCOMPARE(lines.last(), QStringLiteral(" ") + QString(40, QLatin1Char('-')));
        }
    }

    // The hex value of the flags and the yes/no lines come from the same bits.
    void flagsAgreeWithTheirHexValue()
    {
        Control::setProfile(QStringLiteral("fm"));
        // Some flags are set and others left clear on purpose. FlagPresenterIn without its
        // counterpart for the exit, for example, must give "[да]" on the entry line and "[нет]" on
        // the exit line, which would show the two being swapped.
        const int bits = status::FlagReceiptRibbon | status::FlagDrawerOpen | status::FlagLidOpen |
                         status::FlagEklzOverflow | status::FlagPresenterIn;
        status::update([&](status::DeviceStatus &s) {
            s.ecrFlags = bits;
            s.fmFlags = status::FmFlagFm1 | status::FmFlagBatteryLow;
        });
        TfmDeviceStatus page;
        clickButton(page, "btnEcrStatus");
        const QStringList lines = memoLines(page.Memo);
        // The register adds this bit itself when it reports the flags, so it is missing from the
        // stored value but has to be in the expected hex number and in the line about two
        // decimals.
        const int reported = bits | status::FlagPointPosition; // two decimals by default
        // The same number is expected twice on the line: as upper-case hex padded to four digits
        // with "h", then as decimal.
        QCOMPARE(lineOf(lines, QStringLiteral(" Флаги кассовой техники")),
                 value(QStringLiteral("Флаги кассовой техники"), 26,
                       QStringLiteral("%1h, %2").arg(QString::number(reported, 16).toUpper().rightJustified(4, QLatin1Char('0'))).arg(reported)));
        // Takes the text after the last ": " of the line, so the padding of the label does not
        // matter. A missing line gives an empty string, which equals neither "[да]" nor "[нет]".
        auto yesNo = [&](const char *label) { return lineOf(lines, QStringLiteral(" ") + QString::fromUtf8(label)).section(QStringLiteral(": "), -1); };
        QCOMPARE(yesNo("Денежный ящик открыт"), QStringLiteral("[да]"));
        QCOMPARE(yesNo("Крышка корпуса поднята"), QStringLiteral("[да]"));
        QCOMPARE(yesNo("ЭКЛЗ почти заполнена"), QStringLiteral("[да]"));
        QCOMPARE(yesNo("Бумага на входе в накопитель"), QStringLiteral("[да]"));
        QCOMPARE(yesNo("Бумага на выходе из накопителя"), QStringLiteral("[нет]"));
        QCOMPARE(yesNo("ЭКЛЗ есть"), QStringLiteral("[нет]"));
        QCOMPARE(yesNo("Рулон чековой ленты"), QStringLiteral("[да]"));
        QCOMPARE(yesNo("2 знака после запятой в цене"), QStringLiteral("[да]"));
        // The two fiscal memory flags set above make 11h, which is 16 + 1 = 17. This value has two
        // hex digits, where the register flags have four.
        QCOMPARE(lineOf(lines, QStringLiteral(" Флаги ФП")), value(QStringLiteral("Флаги ФП"), 26, QStringLiteral("11h, 17")));
        // The battery line says the opposite of IsBatteryLow.
        QCOMPARE(yesNo("Батарея ФП заряжена более 80 %"), QStringLiteral("[нет]"));
        QCOMPARE(yesNo("ФП1 есть"), QStringLiteral("[да]"));
    }

    // The rows separate two optional parts: the key-update lines, expected for model254 only, and
    // the last print result, which fm lacks.
    void shortStatus_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("keyBlock");
        QTest::addColumn<bool>("lastPrint");
        QTest::newRow("model 254") << "model254" << true << true;
        QTest::newRow("FN device") << "standard" << false << true;
        QTest::newRow("no last print result") << "fm" << false << false;
    }
    void shortStatus()
    {
        QFETCH(QString, profile);
        QFETCH(bool, keyBlock);
        QFETCH(bool, lastPrint);
        Control::setProfile(profile);
        // Set for each profile, so that the key-update lines are absent from the other two because
        // of the model and not because there is nothing to report.
        fiscal::updateState([](fiscal::FnState &s) {
            s.updateKeysResultCode = 0;
            s.updateKeysStatus = 13;
        });
        status::update([](status::DeviceStatus &s) {
            s.batteryMillivolts = 3050;
            s.lastPrintResult = 1;
        });
        TfmDeviceStatus page;
        clickButton(page, "btnShortEcrStatus");
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines.value(2), QStringLiteral(" Краткий запрос состояния:"));
        QCOMPARE(lines.value(5), QStringLiteral(" 4, Закрытая смена"));
        // 3050 millivolts are shown as 3050 / 1000 = 3.05 volts with two decimals. The expected
        // text uses the default locale too, so the check holds with either decimal separator.
        QCOMPARE(lineOf(lines, QStringLiteral(" Напряжение батареи, В")),
                 value(QStringLiteral("Напряжение батареи, В"), 26, QLocale().toString(3.05, 'f', 2)));
        // Where the profile has no key block the expected value is an empty string, which lineOf
        // gives only when no line starts with the label. The three key lines are checked in this
        // way, and so is the last print result.
        QCOMPARE(lineOf(lines, QStringLiteral(" Код ошибки при обновлении ключей")),
                 keyBlock ? value(QStringLiteral("Код ошибки при обновлении ключей"), 26,
                                  QStringLiteral("0, ОБНОВЛЕНО КЛЮЧЕЙ: 3, ОШИБОК НЕТ"))
                          : QString());
        QCOMPARE(lineOf(lines, QStringLiteral(" Статус обновления ключей")),
                 keyBlock ? value(QStringLiteral("Статус обновления ключей"), 26, QStringLiteral("13, Требуется обновление"))
                          : QString());
        QCOMPARE(lineOf(lines, QStringLiteral(" Кол-во обновленных ключей")),
                 keyBlock ? value(QStringLiteral("Кол-во обновленных ключей"), 26, QStringLiteral("3")) : QString());
        QCOMPARE(lineOf(lines, QStringLiteral(" Результат последней печати")),
                 lastPrint ? value(QStringLiteral("Результат последней печати"), 26, QStringLiteral("1")) : QString());
        // The short report follows the same rule for the flag block as the long one: 16 lines with
        // fiscal memory, 14 otherwise.
        QCOMPARE(blockAfter(lines, QStringLiteral(" Флаги кассовой техники")).size(), profile == QLatin1String("fm") ? 16 : 14);
    }

    // Status 0: the status line ends in ", " with nothing after it.
    void keyUpdateWithoutStatus()
    {
        Control::setProfile(QStringLiteral("model254"));
        fiscal::updateState([](fiscal::FnState &s) {
            s.updateKeysResultCode = 255;
            s.updateKeysStatus = 0;
        });
        TfmDeviceStatus page;
        clickButton(page, "btnShortEcrStatus");
        const QStringList lines = memoLines(page.Memo);
        // The comparison is exact, so the space after the comma is part of what is expected and
        // must not be trimmed.
        QCOMPARE(lineOf(lines, QStringLiteral(" Статус обновления ключей")),
                 value(QStringLiteral("Статус обновления ключей"), 26, QStringLiteral("0, ")));
        QCOMPARE(lineOf(lines, QStringLiteral(" Код ошибки при обновлении ключей")),
                 value(QStringLiteral("Код ошибки при обновлении ключей"), 26, QStringLiteral("255, Нет связи с сервером АС ОКП")));
    }

    // A failing first call leaves the memo empty and the code in the driver.
    void failingFirstCallLeavesMemoEmpty_data()
    {
        // The op is the first driver call each button makes. Model parameters and the error list
        // also start with GetDeviceMetrics, so a lost link is noticed there before either of them
        // writes its heading.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("op");
        QTest::newRow("long") << "btnEcrStatus" << int(Op::GetECRStatus);
        QTest::newRow("short") << "btnShortEcrStatus" << int(Op::GetShortECRStatus);
        QTest::newRow("metrics") << "btnDeviceMetrics" << int(Op::GetDeviceMetrics);
        QTest::newRow("model params") << "btnGetModelParams" << int(Op::GetDeviceMetrics);
        QTest::newRow("errors") << "btnErrorList" << int(Op::GetDeviceMetrics);
    }
    void failingFirstCallLeavesMemoEmpty()
    {
        QFETCH(QString, button);
        QFETCH(int, op);
        Control::injectResult(Op(op), kestrel::rc::NoLink);
        TfmDeviceStatus page;
        page.Memo->setPlainText(QStringLiteral("old report"));
        clickButton(page, qPrintable(button));
        // The old report must not stay, since it could be taken for the answer to the failed
        // request.
        QCOMPARE(page.Memo->toPlainText(), QString());
        QCOMPARE(Driver().ResultCode.value(), kestrel::rc::NoLink);
        // After a failure the buttons have to be usable again for another try, and the error is
        // left in the driver's result without a message box.
        QVERIFY(page.btnEcrStatus->isEnabled());
        QCOMPARE(m_env->boxes->shown.size(), 0);
    }

    // Four heading lines and seven parameters make 11 lines, so index 10 is the last. Labels here
    // are padded to 20 characters.
    void deviceMetrics()
    {
        TfmDeviceStatus page;
        clickButton(page, "btnDeviceMetrics");
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines.value(2), QStringLiteral(" Параметры принтера:"));
        QCOMPARE(lines.value(4), QStringLiteral(" Кодовая страница    : 0, Русский"));
        QCOMPARE(lines.value(5), QStringLiteral(" Описание устройства : ОРВЕЛЛА-Ф"));
        QCOMPARE(lines.value(10), QStringLiteral(" Модель устройства   : 37"));
        QCOMPARE(lines.size(), 11);
    }

    void modelParameters()
    {
        TfmDeviceStatus page;
        clickButton(page, "btnGetModelParams");
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines.value(2), QStringLiteral(" Параметры Модели:"));
        // The count is read from the driver after the click. Each parameter takes one line below
        // the four of the heading.
        QCOMPARE(lines.size(), 4 + Driver().ModelParamCount.value());
        // Labels carry their own indent and number before being padded to 44. Numeric parameters
        // are shown as they are and switches as "[да]" or "[нет]".
        QVERIFY(lines.contains(value(QStringLiteral("  32. Идентификатор модели"), 44, QStringLiteral("37"))));
        QVERIFY(lines.contains(value(QStringLiteral("  71. Фискальный накопитель"), 44, QStringLiteral("[да]"))));
        QVERIFY(lines.contains(value(QStringLiteral("  28. Платформа Kelvory"), 44, QStringLiteral("[нет]"))));
        // A label wider than 44 is not cut.
        QVERIFY(lines.contains(QStringLiteral(" %1: 0").arg(QStringLiteral("  36. Пароль налогового инспектора по умолчанию"))));
    }

    void modelWithoutParameters()
    {
        // An invalid QVariant takes the parameter away from the device. keys() returns a separate
        // list, so the loop does not depend on the map while parameters are being changed.
        Control::withDevice(kestrel::emu::MainDevice, [](kestrel::emu::Device &d) {
            for (int number : d.profile().params.keys())
                d.setModelParam(number, QVariant());
        });
        TfmDeviceStatus page;
        clickButton(page, "btnGetModelParams");
        const QStringList lines = memoLines(page.Memo);
        // With no parameters to list, the heading still appears and nothing follows it.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.value(2), QStringLiteral(" Параметры Модели:"));
    }

    void errorList()
    {
        TfmDeviceStatus page;
        clickButton(page, "btnErrorList");
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines.value(2), QStringLiteral(" Описания ошибок"));
        // One line for each code from 0 to 255, so code n stands at index 4 + n. Code 93 is at
        // index 97 and is labelled 5D, its two-digit upper-case hex value.
        QCOMPARE(lines.size(), 4 + 256);
        QCOMPARE(lines.value(4), QStringLiteral(" 00: Ошибок нет"));
        QCOMPARE(lines.value(4 + 10), QStringLiteral(" 0A: %1").arg(kestrel::rc::text(10)));
        QCOMPARE(lines.value(4 + 93), QStringLiteral(" 5D: Таблица не определена"));
        QVERIFY(lines.last().startsWith(QStringLiteral(" FF: ")));
    }

    // The eleventh read fails: the list ends before 0A, the code stays in the driver.
    void errorListStopsOnFailure()
    {
        // Injected results are used up in the order they are queued: ten successes for codes 00 to
        // 09, then the failure for 0A. Queued the other way round, the first read would fail.
        Control::injectResult(Op::ReadErrorDescription, 0, 10);
        Control::injectResult(Op::ReadErrorDescription, kestrel::rc::BadParams);
        TfmDeviceStatus page;
        clickButton(page, "btnErrorList");
        const QStringList lines = memoLines(page.Memo);
        // The lines read before the failure are kept, unlike a failure of the first call, which
        // leaves the memo empty.
        QCOMPARE(lines.size(), 4 + 10);
        QVERIFY(lines.last().startsWith(QStringLiteral(" 09: ")));
        QCOMPARE(Driver().ResultCode.value(), kestrel::rc::BadParams);
    }

    void driverVersion()
    {
        TfmDeviceStatus page;
        clickButton(page, "btnDriverVersion");
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines.value(2), QStringLiteral(" Версия драйвера:"));
        // The expected values are taken from the driver itself, so a new driver version does not
        // break the test. Five lines follow the heading, the last being the full version at index
        // 8.
        QCOMPARE(lines.value(4), value(QStringLiteral("Версия"), 14, QString::number(Driver().DriverMajorVersion)));
        QCOMPARE(lines.value(8), value(QStringLiteral("Полная версия"), 14, Driver().DriverVersion.value()));
        QCOMPARE(lines.size(), 9);
        // The version is a property of the driver, so the report must not send a command to the
        // register and has to work without one.
        QVERIFY(Control::calls().isEmpty());
    }

    void resetLeavesMemoAlone()
    {
        // Both values are moved away from their resting state, -1 and 0, because otherwise the
        // checks after the reset would pass even if the button did nothing.
        status::update([](status::DeviceStatus &s) {
            s.modeOverride = 10;
            s.advancedMode = 2;
        });
        TfmDeviceStatus page;
        page.Memo->setPlainText(QStringLiteral("kept"));
        clickButton(page, "btnResetPrinter");
        // The reset has no report of its own, so it must not clear the memo as the report buttons
        // do.
        QCOMPARE(page.Memo->toPlainText(), QStringLiteral("kept"));
        QCOMPARE(Driver().ResultCode.value(), 0);
        QCOMPARE(status::state().modeOverride, -1);
        QCOMPARE(status::state().advancedMode, 0);
    }

    void tablesOpensTheDriverDialog()
    {
        int opened = 0;
        // Stands in for the real dialog, which would wait for a user. It returns 0 as a successful
        // call does and counts how often it was opened.
        kestrel::setTablesDialog([&](TKestrel &) {
            ++opened;
            return 0;
        });
        TfmDeviceStatus page;
        page.Memo->setPlainText(QStringLiteral("kept"));
        clickButton(page, "btnTables");
        QCOMPARE(opened, 1);
        QCOMPARE(page.Memo->toPlainText(), QStringLiteral("kept"));
    }

    void serialNumber()
    {
        TfmDeviceStatus page;
        clickButton(page, "btnSerial");
        // The whole memo is compared, so this also checks that the number is written without
        // heading or separators.
        QCOMPARE(memoLines(page.Memo), QStringList{value(QStringLiteral("Заводской номер"), 26, QStringLiteral("0000000000123456"))});
    }

    // A serial number from another call is not shown as read when the read fails.
    void failedSerialReadShowsNotEntered()
    {
        TfmDeviceStatus page;
        clickButton(page, "btnEcrStatus");
        // Makes sure that the driver really holds a number before the failing read. Without it,
        // "не введен" would prove nothing, as there would be no earlier value to show by mistake.
        QCOMPARE(Driver().SerialNumber.value(), QStringLiteral("0000000000123456"));
        // Injected only after the status report, so that the failure meets the read made by the
        // serial number button.
        Control::injectResult(Op::ReadSerialNumber, kestrel::rc::NoLink);
        clickButton(page, "btnSerial");
        QCOMPARE(memoLines(page.Memo), QStringList{value(QStringLiteral("Заводской номер"), 26, QStringLiteral("не введен"))});
        QCOMPARE(Driver().ResultCode.value(), kestrel::rc::NoLink);
    }
};

// A generated main is enough here because, unlike the receipt database tests, no test starts this
// program again as a child process.
QTEST_MAIN(tst_fmuDeviceStatus)
#include "tst_fmuDeviceStatus.moc"
