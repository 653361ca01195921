// The tax-inspector pages "НИ" and "НИ 2" on an emulated register with a fiscal memory: when
// they ask before sending the password, the fiscalization question, the fields a failure
// clears, the report type, "не задан", the new password's checks and the EKLZ short report.

#include "support/LegacyReceipt.h"
#include "support/PageFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuDevice.h"
#include "pages/fiscal/core/FNReports.h"
#include "pages/service/fmuTaxOfficer.h"
#include "pages/service/fmuTaxOfficer2.h"
#include "shell/core/untDriver.h"
#include "shell/forms/BaseForm.h"
#include "shell/forms/untPages.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSpinBox>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
namespace rc = kestrel::rc;

namespace {

constexpr int TaxPassword = 0; // the emulated register's factory tax-inspector password
// Also the password that started() leaves in the driver, so a test that needs the tax inspector's
// rights has to set TaxPassword itself.
constexpr int OperatorPassword = 30;

// The caption of the pages' questions. questionsComeBeforeTheRequest uses it to tell them from the
// error boxes of a request.
const QString Caution = QStringLiteral("Внимание!");
// Compared with the whole text of the box, so the CR LF between the sentences counts too.
const QString Irreversible = QStringLiteral("Фискализацию аппарата нельзя отменить.\r\nВы хотите продолжить?");

// The driver accepts the tax-inspector password once, so EnteredTaxPassword holds it.
void enterTaxPassword()
{
    // GetRangeDatesAndSessions carries the password to the register, so it lands in the call
    // record as well, and a test that counts calls has to clear the record afterwards. Password
    // stays at TaxPassword for the operations that follow.
    TDriver &drv = Driver();
    drv.Password = TaxPassword;
    drv.GetRangeDatesAndSessions();
    QCOMPARE(drv.EnteredTaxPassword.value(), TaxPassword);
}

// A shift with receipts of one item each, sold by the register's older receipt commands
// (a sale, a sale return) and paid in cash, closed by a Z report.
void closedShift(const QList<std::pair<int (TKestrel::*)(), Currency>> &receipts)
{
    // The caller's password is put back at the end, so a test may set TaxPassword before or after
    // this. A failing QCOMPARE returns from this helper only: the operator password then stays set
    // and the test goes on, already marked as failed. An empty list gives a shift without
    // receipts.
    TDriver &drv = Driver();
    const int password = drv.Password;
    drv.Password = OperatorPassword;
    QCOMPARE(drv.OpenSession(), 0);
    for (const auto &[operation, sum] : receipts) {
        QCOMPARE(legacyItem(drv, operation, sum), 0);
        QCOMPARE(legacyClose(drv, &TKestrel::CloseCheck, sum), 0);
    }
    QCOMPARE(drv.PrintReportWithCleaning(), 0);
    drv.Password = password;
}

// Takes the decimal point from the default locale, so that the expected sums do not depend on the
// machine: "150" and "00" give "150.00" or "150,00".
QString money(const char *units, const char *cents) { return QString::fromLatin1(units) + QLocale().decimalPoint() + QLatin1String(cents); }

} // namespace

// The tests click the pages' real buttons and check three things: the calls the emulator recorded,
// the boxes shown, and the fields and result code left behind. Answers to boxes are queued before
// the click and used in order, while the list of shown boxes grows through the whole test, so its
// size and indexes count from the test's start.
class tst_TaxOfficerPages : public PageTest
{
    Q_OBJECT

