// The user-data and INN pages against the emulated register: the entry checks, where the
// shown values come from, and the registration-number warning.

#include "support/WizardFixture.h"

#include "wizard/fmuINN.h"
#include "wizard/fmuMain.h"
#include "wizard/fmuUserParams.h"
#include "wizard/fmuWorkMode.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>

using namespace morwen;
using kestrel::emu::Control;

// Tests prepare the emulated register's tables and the shared Controller() record, then build a
// page, call FormShow to fill it and Next to check and store it. Controller().RegParams is the
// state the pages share: tests write it before FormShow and read it back after Next.
// WizardFixture::refusal runs a call and gives its refusal as text, with an empty string for a
// call that went through and "<abort>" for a silent cancel. Questions go to m_emu.boxes, which
// gives a prepared answer and keeps what was shown.
class TestUserINNPages : public QObject
{
    Q_OBJECT

private:
    WizardFixture m_emu;

private Q_SLOTS:
    // QtTest runs this before every test function and before each data row, so a row starts
    // without the tables, record and boxes of the row before it.
    void init() { m_emu.start(); }
    // Runs after a failed comparison too, since QCOMPARE and QVERIFY merely return from the test
    // function.
    void cleanup() { m_emu.finish(); }

    void validateUserParams_data()
    {
        // 1 is FFD 1.0, 2 is FFD 1.05, 4 is FFD 1.2 and 255 means not chosen.
        QTest::addColumn<int>("ffd");
        QTest::addColumn<QStringList>("entries"); // user, operator, address, place, e-mail, cashier INN
        QTest::addColumn<int>("answer");
        // An empty box text means that no question may appear, and an empty refusal means that the
        // check lets the entries pass.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("refusal");

        const QString place = QStringLiteral("Не введено место расчета\r\nПродолжить?\r\n");
        // The last digit is a check digit: the weighted sum of the first eleven digits is 141,
        // which leaves 9 when divided by 11. The "bad cashier INN" row ends in 8 instead and
        // differs in nothing else.
        const QString cashierINN = QStringLiteral("500100732259");
        // Without the last argument the cashier INN is empty, and the check accepts that: the
        // field is optional.
        auto entries = [](const char *user, const char *op, const char *address, const char *placeText,
                          const char *email, const QString &inn = QString()) {
            return QStringList{QString::fromUtf8(user), QString::fromUtf8(op), QString::fromUtf8(address),
                               QString::fromUtf8(placeText), QString::fromUtf8(email), inn};
        };
        // Held as int because QtTest compares the type of a streamed value with the column's type
        // at run time, and a StandardButton would not match the int column.
        const int ok = QMessageBox::Ok, cancel = QMessageBox::Cancel;
        QTest::newRow("all given") << 2 << entries("ООО", "Иванов", "Адрес", "Магазин", "a@b.ru", cashierINN) << ok
                                   << QString() << QString();
        // The user is one blank, not an empty string: the check must look at the trimmed text, or
        // a blank name would pass.
        QTest::newRow("no user") << 2 << entries(" ", "Иванов", "Адрес", "Магазин", "a@b.ru") << ok << QString()
                                 << QStringLiteral("Введите значение \"Наименование организации\"!");
        QTest::newRow("no operator") << 2 << entries("ООО", "", "Адрес", "Магазин", "a@b.ru") << ok << QString()
                                     << QStringLiteral("Введите значение \"Имя оператора\"!");
        // Address and place may be missing together without a question. FFD 1.0 does not need the
        // e-mail either, so nothing is refused here.
        QTest::newRow("no address, no place, FFD 1.0") << 1 << entries("ООО", "Иванов", "", "", "") << ok
                                                       << QString() << QString();
        // The e-mail is filled in this time, since FFD 1.05 would refuse its absence and hide what
        // the row is about.
        QTest::newRow("no address, no place, FFD 1.05") << 2 << entries("ООО", "Иванов", "", "", "a@b.ru") << ok
                                                        << QString() << QString();
        // The two fields do not depend on each other evenly: a place without an address is refused
        // outright, while an address without a place leads to a question.
        QTest::newRow("place without address") << 2 << entries("ООО", "Иванов", "", "Магазин", "a@b.ru") << ok
                                               << QString() << QStringLiteral("Введите значение \"Адрес организации\"!");
        QTest::newRow("empty place accepted") << 2 << entries("ООО", "Иванов", "Адрес", "", "a@b.ru") << ok << place
                                              << QString();
        // Cancel on this question ends in a refusal that names the field, unlike Cancel on the INN
        // page, which aborts silently.
        QTest::newRow("empty place declined") << 2 << entries("ООО", "Иванов", "Адрес", "", "a@b.ru") << cancel
                                              << place << QStringLiteral("Введите значение \"Место расчетов\"!");
        // The prepared Cancel works as a trap: if the place question came up under FFD 1.0, the
        // answer would turn into a refusal and the row would fail.
        QTest::newRow("FFD 1.0 asks nothing") << 1 << entries("ООО", "Иванов", "Адрес", "", "") << cancel
                                              << QString() << QString();
        // 255 falls on the same side as FFD 1.05 and 1.2, so a missing e-mail is refused before a
        // version has been chosen.
        QTest::newRow("FFD not chosen counts as newer") << 255 << entries("ООО", "Иванов", "Адрес", "Магазин", "")
                                                        << ok << QString()
                                                        << QStringLiteral("Введите значение \"E-mail отправителя\"!");
        QTest::newRow("no e-mail") << 4 << entries("ООО", "Иванов", "Адрес", "Магазин", "") << ok << QString()
                                   << QStringLiteral("Введите значение \"E-mail отправителя\"!");
        // The OFD page answers the same (one check for both).
        QTest::newRow("e-mail of one blank") << 2 << entries("ООО", "Иванов", "Адрес", "Магазин", " ") << ok
                                             << QString() << QStringLiteral("Введите значение \"E-mail отправителя\"!");
        // The three rows that expect this text have no at sign, one at index 0 and one as the last
        // character; there must be text on both sides of it.
        const QString badEmail = QStringLiteral("Введен некорректный E-mail отправителя");
        QTest::newRow("e-mail without at") << 2 << entries("ООО", "Иванов", "Адрес", "Магазин", "ab.ru") << ok
                                           << QString() << badEmail;
        QTest::newRow("e-mail starts with at") << 2 << entries("ООО", "Иванов", "Адрес", "Магазин", "@b.ru") << ok
                                               << QString() << badEmail;
        QTest::newRow("e-mail ends with at") << 2 << entries("ООО", "Иванов", "Адрес", "Магазин", "ab@") << ok
                                             << QString() << badEmail;
        // The first at sign of "a@b@" is at index 1 of four characters, so it has text on both
        // sides and the one at the end is not held against it.
        QTest::newRow("second at may end it") << 2 << entries("ООО", "Иванов", "Адрес", "Магазин", "a@b@") << ok
                                              << QString() << QString();
        QTest::newRow("bad cashier INN")
            << 2 << entries("ООО", "Иванов", "Адрес", "Магазин", "a@b.ru", QStringLiteral("500100732258")) << ok
            << QString() << QStringLiteral("Введен невалидный \"ИНН кассира\" !");
        // Three digits fail on length, with the same text as a wrong check digit.
        QTest::newRow("short cashier INN")
            << 2 << entries("ООО", "Иванов", "Адрес", "Магазин", "a@b.ru", QStringLiteral("123")) << ok << QString()
            << QStringLiteral("Введен невалидный \"ИНН кассира\" !");
        // The edit takes any character: a letter is an invalid INN, not a conversion error.
        QTest::newRow("cashier INN with a letter")
            << 2 << entries("ООО", "Иванов", "Адрес", "Магазин", "a@b.ru", QStringLiteral("50010073225x")) << ok
            << QString() << QStringLiteral("Введен невалидный \"ИНН кассира\" !");
        // The third character is the letter O, easily read as a zero. A length of ten alone must
        // not let it through.
        QTest::newRow("cashier INN of ten with a letter")
            << 2 << entries("ООО", "Иванов", "Адрес", "Магазин", "a@b.ru", QStringLiteral("77O7083893")) << ok
            << QString() << QStringLiteral("Введен невалидный \"ИНН кассира\" !");
    }
    void validateUserParams()
    {
        QFETCH(int, ffd);
        QFETCH(QStringList, entries);
        QFETCH(int, answer);
        QFETCH(QString, box);
        QFETCH(QString, refusal);
        // The version is a choice made on another page, so the check takes it from the record and
        // not from a control of this page.
        Controller().RegParams.FFD = ffd;
        // FormShow is deliberately not called: it would fill edits that the row leaves empty from
        // the register.
        TfmUserParams page;
        // The order must match the entries column, as the loop below pairs the two by index.
        QLineEdit *edits[] = {page.edtUser, page.edtOperator, page.edtAddress,
                              page.edtPaymentPlace, page.edtSenderEmail, page.edtCashierINN};
        for (int i = 0; i < 6; ++i)
            edits[i]->setText(entries.at(i));
        // Prepared beforehand, because the question is asked and answered inside
        // ValidateUserParams. When no question comes up, the answer stays unused.
        m_emu.boxes->answer(QMessageBox::StandardButton(answer));
        QCOMPARE(WizardFixture::refusal([&page] { page.ValidateUserParams(); }), refusal);
        // A refusal reaches the test as text and not through the boxes, so this counts the place
        // question alone.
        QCOMPARE(m_emu.boxes->shown.size(), box.isEmpty() ? 0 : 1);
        // The list may be empty, and first() on an empty list is not allowed.
        if (!box.isEmpty()) {
            QCOMPARE(m_emu.boxes->shown.first().caption, QStringLiteral("Внимание"));
            QCOMPARE(m_emu.boxes->shown.first().text, box);
            QCOMPARE(m_emu.boxes->shown.first().icon, QMessageBox::Warning);
        }
    }

