// Number fields: the one conversion error in the operator's language, naming the field as a
// screen reader does and, for a bounded field, its range.

#include "support/ShellFixture.h"

#include "shell/core/FieldNumbers.h"
#include "shell/core/LangUtils.h"
#include "shell/core/UserError.h"
#include "shell/forms/FieldValues.h"
#include "shell/forms/SpinBoxes.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScopeGuard>
#include <QSpinBox>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <limits>

namespace {

// Turns the outcome of a conversion into one string, so a single comparison covers both cases: the
// message of the UserError, or the marker "(accepted)" if nothing was thrown. Another type of
// exception is not caught here and goes on to the caller.
QString refusal(const std::function<void()> &Convert)
{
    try {
        Convert();
    } catch (const UserError &e) {
        return e.message();
    }
    return QStringLiteral("(accepted)");
}

} // namespace

class tst_FieldValues : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_env;

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<ShellFixture>();
        BindTranslationDomain();
    }
    void init() { m_env->reset(); }
    // refusals() selects a language for each of its rows; Russian is put back once all tests are
    // done.
    void cleanupTestCase() { UseLanguage(QStringLiteral("RU")); }

    // The name comes from the accessible name, else the buddy label (mnemonic and colon
    // dropped, also when the label sits a level up), else the hint.
    void fieldName()
    {
        QWidget form;
        auto *grid = new QGridLayout(&form);
        // The edit sits in this inner widget while its label belongs to the form, so a search
        // among the edit's siblings alone would not find the label.
        auto *inner = new QWidget(&form);
        auto *innerGrid = new QGridLayout(inner);
        auto *labelled = new QLineEdit(inner);
        // The ampersand marks the shortcut letter and the colon is only for display; the name read
        // from this label is "Номер документа".
        auto *label = new QLabel(QStringLiteral("&Номер документа:"), &form);
        label->setBuddy(labelled);
        grid->addWidget(label, 0, 0);
        grid->addWidget(inner, 0, 1);
        innerGrid->addWidget(labelled, 0, 0);
        auto *named = new QLineEdit(&form);
        named->setAccessibleName(QStringLiteral("Сумма"));
        auto *hinted = new QLineEdit(&form);
        hinted->setToolTip(QStringLiteral("TagNumber"));
        QCOMPARE(FieldName(labelled), QStringLiteral("Номер документа"));
        QCOMPARE(FieldName(named), QStringLiteral("Сумма"));
        QCOMPARE(FieldName(hinted), QStringLiteral("TagNumber"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind"); // 0 integer, 1 byte, 2 number, 3 64-bit integer, 4 integer of no field
        QTest::addColumn<QString>("expected");
        // For an unbounded field the range is named only when the text is an integer that does not
        // fit; "abc" gets the short message. A bounded field names its range in both cases, as the
        // rows "byte 256" and "byte abc" show.
        const QString intRange = QStringLiteral(" не является целым числом от -2147483648 до 2147483647");
        // A pasted text is quoted by its first 40 characters.
        const QString nines = QString(40, QLatin1Char('9')) + QChar(0x2026);
        QTest::newRow("abc") << "RU" << "abc" << 0 << "Поле \"Номер\": \"abc\" не является целым числом";
        QTest::newRow("fraction") << "RU" << "1.5" << 0 << "Поле \"Номер\": \"1.5\" не является целым числом";
        // One more than the largest int, 2147483647.
        QTest::newRow("beyond int") << "RU" << "2147483648" << 0 << "Поле \"Номер\": \"2147483648\"" + intRange;
        // One less than the smallest int. The blanks do not stop the text from being read as an
        // integer, but the message quotes it as typed, blanks included.
        QTest::newRow("below int") << "RU" << " -2147483649 " << 0 << "Поле \"Номер\": \" -2147483649 \"" + intRange;
        QTest::newRow("1024 digits") << "RU" << QString(1024, QLatin1Char('9')) << 0
                                     << "Поле \"Номер\": \"" + nines + "\"" + intRange;
        // One more than the largest 64-bit integer, so the message names the 64-bit range instead
        // of the int range.
        QTest::newRow("beyond int64") << "RU" << "9223372036854775808" << 3
                                      << "Поле \"Номер\": \"9223372036854775808\" не является целым числом от "
                                         "-9223372036854775808 до 9223372036854775807";
        // 41 characters are one over the limit: 40 are quoted and an ellipsis follows. The next
        // row has exactly 40 and is quoted whole, without the ellipsis.
        QTest::newRow("long abc") << "RU" << QString(41, QLatin1Char('x')) << 0
                                  << "Поле \"Номер\": \"" + QString(40, QLatin1Char('x')) + QChar(0x2026)
                                         + "\" не является целым числом";
        QTest::newRow("40 characters whole") << "RU" << QString(40, QLatin1Char('x')) << 2
                                             << "Поле \"Номер\": \"" + QString(40, QLatin1Char('x'))
                                                    + "\" не является числом";
        // The "x" that spoils the number is character 1025 and falls behind the cut, so the
        // message shows nothing but nines.
        QTest::newRow("long number") << "RU" << QString(1024, QLatin1Char('9')) + "x" << 2
                                     << "Поле \"Номер\": \"" + nines + "\" не является числом";
        // FieldInt gets a bare text and no widget, so there is no field to name and the message
        // begins with the quoted text.
        QTest::newRow("no field, abc") << "RU" << "abc" << 4 << "\"abc\" не является целым числом";
        QTest::newRow("no field, beyond int") << "RU" << QString(1024, QLatin1Char('9')) << 4 << "\"" + nines + "\"" + intRange;
        // 256 and the -1 of the next row are the nearest values outside 0 to 255, one on each
        // side.
        QTest::newRow("byte 256") << "RU" << "256" << 1 << "Поле \"Номер\": \"256\" не является целым числом от 0 до 255";
        QTest::newRow("byte -1") << "RU" << "-1" << 1 << "Поле \"Номер\": \"-1\" не является целым числом от 0 до 255";
        QTest::newRow("byte abc") << "RU" << "abc" << 1 << "Поле \"Номер\": \"abc\" не является целым числом от 0 до 255";
        QTest::newRow("number abc") << "RU" << "abc" << 2 << "Поле \"Номер\": \"abc\" не является числом";
        // Only the sentence around it is translated. The field name comes from the widget and
        // stays as it was set.
        QTest::newRow("English integer") << "EN" << "abc" << 0 << "Field \"Номер\": \"abc\" is not an integer";
        QTest::newRow("English byte") << "EN" << "256" << 1 << "Field \"Номер\": \"256\" is not an integer from 0 to 255";
        QTest::newRow("English number") << "EN" << "x" << 2 << "Field \"Номер\": \"x\" is not a number";
        QTest::newRow("English beyond int") << "EN" << "2147483648" << 0
                                            << "Field \"Номер\": \"2147483648\" is not an integer from -2147483648 to "
                                               "2147483647";
        QTest::newRow("English no field") << "EN" << "99999999999" << 4
                                          << "\"99999999999\" is not an integer from -2147483648 to 2147483647";
    }
    void refusals()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        // Selected before the conversion, so that the message comes out in the language of the
        // row.
        UseLanguage(language);
        QLineEdit edit(text);
        edit.setAccessibleName(QStringLiteral("Номер"));
        // The converted values are dropped because every row expects a refusal; a text that was
        // accepted would yield "(accepted)" and fail the comparison.
        const QString message = refusal([&] {
            if (kind == 0)
                IntOf(&edit);
            else if (kind == 1)
                IntOf(&edit, 0, 255);
            else if (kind == 2)
                FloatOf(&edit);
            else if (kind == 3)
                Int64Of(&edit);
            else
                FieldInt(text);
        });
        QCOMPARE(message, expected);
    }

    void acceptsBlanksAround()
    {
        // 255 is the upper bound itself, so this also shows that the range includes its ends.
        QLineEdit edit(QStringLiteral(" 255 "));
        QCOMPARE(IntOf(&edit, 0, 255), 255);
        // Far below the smallest int, so the value survives only if it is read with the full 64
        // bits.
        edit.setText(QStringLiteral("-9000000000"));
        QCOMPARE(Int64Of(&edit), Q_INT64_C(-9000000000));
    }

    // Decimals such as a quantity: '.' and ',' are both the point under any locale, and no group
    // separator is read ("0,375" under the C locale once came out as 375).
    void decimals_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        QTest::newRow("C 0,375") << "C" << "0,375" << true << 0.375;
        QTest::newRow("C 0.375") << "C" << "0.375" << true << 0.375;
        QTest::newRow("C 1,5") << "C" << "1,5" << true << 1.5;
        QTest::newRow("C -2,5 blanks") << "C" << " -2,5 " << true << -2.5;
        QTest::newRow("C 1 000") << "C" << "1 000" << false << 0.0;
        // Comma and dot both stand for the decimal point, so this text has two of them and is
        // refused; it is not read as 1000.5.
        QTest::newRow("C 1,000.5") << "C" << "1,000.5" << false << 0.0;
        QTest::newRow("en_US 0,375") << "en_US" << "0,375" << true << 0.375;
        QTest::newRow("ru_RU 0,375") << "ru_RU" << "0,375" << true << 0.375;
        QTest::newRow("ru_RU 0.375") << "ru_RU" << "0.375" << true << 0.375;
        QTest::newRow("ru_RU 1 000") << "ru_RU" << "1 000" << false << 0.0;
        // U+00A0 is the separator that the Russian locale itself puts between groups of digits,
        // and it is refused just like the ordinary blank above.
        QTest::newRow("ru_RU 1 000 no-break") << "ru_RU" << QStringLiteral("1\u00a0000") << false << 0.0;
        // Qt's own conversion to double accepts "inf", so it takes a separate check to refuse it.
        QTest::newRow("inf") << "C" << "inf" << false << 0.0;
        // An empty field is an error and does not count as 0.
        QTest::newRow("empty") << "C" << "" << false << 0.0;
    }
    void decimals()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(double, value);
        // A default-constructed QLocale takes the current default, which the guard below restores
        // even when a comparison ends the function early.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        QLineEdit edit(text);
        edit.setAccessibleName(QStringLiteral("Количество"));
        // Keeps its 0 when the conversion throws, since the assignment is then never reached; it
        // is compared only for accepted rows.
        double read = 0;
        const QString message = refusal([&] { read = FloatOf(&edit); });
        if (accepted) {
            // Compared before the value, so an unexpected refusal is reported with its message and
            // not as a wrong number.
            QCOMPARE(message, QStringLiteral("(accepted)"));
            QCOMPARE(read, value);
        } else {
            QCOMPARE(message, QStringLiteral("Поле \"Количество\": \"%1\" не является числом").arg(text));
        }
    }

    // The pages' spin boxes: the driver's integer inputs take any int, negative ones included, so
    // a register's refusal can be tried; a bounded one keeps to its range.
    void spinBoxes_data()
    {
        QTest::addColumn<int>("kind"); // 0 whole range, 1 whole range with a hint, 2 bounded
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("hint");
        constexpr int lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
        QTest::newRow("whole range") << 0 << lowest << highest << 15 << QString();
        // A negative value together with a hint: the box must hold -3 unchanged and show the hint
        // as its tooltip.
        QTest::newRow("whole range, hint") << 1 << lowest << highest << -3 << QStringLiteral("Department");
        QTest::newRow("bounded") << 2 << 1 << 9 << 4 << QString();
    }
    void spinBoxes()
    {
        QFETCH(int, kind);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, value);
        QFETCH(QString, hint);
        QWidget page;
        // Only the bounded kind is given min and max. For the other two the row's limits are
        // purely the expected result: NewSpin has to choose the whole int range by itself.
        QSpinBox *box = kind == 0   ? NewSpin(&page, "seValue", value)
                        : kind == 1 ? NewSpin(&page, "seValue", "Department", value)
                                    : NewSpinBox(&page, "seValue", min, max, value);
        // The page is the parent and so owns the box, which is why nothing deletes it here.
        QCOMPARE(box->parent(), &page);
        QCOMPARE(box->objectName(), QStringLiteral("seValue"));
        QCOMPARE(box->minimum(), min);
        QCOMPARE(box->maximum(), max);
        QCOMPARE(box->value(), value);
        // The rows without a hint carry a null QString, which compares equal to an empty tooltip.
        QCOMPARE(box->toolTip(), hint);
    }
};

QTEST_MAIN(tst_FieldValues)
#include "tst_FieldValues.moc"