    void started() override
    {
        // The default register has a fiscal memory but no lock, so "НИ" asks nothing unless a test
        // switches to "fm-taxlock". The record is cleared last, and each test counts its calls
        // from zero.
        Control::setProfile(QStringLiteral("fm"));
        Driver().Password = OperatorPassword;
        Control::clearCalls();
    }

private Q_SLOTS:
    void controlsStartAsDocumented()
    {
        TfmTaxOfficer ni;
        QCOMPARE(ni.edtNewPasswordTI->echoMode(), QLineEdit::Password);
        QCOMPARE(GetTag(ni.edtNewPasswordTI), TagNotStored);
        for (QLineEdit *edit : {ni.edtNewPasswordTI, ni.edtRNM, ni.edtINN}) {
            QCOMPARE(edit->text(), QStringLiteral("0"));
            QCOMPARE(edit->maxLength(), 100);
        }
        // The typing goes on after the initial "0", and the field drops the letter but takes the
        // point: "0" and "12x.3" give "012.3".
        QTest::keyClicks(ni.edtRNM, QStringLiteral("12x.3"));
        QCOMPARE(ni.edtRNM->text(), QStringLiteral("012.3"));
        QCOMPARE(ni.dtpFirstSessionDate->date(), QDate(2003, 12, 8));
        QCOMPARE(ni.dtpLastSessionDate->date(), QDate(2003, 12, 8));
        QCOMPARE(ni.seRegistrationNumber->value(), 0);
        QCOMPARE(ni.cbReportType->currentIndex(), 0);
        QCOMPARE(ni.btnFiscalReportForDatesRange->toolTip(), QStringLiteral("FiscalReportforDatesRange"));
        TfmTaxOfficer2 ni2;
        QCOMPARE(ni2.seFirstSessionNumber->value(), 1);
        QCOMPARE(ni2.seLastSessionNumber->value(), 1);
        QCOMPARE(ni2.seRegistrationNumber->value(), 1);
    }

    // "НИ" asks only on a register with the lock; "НИ 2" whatever the register; neither once
    // the register has accepted the password. No sends nothing, Yes sends the operation.
    void confirmNI_data()
    {
        QTest::addColumn<bool>("secondPage");
        QTest::addColumn<bool>("lock");
        QTest::addColumn<bool>("entered");
        QTest::addColumn<bool>("asked");
        // Eight rows, three of which ask: "НИ" with the lock, and "НИ 2" with and without it, each
        // time with the password not entered. For "НИ, lock, not entered" the expression is (false
        // || true) && true.
        for (bool second : {false, true})
            for (bool lock : {false, true})
                for (bool entered : {false, true})
                    QTest::addRow("%s, %s, %s", second ? "НИ 2" : "НИ", lock ? "lock" : "no lock",
                                  entered ? "entered" : "not entered")
                        << second << lock << entered << ((second || lock) && !entered);
    }
    void confirmNI()
    {
        QFETCH(bool, secondPage);
        QFETCH(bool, lock);
        QFETCH(bool, entered);
        QFETCH(bool, asked);
        // The profile is chosen before the password is entered, so that the password is accepted
        // under the same profile that the click meets.
        Control::setProfile(lock ? QStringLiteral("fm-taxlock") : QStringLiteral("fm"));
        if (entered)
            enterTaxPassword();
        else
            Driver().Password = TaxPassword;
        // One operation and its button for each page. Both work without any field being filled in
        // first.
        const Op op = secondPage ? Op::ReadEKLZActivizationParams : Op::GetRangeDatesAndSessions;
        const char *button = secondPage ? "btnReadEKLZActivizationParams" : "btnGetRangeDatesAndSessions";
        std::unique_ptr<TPage> page;
        if (secondPage)
            page = std::make_unique<TfmTaxOfficer2>();
        else
            page = std::make_unique<TfmTaxOfficer>();

        m_env->boxes->answer(QMessageBox::No);
        // Has to follow enterTaxPassword(), whose own GetRangeDatesAndSessions would otherwise
        // make the count 2 instead of 1 in the "entered" rows of "НИ".
        Control::clearCalls();
        clickButton(*page, button);
        QCOMPARE(m_env->boxes->shown.size(), asked ? 1 : 0);
        QCOMPARE(Control::calls(op).size(), asked ? 0 : 1);
        QVERIFY(page->findChild<QPushButton *>(QString::fromLatin1(button))->isEnabled());
        if (!asked)
            return;
        const MessageRequest box = m_env->boxes->shown.at(0);
        QCOMPARE(box.caption, Caution);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        // Yes is the default here, unlike in the irreversibility question, where it is No.
        QCOMPARE(box.defaultButton, QMessageBox::Yes);
        QCOMPARE(box.text.split(QStringLiteral("\r\n")).size(), 3);
        // The password must not appear in the question. As it is 0, a digit 0 anywhere in the text
        // fails this check.
        QVERIFY(!box.text.contains(QString::number(TaxPassword)));

        // The same page is clicked again, so the refusal must not have blocked the button or
        // counted as an answer for later. The No click sent nothing, so the one call recorded is
        // this one.
        m_env->boxes->answer(QMessageBox::Yes);
        clickButton(*page, button);
        QCOMPARE(Control::calls(op).size(), 1);
    }