    // Typing stops at what the register's field takes; text pasted beyond it comes in whole and
    // Next refuses it with the field's limit, as it refuses a longer value the register shows:
    // never cut, and never the register's bare refusal.
    void userEditsTakeTheFieldSize_data()
    {
        // The object name, which the test looks up with findChild, and then the number of the
        // field in table 18 that sets the limit.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("label");
        // QtTest turns a plain string literal into a QString for a QString column, reading it as
        // UTF-8, so the Cyrillic labels need no wrapping.
        QTest::newRow("organisation") << "edtUser" << 7 << "Наименование организации";
        QTest::newRow("operator") << "edtOperator" << 8 << "Имя оператора";
        QTest::newRow("address") << "edtAddress" << 9 << "Адрес организации";
        QTest::newRow("place") << "edtPaymentPlace" << 14 << "Место расчетов";
        QTest::newRow("sender e-mail") << "edtSenderEmail" << 15 << "E-mail отправителя";
    }
    void userEditsTakeTheFieldSize()
    {
        QFETCH(QString, edit);
        QFETCH(int, field);
        QFETCH(QString, label);
        // The limit comes from the register's own table description, so the test holds no lengths
        // of its own.
        const int size = WizardFixture::fieldSize(18, field);
        QVERIFY(size > 0);
        // The other required fields get acceptable values, so that Next can have no reason to
        // refuse except the edit under test.
        Control::setTableValue(18, 1, 7, QStringLiteral("ООО"));
        Control::setTableValue(18, 1, 8, QStringLiteral("Иванов"));
        Control::setTableValue(18, 1, 9, QStringLiteral("Адрес"));
        Control::setTableValue(18, 1, 14, QStringLiteral("Магазин"));
        Controller().RegParams.FFD = 2;
        TfmUserParams page;
        page.show();
        page.FormShow();
        // Set by hand after FormShow, which leaves this edit empty; under FFD 1.05 Next would
        // otherwise refuse the missing e-mail in the other rows.
        page.edtSenderEmail->setText(QStringLiteral("a@b.ru"));
        QLineEdit *e = page.findChild<QLineEdit *>(edit);
        QVERIFY(e);
        e->clear();
        e->setFocus();
        // One keystroke more than fits: for a size of 64, 65 are sent and 64 characters remain.
        QTest::keyClicks(e, QString(size + 1, QLatin1Char('x')));
        QCOMPARE(e->text().size(), size);

        // Two characters plus size - 1 make size + 1, one too many. The leading "a@" keeps the
        // text acceptable as an e-mail, so that row is refused for its length and not for its
        // form.
        const QString longer = QStringLiteral("a@") + QString(size - 1, QLatin1Char('x'));
        e->clear();
        QGuiApplication::clipboard()->setText(longer);
        // A plain maxLength on a QLineEdit would cut the pasted text to fit, and the operator
        // might not notice the loss.
        e->paste();
        QCOMPARE(e->text(), longer);
        const QString tooLong = QStringLiteral("Значение \"%1\" слишком длинное. Максимальная длина: %2").arg(label).arg(size);
        QCOMPARE(WizardFixture::refusal([&page] { page.Next(); }), tooLong);
        // The blanks around a value are no part of it.
        e->setText(QLatin1Char(' ') + longer.left(size) + QLatin1Char(' '));
        // The text is size + 2 characters long with its blanks and exactly size without them. It
        // passes, so the limit is inclusive and measured after trimming.
        QCOMPARE(WizardFixture::refusal([&page] { page.Next(); }), QString());

        if (field == 15)
            return; // the page never shows the register's sender address
        Control::setTableValue(18, 1, field, longer);
        // The Next that went through has stored its values in the record, and those win over table
        // 18. Without a fresh record FormShow would not show the long register value. The reset
        // also drops FFD, hence the line after it.
        Controller().RegParams = TRegParams();
        Controller().RegParams.FFD = 2;
        page.FormShow();
        QCOMPARE(e->text(), longer);
        QCOMPARE(WizardFixture::refusal([&page] { page.Next(); }), tooLong);
    }

    // The record's values when set, else the register's table 18; the e-mail only from the record.
    void userShowAndNext()
    {
        Control::setTableValue(18, 1, 7, QStringLiteral("ООО Регистр"));
        Control::setTableValue(18, 1, 8, QStringLiteral("Кассир Регистра"));
        Control::setTableValue(18, 1, 9, QStringLiteral("Адрес Регистра"));
        Control::setTableValue(18, 1, 14, QStringLiteral("Место Регистра"));
        // Filled so that the empty e-mail edit below proves that the register's address is passed
        // over, not that there was none.
        Control::setTableValue(18, 1, 15, QStringLiteral("reg@b.ru"));
        // A reference and not a copy, so that the checks after Next see what the page stored.
        TRegParams &R = Controller().RegParams;
        R.FFD = 2;
        // Two fields are set in the record and two are not, which shows that the source is chosen
        // field by field: operator and place come from the record, user and address from the
        // register.
        R.Cashier = QStringLiteral("Петров");
        R.PayPlace = QStringLiteral("Киоск");
        TfmUserParams page;
        // Entered before FormShow to show that the show leaves this edit alone.
        page.edtCashierINN->setText(QStringLiteral("500100732259"));
        page.FormShow();
        QCOMPARE(page.edtUser->text(), QStringLiteral("ООО Регистр"));
        QCOMPARE(page.edtOperator->text(), QStringLiteral("Петров"));
        QCOMPARE(page.edtAddress->text(), QStringLiteral("Адрес Регистра"));
        QCOMPARE(page.edtPaymentPlace->text(), QStringLiteral("Киоск"));
        QCOMPARE(page.edtSenderEmail->text(), QString());
        QCOMPARE(page.edtCashierINN->text(), QStringLiteral("500100732259"));

        // Kept without the blanks around them, as the report reads the register's values.
        page.edtUser->setText(QStringLiteral("  ООО Регистр "));
        // A tab counts as a blank too and is trimmed with the rest.
        page.edtOperator->setText(QStringLiteral("\tПетров "));
        page.edtAddress->setText(QStringLiteral(" Адрес Регистра"));
        page.edtPaymentPlace->setText(QStringLiteral("Киоск  "));
        page.edtSenderEmail->setText(QStringLiteral(" shop@b.ru "));
        page.edtCashierINN->setText(QStringLiteral(" 500100732259 "));
        // Reset first, so that a value left from earlier cannot pass for the page's own choice.
        Controller().NextPageClass = nullptr;
        QCOMPARE(WizardFixture::refusal([&page] { page.Next(); }), QString());
        QCOMPARE(Controller().NextPageClass, PageClass<TfmINN>());
        QCOMPARE(R.User, QStringLiteral("ООО Регистр"));
        QCOMPARE(R.Cashier, QStringLiteral("Петров"));
        QCOMPARE(R.Address, QStringLiteral("Адрес Регистра"));
        QCOMPARE(R.PayPlace, QStringLiteral("Киоск"));
        QCOMPARE(R.SenderEmail, QStringLiteral("shop@b.ru"));
        QCOMPARE(R.CashierINN, QStringLiteral("500100732259"));

        // Entries survive the next show; a refused Next stores nothing.
        page.edtUser->clear();
        // Clearing an edit does not touch the record until Next runs, so the show can fill the
        // name in again.
        page.FormShow();
        QCOMPARE(page.edtUser->text(), QStringLiteral("ООО Регистр"));
        page.edtOperator->clear();
        // All checks come before the first store; otherwise the empty operator would already have
        // replaced the one in the record.
        QVERIFY(!WizardFixture::refusal([&page] { page.Next(); }).isEmpty());
        QCOMPARE(R.Cashier, QStringLiteral("Петров"));
    }