    // Every button asks before its request: the buttons are still on at the question, and a No
    // leaves the status panel alone (no start or stop of a driver call is signalled).
    void questionsComeBeforeTheRequest_data()
    {
        QTest::addColumn<bool>("secondPage");
        QTest::addColumn<QString>("button");
        // These are object names, looked up with findChild(); a button renamed on the page has to
        // be renamed here, or its row fails at the null check.
        for (const char *b : {"btnFiscalization", "btnGetFiscalizationParameters", "btnGetRangeDatesAndSessions",
                              "btnFiscalReportForDatesRange", "btnFiscalReportForSessionRange", "btnInterruptFullReport",
                              "btnPrintOperationalTaxReport"})
            QTest::addRow("НИ/%s", b) << false << QString::fromLatin1(b);
        for (const char *b : {"btnGetShortReportInSessionRange", "btnGetShortReportInDatesRange", "btnReadEKLZActivizationParams"})
            QTest::addRow("НИ 2/%s", b) << true << QString::fromLatin1(b);
    }
    void questionsComeBeforeTheRequest()
    {
        QFETCH(bool, secondPage);
        QFETCH(QString, button);
        Control::setProfile(QStringLiteral("fm-taxlock"));
        Driver().Password = TaxPassword; // not entered yet: the password question comes
        std::unique_ptr<TPage> page;
        if (secondPage)
            page = std::make_unique<TfmTaxOfficer2>();
        else
            page = std::make_unique<TfmTaxOfficer>();
        QPushButton *btn = page->findChild<QPushButton *>(button);
        QVERIFY(btn);
        QList<TChangeType> changes;
        // Notes each start and stop of a driver call that the pages signal, in order.
        PageNotifier()->OnChange = [&changes](TPageNotifier *, TChangeType c) { changes << c; };
        // Declared after the page and the list of changes, so it runs before they are destroyed,
        // also when a failed check returns early. Without it the notifier and the boxes would keep
        // lambdas that refer to dead locals.
        const auto restore = qScopeGuard([this] {
            PageNotifier()->OnChange = nullptr;
            m_env->boxes->onShow = nullptr;
        });
        QList<int> changesAtQuestions;
        bool enabledAtQuestions = true;
        m_env->boxes->onShow = [&](const MessageRequest &box) {
            if (box.caption != Caution)
                return; // an error box of the request
            // The number of changes signalled so far: 0 means that the question came before the
            // request had started.
            changesAtQuestions << int(changes.size());
            enabledAtQuestions = enabledAtQuestions && btn->isEnabled();
        };

        m_env->boxes->answer(QMessageBox::No);
        btn->click();
        // One entry means one question: the first No ends the operation, even for
        // btnFiscalization, which has a second question to ask after a Yes.
        QCOMPARE(changesAtQuestions, QList<int>{0});
        QVERIFY(enabledAtQuestions);
        QVERIFY(changes.isEmpty());

        // Yes to every question: the request follows them.
        changesAtQuestions.clear();
        // Two answers because btnFiscalization asks twice with the lock: irreversibility, then the
        // password.
        m_env->boxes->answer(QMessageBox::Yes);
        m_env->boxes->answer(QMessageBox::Yes);
        btn->click();
        QVERIFY(!changesAtQuestions.isEmpty());
        // The number of questions depends on the button, so the expected list takes its length
        // from the recorded one: two questions must give {0, 0}. The check before it rules out an
        // empty list, which would pass here.
        QCOMPARE(changesAtQuestions, QList<int>(changesAtQuestions.size(), 0));
        QVERIFY(enabledAtQuestions);
        // Exactly one start and one stop, whatever the request's result, which is not checked
        // here.
        QCOMPARE(changes, (QList<TChangeType>{ctStart, ctStop}));
    }