    // An older register lacks the place field: it reads as empty instead of failing the show.
    // Nor has it a sender address field: the page asks for neither and keeps neither.
    void userShowOnRegisterWithoutPlace()
    {
        // Replaces the profile that init started. It must come before the table value is set and
        // the page is built, so that both meet the older register.
        m_emu.start(QStringLiteral("legacy"));
        Control::setTableValue(18, 1, 7, QStringLiteral("ООО Старый"));
        // On a register with both fields this version would demand an e-mail and ask about the
        // empty place, so the quiet Next below shows that the missing fields switch both checks
        // off.
        Controller().RegParams.FFD = 2;
        TfmUserParams page;
        // Old text in the edit shows that FormShow empties it and does not merely skip it.
        page.edtPaymentPlace->setText(QStringLiteral("прежнее"));
        QCOMPARE(WizardFixture::refusal([&page] { page.FormShow(); }), QString());
        QCOMPARE(page.edtUser->text(), QStringLiteral("ООО Старый"));
        QCOMPARE(page.edtPaymentPlace->text(), QString());
        QVERIFY(!page.edtPaymentPlace->isEnabled());
        QVERIFY(!page.edtSenderEmail->isEnabled());
        page.edtOperator->setText(QStringLiteral("Иванов"));
        page.edtAddress->setText(QStringLiteral("Адрес"));
        QCOMPARE(WizardFixture::refusal([&page] { page.Next(); }), QString());
        QVERIFY(m_emu.boxes->shown.isEmpty());
        // setText works on disabled edits as well. Next must drop both values, as the register has
        // no field to keep them in.
        page.edtPaymentPlace->setText(QStringLiteral("Магазин"));
        page.edtSenderEmail->setText(QStringLiteral("a@b.ru"));
        QCOMPARE(WizardFixture::refusal([&page] { page.Next(); }), QString());
        QVERIFY(Controller().RegParams.PayPlace.isEmpty());
        QVERIFY(Controller().RegParams.SenderEmail.isEmpty());
        QCOMPARE(Controller().RegParams.Address, QStringLiteral("Адрес"));
    }