    // With the lock the irreversibility question comes first, No its default; without it one
    // click fiscalizes (kept as documented).
    void fiscalizationQuestions()
    {
        Control::setProfile(QStringLiteral("fm-taxlock"));
        Driver().Password = TaxPassword;
        TfmTaxOfficer page;
        page.edtRNM->setText(QStringLiteral("1234567890"));
        page.edtINN->setText(QStringLiteral("771234567890"));
        m_env->boxes->answer(QMessageBox::No);
        clickButton(page, "btnFiscalization");
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QCOMPARE(m_env->boxes->shown.at(0).text, Irreversible);
        QCOMPARE(m_env->boxes->shown.at(0).caption, Caution);
        QCOMPARE(m_env->boxes->shown.at(0).defaultButton, QMessageBox::No);
        QVERIFY(Control::calls(Op::Fiscalization).isEmpty());

        // Yes to irreversibility, then No to the password. The two boxes join the one from the
        // first click, so there are 3, and the password question is at index 2. Refusing at this
        // second step must also send nothing.
        m_env->boxes->answer(QMessageBox::Yes);
        m_env->boxes->answer(QMessageBox::No);
        clickButton(page, "btnFiscalization");
        QCOMPARE(m_env->boxes->shown.size(), 3);
        QCOMPARE(m_env->boxes->shown.at(2).defaultButton, QMessageBox::Yes);
        QVERIFY(Control::calls(Op::Fiscalization).isEmpty());

        m_env->boxes->answer(QMessageBox::Yes);
        m_env->boxes->answer(QMessageBox::Yes);
        clickButton(page, "btnFiscalization");
        QCOMPARE(Control::calls(Op::Fiscalization).size(), 1);
        QCOMPARE(Driver().ResultCode.value(), 0);
        // The page started with number 0, so the 1 was written by the successful fiscalization, as
        // were the three output fields.
        QCOMPARE(page.seRegistrationNumber->value(), 1);
        QCOMPARE(page.edtFreeRegistration->text(), QStringLiteral("15"));
        QCOMPARE(page.edtSessionNumber->text(), QStringLiteral("0"));
        // The expected date comes from the emulated register's clock, not the computer's, and goes
        // through the page's own formatter.
        QCOMPARE(page.edtDate->text(), fnreport::DateText(TDateTime::fromDate(Control::device()->now().date())));
        QVERIFY(page.btnFiscalization->isEnabled());

        // The call record outlives the change of profile, so the total of 2 is the confirmed
        // fiscalization above plus this one. The number of boxes is compared with the one before
        // the click because the earlier questions are still in the list.
        Control::setProfile(QStringLiteral("fm"));
        const int shown = m_env->boxes->shown.size();
        clickButton(page, "btnFiscalization");
        QCOMPARE(m_env->boxes->shown.size(), shown);
        QCOMPARE(Control::calls(Op::Fiscalization).size(), 2);
    }

    void failuresClearTheListedFields()
    {
        Driver().Password = TaxPassword;
        TfmTaxOfficer page;
        page.edtRNM->setText(QStringLiteral("1234567890"));
        page.edtINN->setText(QStringLiteral("771234567890"));
        page.edtNewPasswordTI->setText(QStringLiteral("0"));
        // A successful fiscalization first fills the outputs; fields that were empty from the
        // start could not show what a failure clears.
        clickButton(page, "btnFiscalization");
        QCOMPARE(Driver().ResultCode.value(), 0);

        // A failed "Параметры фискализации" keeps the password, RNM, INN and the count left.
        page.seRegistrationNumber->setValue(7);
        clickButton(page, "btnGetFiscalizationParameters");
        QCOMPARE(Driver().ResultCode.value(), rc::FmNoRecord);
        QCOMPARE(page.edtRNM->text(), QStringLiteral("1234567890"));
        QCOMPARE(page.edtINN->text(), QStringLiteral("771234567890"));
        QCOMPARE(page.edtNewPasswordTI->text(), QStringLiteral("0"));
        QCOMPARE(page.edtFreeRegistration->text(), QStringLiteral("15"));
        QVERIFY(page.edtSessionNumber->text().isEmpty());
        QVERIFY(page.edtDate->text().isEmpty());

        // A failed fiscalization clears the three outputs and nothing else.
        page.seRegistrationNumber->setValue(1);
        // Reading record 1 fills the session and date again, so that their being empty below is
        // the work of the failed fiscalization and not left over from the failed read.
        clickButton(page, "btnGetFiscalizationParameters");
        QCOMPARE(page.edtSessionNumber->text(), QStringLiteral("0"));
        page.edtRNM->setText(QStringLiteral("0"));
        clickButton(page, "btnFiscalization");
        QCOMPARE(Driver().ResultCode.value(), rc::BadParams);
        QVERIFY(page.edtFreeRegistration->text().isEmpty());
        QVERIFY(page.edtSessionNumber->text().isEmpty());
        QVERIFY(page.edtDate->text().isEmpty());
        QCOMPARE(page.edtRNM->text(), QStringLiteral("0"));
        QCOMPARE(page.edtINN->text(), QStringLiteral("771234567890"));
        QCOMPARE(page.seRegistrationNumber->value(), 1);

        // "НИ 2" clears every output field.
        TfmTaxOfficer2 page2;
        clickButton(page2, "btnReadEKLZActivizationParams");
        QCOMPARE(page2.edtEKLZNumber->text(), QStringLiteral("0006060601"));
        QCOMPARE(page2.edtSessionNumber->text(), QStringLiteral("0"));
        QVERIFY(!page2.edtECRDate->text().isEmpty());
        // Marker text, so that a sum field found empty afterwards must have been cleared by the
        // failing report.
        for (QLineEdit *edit : {page2.edtSumm1, page2.edtSumm2, page2.edtSumm3, page2.edtSumm4})
            edit->setText(QStringLiteral("x"));
        // The page still has its initial range, 1 to 1, and no shift was closed in this test,
        // hence BadRange.
        clickButton(page2, "btnGetShortReportInSessionRange");
        QCOMPARE(Driver().ResultCode.value(), rc::BadRange);
        for (QLineEdit *edit : {page2.edtECRDate, page2.edtSessionNumber, page2.edtSumm1, page2.edtSumm2, page2.edtSumm3,
                                page2.edtSumm4, page2.edtEKLZNumber})
            QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    }