    void innShow_data()
    {
        // The first three columns are the situation, the others what the page must make of it.
        QTest::addColumn<bool>("firstTime");
        QTest::addColumn<bool>("newFN");
        QTest::addColumn<bool>("yur");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<int>("innLength");
        QTest::addColumn<bool>("fromRegister");
        QTest::addColumn<QString>("registerINN");
        const QString inn10 = QStringLiteral("7701234567"), inn12 = WizardFixture::inn();
        // Nothing is taken over from the register on a first registration, though it holds an INN;
        // the taxpayer kind alone sets the length, 12 for a person and 10 for a legal entity.
        QTest::newRow("first registration, person") << true << false << false << true << 12 << false << inn10;
        QTest::newRow("first registration, legal entity") << true << false << true << true << 10 << false << inn10;
        QTest::newRow("new FN") << false << true << true << true << 10 << true << inn10;
        // Re-registration without a new FN locks both edits on the register's values.
        QTest::newRow("re-registration") << false << false << false << false << 12 << true << inn10;
        // The client type limits typing only: a register's 12-digit INN is shown whole.
        QTest::newRow("re-registration, legal entity, 12 digits") << false << false << true << false << 12 << true
                                                                  << inn12;
        // A limit of 10 would cut the register's INN to its first ten digits, so it rises to 12
        // although the client is a legal entity.
        QTest::newRow("new FN, legal entity, 12 digits") << false << true << true << true << 12 << true << inn12;
    }
    void innShow()
    {
        QFETCH(bool, firstTime);
        QFETCH(bool, newFN);
        QFETCH(bool, yur);
        QFETCH(bool, editable);
        QFETCH(int, innLength);
        QFETCH(bool, fromRegister);
        QFETCH(QString, registerINN);
        // Padding blanks as a register may hold them; the edit must show the number without them,
        // or they would count towards its length.
        Control::setTableValue(18, 1, 2, registerINN + QStringLiteral("  "));
        Control::setTableValue(18, 1, 3, QStringLiteral(" 0000000001012345"));
        TRegParams &R = Controller().RegParams;
        R.FirstTime = firstTime;
        R.NewFN = newFN;
        Controller().Yur = yur;
        TfmINN page;
        // Old text, which a first registration must clear and the other cases must replace.
        page.edtINN->setText(QStringLiteral("999"));
        page.FormShow();
        // The page itself is never shown here, so isVisible() would be false in any case;
        // isVisibleTo() tells whether the label would appear along with the page. It explains
        // locked edits and is hidden when they are open.
        QCOMPARE(page.lblInfo->isVisibleTo(&page), !editable);
        QCOMPARE(page.edtINN->isEnabled(), editable);
        QCOMPARE(page.edtRNM->isEnabled(), editable);
        QCOMPARE(page.edtINN->maxLength(), innLength);
        QCOMPARE(page.edtRNM->maxLength(), 20);
        QCOMPARE(page.edtINN->text(), fromRegister ? registerINN : QString());
        QCOMPARE(page.edtRNM->text(), fromRegister ? QStringLiteral("0000000001012345") : QString());
    }

    // Only digits can be typed, and no more than the taxpayer kind allows.
    void innTyping()
    {
        Controller().RegParams.FirstTime = true;
        Controller().Yur = true;
        TfmINN page;
        page.FormShow();
        // The letter is dropped, which leaves eleven digits, and the limit of ten drops the last
        // 1.
        QTest::keyClicks(page.edtINN, QStringLiteral("12a345678901"));
        QCOMPARE(page.edtINN->text(), QStringLiteral("1234567890"));
        // Without the dash and the blank there are 22 digits, of which the first 20 stay.
        QTest::keyClicks(page.edtRNM, QStringLiteral("00-01 123456789012345678"));
        QCOMPARE(page.edtRNM->text(), QStringLiteral("00011234567890123456"));

        // A new FN: the register's 12-digit INN is shown whole; typed anew, the limit holds.
        Control::setTableValue(18, 1, 2, WizardFixture::inn());
        Controller().RegParams.FirstTime = false;
        Controller().RegParams.NewFN = true;
        page.FormShow();
        QCOMPARE(page.edtINN->text(), WizardFixture::inn());
        // Emptied by keyboard as an operator would do it. The limit widened for the register's 12
        // digits must fall back to 10, so the last two of the twelve typed digits are lost.
        page.edtINN->selectAll();
        QTest::keyClick(page.edtINN, Qt::Key_Backspace);
        QTest::keyClicks(page.edtINN, QStringLiteral("123456789012"));
        QCOMPARE(page.edtINN->text(), QStringLiteral("1234567890"));
    }