    void reportTypeAndRange_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("full");
        QTest::newRow("короткий") << 0 << false;
        QTest::newRow("длинный") << 1 << true;
    }
    void reportTypeAndRange()
    {
        QFETCH(int, item);
        QFETCH(bool, full);
        // Two empty shifts, numbers 1 and 2. closedShift() puts the operator password back, so
        // TaxPassword is set after them.
        closedShift({});
        closedShift({});
        Driver().Password = TaxPassword;
        TfmTaxOfficer page;
        page.cbReportType->setCurrentIndex(item);
        page.seFirstSessionNumber->setValue(1);
        page.seLastSessionNumber->setValue(2);
        clickButton(page, "btnFiscalReportForSessionRange");
        QCOMPARE(Driver().ResultCode.value(), 0);
        QCOMPARE(Driver().ReportType.value(), full);
        const QDate today = Control::device()->now().date();
        // The date fields began at 8 December 2003; a report by shift numbers writes the dates of
        // its shifts into them.
        QCOMPARE(page.dtpFirstSessionDate->date(), today);
        QCOMPARE(page.dtpLastSessionDate->date(), today);
        clickButton(page, "btnInterruptFullReport");
        // The interruption succeeds only after the full report; after the short one the register
        // answers Unsupported.
        QCOMPARE(Driver().ResultCode.value(), full ? 0 : rc::Unsupported);

        // Zeros, so that the 1 and 2 expected below can only come from the register's answer.
        page.seFirstSessionNumber->setValue(0);
        page.seLastSessionNumber->setValue(0);
        clickButton(page, "btnGetRangeDatesAndSessions");
        QCOMPARE(page.seFirstSessionNumber->value(), 1);
        QCOMPARE(page.seLastSessionNumber->value(), 2);
        // The range asked for is yesterday to today. Both shifts are from today, and the report
        // moves the first date forward to the first day that it covers.
        page.dtpFirstSessionDate->setDate(today.addDays(-1));
        clickButton(page, "btnFiscalReportForDatesRange");
        QCOMPARE(Driver().ResultCode.value(), 0);
        QCOMPARE(page.dtpFirstSessionDate->date(), today);
    }

    void emptyRnmAndInnShowNotSet()
    {
        // The record is written straight into the emulated fiscal memory, so the page reads an
        // empty RNM and INN without a fiscalization. Its fixed date shows that the page takes the
        // date from the record and not from the clock.
        Control::withDevice(kestrel::emu::MainDevice, [](kestrel::emu::Device &d) {
            d.sql("INSERT INTO fm_fiscalizations (number, rnm, inn, password, session, date)"
                  " VALUES (1, '', '', 0, 0, '2024-05-06')")
                .exec();
        });
        Driver().Password = TaxPassword;
        TfmTaxOfficer page;
        page.seRegistrationNumber->setValue(1);
        clickButton(page, "btnGetFiscalizationParameters");
        QCOMPARE(Driver().ResultCode.value(), 0);
        QCOMPARE(page.edtRNM->text(), QStringLiteral("не задан"));
        QCOMPARE(page.edtINN->text(), QStringLiteral("не задан"));
        QCOMPARE(page.edtDate->text(), fnreport::DateText(TDateTime::fromDate(QDate(2024, 5, 6))));
    }

    void refusedNewPasswordCallsNothing_data()
    {
        QTest::addColumn<QString>("text");
        // One digit over the 1024 that the test below treats as the limit. The next value has the
        // form of a number but exceeds 2147483647, the top of a 32-bit integer.
        QTest::newRow("1025 digits") << QString(1025, QLatin1Char('1'));
        QTest::newRow("above the integer range") << QStringLiteral("99999999999");
        QTest::newRow("point") << QStringLiteral("1.5");
        QTest::newRow("empty") << QString();
    }
    void refusedNewPasswordCallsNothing()
    {
        QFETCH(QString, text);
        Driver().Password = TaxPassword;
        TfmTaxOfficer page;
        // setText() cuts its text to maxLength, which is 100 on this page, so without this the
        // 1025 digits would never reach the check.
        page.edtNewPasswordTI->setMaxLength(2000);
        page.edtNewPasswordTI->setText(text);
        // A valid RNM and INN leave the new password as the only reason for a refusal.
        page.edtRNM->setText(QStringLiteral("1234567890"));
        page.edtINN->setText(QStringLiteral("771234567890"));
        clickButton(page, "btnFiscalization");
        QVERIFY(Control::calls(Op::Fiscalization).isEmpty());
        // The "fm" profile has no lock and asks nothing, so the single box is the refusal itself.
        // Only the row with too many digits also requires the field's name in its text.
        QCOMPARE(m_env->boxes->shown.size(), 1);
        if (text.size() > 1024)
            QVERIFY(m_env->boxes->shown.at(0).text.contains(QStringLiteral("Новый пароль НИ")));
        QVERIFY(page.btnFiscalization->isEnabled());
    }

    void eklzShortReportShowsTheSums()
    {
        Driver().Password = TaxPassword;
        {
            TfmTaxOfficer page;
            page.edtRNM->setText(QStringLiteral("1234567890"));
            page.edtINN->setText(QStringLiteral("771234567890"));
            clickButton(page, "btnFiscalization");
            QCOMPARE(Driver().ResultCode.value(), 0);
        }
        // Sells under the operator password and then restores TaxPassword, which the reports below
        // need. The sale of 150 is expected in the first sum and the return of 50 in the third;
        // the other two stay at zero.
        closedShift({{&TKestrel::Sale, Currency::fromDouble(150)}, {&TKestrel::ReturnSale, Currency::fromDouble(50)}});
        TfmTaxOfficer2 page;
        page.seFirstSessionNumber->setValue(1);
        page.seLastSessionNumber->setValue(1);
        // The register accepted the password with the fiscalization: no question.
        clickButton(page, "btnGetShortReportInSessionRange");
        QCOMPARE(Driver().ResultCode.value(), 0);
        QCOMPARE(page.edtSumm1->text(), money("150", "00"));
        QCOMPARE(page.edtSumm2->text(), money("0", "00"));
        QCOMPARE(page.edtSumm3->text(), money("50", "00"));
        QCOMPARE(page.edtSumm4->text(), money("0", "00"));
        const QDate today = Control::device()->now().date();
        QCOMPARE(page.dtpFirstSessionDate->date(), today);

        // A start three days back still covers the one shift, so the sum is again 150 and the
        // first date returns to today.
        page.dtpFirstSessionDate->setDate(today.addDays(-3));
        clickButton(page, "btnGetShortReportInDatesRange");
        // The list covers the whole test, so this also shows that neither the fiscalization nor
        // the report by shift numbers opened a box.
        QVERIFY(m_env->boxes->shown.isEmpty());
        QCOMPARE(Driver().ResultCode.value(), 0);
        QCOMPARE(page.edtSumm1->text(), money("150", "00"));
        QCOMPARE(page.dtpFirstSessionDate->date(), today);
    }
};

QTEST_MAIN(tst_TaxOfficerPages)
#include "tst_TaxOfficerPages.moc"