    void innNext_data()
    {
        QTest::addColumn<QString>("inn");
        QTest::addColumn<QString>("rnm");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("warned");
        QTest::addColumn<QString>("refusal");
        const QString inn = WizardFixture::inn();
        const QString rnm = WizardFixture::rnm();
        // Cancel is prepared although no warning is expected: one that came up by mistake would
        // abort Next and fail the row.
        QTest::newRow("valid") << inn << rnm << int(QMessageBox::Cancel) << false << QString();
        // The first eleven digits give a weighted sum of 282, which leaves 7 when divided by 11,
        // but the number ends in 8.
        QTest::newRow("INN check digit") << QStringLiteral("123456789048") << rnm << int(QMessageBox::Ok) << false
                                         << QStringLiteral("Введен некорректный ИНН!");
        QTest::newRow("INN length") << QStringLiteral("12345") << rnm << int(QMessageBox::Ok) << false
                                    << QStringLiteral("Введен некорректный ИНН!");
        // A missing RNM is refused outright; the question whether to go on is kept for one that is
        // there but does not fit.
        QTest::newRow("no RNM") << inn << QString() << int(QMessageBox::Ok) << false << QStringLiteral("Введите РНМ!");
        QTest::newRow("RNM of another register, OK") << inn << QStringLiteral("0000000001000000")
                                                     << int(QMessageBox::Ok) << true << QString();
        // "<abort>" stands for the silent abort: the operator has just answered the question, so
        // no further message follows.
        QTest::newRow("RNM of another register, Cancel") << inn << QStringLiteral("0000000001000000")
                                                         << int(QMessageBox::Cancel) << true << QStringLiteral("<abort>");
    }
    void innNext()
    {
        QFETCH(QString, inn);
        QFETCH(QString, rnm);
        QFETCH(int, answer);
        QFETCH(bool, warned);
        QFETCH(QString, refusal);
        // On a first registration the edits start empty and open, so the values checked are those
        // of the row.
        Controller().RegParams.FirstTime = true;
        TfmINN page;
        page.FormShow();
        page.edtINN->setText(inn);
        page.edtRNM->setText(rnm);
        m_emu.boxes->answer(QMessageBox::StandardButton(answer));
        Controller().NextPageClass = nullptr;
        QCOMPARE(WizardFixture::refusal([&page] { page.Next(); }), refusal);
        QCOMPARE(m_emu.boxes->shown.size(), warned ? 1 : 0);
        if (warned) {
            const MessageRequest &box = m_emu.boxes->shown.first();
            QCOMPARE(box.caption, QStringLiteral("Внимание!"));
            QCOMPARE(box.text, QStringLiteral("Введен некорректный РНМ для данной ККТ\r\nВсе равно продолжить?"));
            // Cancel is the default, so pressing Enter without reading does not accept a number
            // that does not fit.
            QCOMPARE(box.defaultButton, QMessageBox::Cancel);
            QCOMPARE(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);
        }
        // INN, RNM and the next page are set together or not at all. The empty strings expected
        // after a refusal also rely on the record being empty when the row starts.
        const bool stored = refusal.isEmpty();
        QCOMPARE(Controller().RegParams.INN, stored ? inn : QString());
        QCOMPARE(Controller().RegParams.RNM, stored ? rnm : QString());
        QCOMPARE(Controller().NextPageClass != nullptr, stored);
    }

    // Re-registration: the disabled edits hold the register's values and Next checks them.
    void innReregistrationChecksRegisterValues()
    {
        // Tax system bit 0 and no modes, agent bits or automat number. The register then holds the
        // fixture's INN and RNM.
        WizardFixture::registerDevice(1, 0, 0, 0, QString());
        Controller().RegParams.FirstTime = false;
        TfmINN page;
        page.FormShow();
        QCOMPARE(page.edtINN->text(), WizardFixture::inn());
        QCOMPARE(page.edtRNM->text(), WizardFixture::rnm());
        QCOMPARE(WizardFixture::refusal([&page] { page.Next(); }), QString());
        // The number was calculated for this very register, so the warning has no cause to appear.
        QVERIFY(m_emu.boxes->shown.isEmpty());
        QCOMPARE(Controller().RegParams.RNM, WizardFixture::rnm());
    }

    // In the frame: user data, then INN and RNM, then the work modes; Back shows the entries again.
    void flowThroughFrame()
    {
        TRegParams &R = Controller().RegParams;
        R.FirstTime = true;
        R.FFD = 2;
        TWizardSetup setup;
        // The work modes are listed before the INN page on purpose: the frame must follow the page
        // class that Next names and not the order of this list.
        setup.Pages = {TPageEntry::Of<TfmUserParams>(), TPageEntry::Of<TfmWorkMode>(), TPageEntry::Of<TfmINN>()};
        TfmMain frame(setup);
        frame.show();
        // The casts hold because the indexes follow the list above: 0 is the user data, 2 the INN
        // page.
        auto *user = static_cast<TfmUserParams *>(frame.Pages()->GetItem(0));
        auto *inn = static_cast<TfmINN *>(frame.Pages()->GetItem(2));
        QCOMPARE(Controller().CurrentPage, user);
        user->edtUser->setText(QStringLiteral("ООО Ромашка"));
        user->edtOperator->setText(QStringLiteral("Иванов"));
        // Address and place stay empty together, which passes without a question even under FFD
        // 1.05.
        user->edtSenderEmail->setText(QStringLiteral("a@b.ru"));
        frame.btnNextClick();
        QCOMPARE(Controller().CurrentPage, inn);
        inn->edtINN->setText(WizardFixture::inn());
        inn->edtRNM->setText(WizardFixture::rnm());
        frame.btnNextClick();
        QCOMPARE(Controller().CurrentPage, frame.Pages()->GetItem(1));
        QVERIFY(m_emu.boxes->shown.isEmpty());
        // Back retraces the pages visited, from item 1 to item 2 to item 0, not the list.
        frame.btnPrevClick();
        QCOMPARE(Controller().CurrentPage, inn);
        QCOMPARE(inn->edtINN->text(), WizardFixture::inn());
        frame.btnPrevClick();
        QCOMPARE(Controller().CurrentPage, user);
        QCOMPARE(user->edtSenderEmail->text(), QStringLiteral("a@b.ru"));
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the class is declared in a source file and not in a header.
QTEST_MAIN(TestUserINNPages)
#include "tst_UserINNPages.moc"
