// Stored control values: value names by form and control path, the kinds that are stored,
// the 4096-character cut, read-only and Tag 1000 exclusions, and unreadable stored values.

#include "support/ShellFixture.h"

#include "shell/forms/BaseForm.h"
#include "shell/forms/RadioGroup.h"
#include "shell/core/LangUtils.h"
#include "shell/forms/untControlParams.h"
#include "shell/forms/untTranslate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Creates a child under the object name that becomes the last step of its stored value name. The
// child joins the parent's layout only if one is already set, so the fixture gives each container
// its layout before adding to it.
template <class T> T *add(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    if (parent->layout())
        parent->layout()->addWidget(w);
    return w;
}

// Q_OBJECT gives this subclass a class name of its own in the meta-object system, so it is a combo
// box but not a plain QComboBox. resetTouchesOnlyPlainComboBoxes needs that difference.
class TComboBoxEx : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
};

// A small form: named and unnamed panels, every stored kind, read-only edits, a Tag 1000
// panel and a scroll area.
struct Fixture
{
    Fixture()
    {
        form.setObjectName(QStringLiteral("fmFixture"));
        new QVBoxLayout(&form);
        auto *pnlMain = add<QWidget>(&form, "pnlMain");
        new QVBoxLayout(pnlMain);
        edtText = add<QLineEdit>(pnlMain, "edtText");
        edtReadOnly = add<QLineEdit>(pnlMain, "edtReadOnly");
        edtReadOnly->setReadOnly(true);
        memNotes = add<QPlainTextEdit>(pnlMain, "memNotes");
        memLog = add<QPlainTextEdit>(pnlMain, "memLog");
        memLog->setReadOnly(true);
        cbKind = add<QComboBox>(pnlMain, "cbKind");
        cbKind->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        chkFlag = add<QCheckBox>(pnlMain, "chkFlag");
        rbFirst = add<QRadioButton>(pnlMain, "rbFirst");
        seCount = add<QSpinBox>(pnlMain, "seCount");
        seCount->setRange(0, 1000);
        rgMode = add<TRadioGroup>(pnlMain, "rgMode");
        rgMode->SetItems({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
        dtpDate = add<QDateTimeEdit>(pnlMain, "dtpDate");

        // The empty object name leaves an empty step in the path, so the edit inside is stored as
        // "fmFixture..edtInner", with two dots.
        auto *sheet = add<QWidget>(&form, ""); // unnamed, like a tab sheet made at run time
        new QVBoxLayout(sheet);
        edtInner = add<QLineEdit>(sheet, "edtInner");

        auto *pnlSecret = add<QWidget>(&form, "pnlSecret");
        new QVBoxLayout(pnlSecret);
        // The tag is set on the panel and not on the edit, so edtSecret shows that the exclusion
        // reaches the children of a tagged control.
        SetTag(pnlSecret, TagNotStored);
        edtSecret = add<QLineEdit>(pnlSecret, "edtSecret");

        auto *sbArea = add<QScrollArea>(&form, "sbArea");
        // Made without a parent because setWidget() below moves it under the scroll area's
        // viewport and hands over ownership. The viewport is an extra widget in the parent chain,
        // yet it must not appear in the value name, which is
        // "fmFixture.sbArea.pnlScroll.edtScrolled".
        auto *pnlScroll = new QWidget;
        pnlScroll->setObjectName(QStringLiteral("pnlScroll"));
        new QVBoxLayout(pnlScroll);
        edtScrolled = add<QLineEdit>(pnlScroll, "edtScrolled");
        sbArea->setWidget(pnlScroll);
    }

    // Held by value and parent, directly or through panels, of all the controls below. The raw
    // pointers therefore stay valid as long as the Fixture does and must not be deleted.
    QWidget form;
    QLineEdit *edtText, *edtReadOnly, *edtInner, *edtSecret, *edtScrolled;
    QPlainTextEdit *memNotes, *memLog;
    QComboBox *cbKind;
    QCheckBox *chkFlag;
    QRadioButton *rbFirst;
    QSpinBox *seCount;
    TRadioGroup *rgMode;
    QDateTimeEdit *dtpDate;
};

} // namespace

class tst_ControlParams : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_env;

    // Opens the user's ini store anew on each call. QSettings cannot be copied, so the object is
    // built directly in the caller's variable. Several objects on the same file see each other's
    // changes at once within the process, which lets a test write with one and read with another.
    static QSettings settings()
    {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tessel"), QStringLiteral("Tarvik"));
    }

private Q_SLOTS:
    // One environment serves the whole class; init() resets it before every test function and
    // every data row, so values stored by one do not reach the next.
    void initTestCase() { m_env = std::make_unique<ShellFixture>(); }
    void init() { m_env->reset(); }
    // Runs after every test function and data row. A form that outlives its test would still be
    // listed as a top-level widget and fail here.
    void cleanup() { QCOMPARE(QApplication::topLevelWidgets().size(), 0); }

    void valueNamesAndKinds()
    {
        Fixture f;
        QSettings s = settings();
        // The fixture is saved untouched, so this also shows that controls still at their initial
        // values get an entry.
        SaveControlParams(QStringLiteral("fmFixture"), &f.form, s);
        QStringList keys = s.allKeys();
        // Sorted so that the comparison does not depend on the order in which QSettings lists its
        // keys. A dot sorts before letters, which puts "fmFixture..edtInner" first.
        keys.sort();
        // Missing on purpose are edtReadOnly and memLog, which are read-only, and edtSecret, which
        // sits in the Tag 1000 panel.
        const QStringList expected{
            "fmFixture..edtInner",
            "fmFixture.pnlMain.cbKind",
            "fmFixture.pnlMain.chkFlag",
            "fmFixture.pnlMain.dtpDate",
            "fmFixture.pnlMain.edtText",
            "fmFixture.pnlMain.memNotes",
            "fmFixture.pnlMain.rbFirst",
            "fmFixture.pnlMain.rgMode",
            "fmFixture.pnlMain.seCount",
            "fmFixture.sbArea.pnlScroll.edtScrolled",
        };
        QCOMPARE(keys, expected);
    }

    // Saves from one Fixture and loads into a second one, so a value can pass between them only
    // through the settings.
    void roundTrip()
    {
        const QDateTime when(QDate(2024, 3, 15), QTime(10, 30, 0));
        {
            Fixture f;
            // 5000 characters are 904 more than the limit of 4096, so the tail must be lost.
            f.edtText->setText(QString(5000, QLatin1Char('x')));
            f.memNotes->setPlainText(QStringLiteral("строка 1\nстрока 2"));
            f.cbKind->setCurrentIndex(2);
            f.chkFlag->setChecked(true);
            f.rbFirst->setChecked(true);
            f.seCount->setValue(42);
            f.rgMode->SetItemIndex(1);
            f.dtpDate->setDateTime(when);
            f.edtInner->setText(QStringLiteral("inner"));
            f.edtScrolled->setText(QStringLiteral("scrolled"));
            // This edit and the read-only one below get a text that must not survive: both are
            // expected empty after the load.
            f.edtSecret->setText(QStringLiteral("12345"));
            f.edtReadOnly->setText(QStringLiteral("shown"));
            QSettings s = settings();
            SaveControlParams(QStringLiteral("fmFixture"), &f.form, s);
            // The cut is made when saving: the stored value itself is already 4096 characters
            // long.
            QCOMPARE(s.value(QStringLiteral("fmFixture.pnlMain.edtText")).toString().size(), 4096);
        }
        Fixture f;
        QSettings s = settings();
        LoadControlParams(QStringLiteral("fmFixture"), &f.form, s);
        QCOMPARE(f.edtText->text(), QString(4096, QLatin1Char('x')));
        // QLineEdit::setText() clears the modified flag, so loading has to set it again for the
        // text to count as typed. storedDefaultTexts covers the texts for which it stays clear.
        QVERIFY(f.edtText->isModified());
        QCOMPARE(f.edtText->cursorPosition(), 0); // a long text shows from its start
        QCOMPARE(f.memNotes->toPlainText(), QStringLiteral("строка 1\nстрока 2"));
        QCOMPARE(f.cbKind->currentIndex(), 2);
        QVERIFY(f.chkFlag->isChecked());
        QVERIFY(f.rbFirst->isChecked());
        QCOMPARE(f.seCount->value(), 42);
        QCOMPARE(f.rgMode->ItemIndex(), 1);
        QCOMPARE(f.dtpDate->dateTime(), when);
        QCOMPARE(f.edtInner->text(), QStringLiteral("inner"));
        QCOMPARE(f.edtScrolled->text(), QStringLiteral("scrolled"));
        QCOMPARE(f.edtSecret->text(), QString());
        QCOMPARE(f.edtReadOnly->text(), QString());
    }

    // A stored value that is the edit's default text in either language shows that default in
    // the language in use, still a default; any other text stays as typed, another edit's
    // default too.
    void storedDefaultTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("typed");
        // Trace of this row: the stored Russian text is the edit's own default, the language in
        // use is English, so the edit shows "String for printing" and is not marked as modified.
        QTest::newRow("Russian default in English") << "EN" << "Строка для печати" << "String for printing" << false;
        QTest::newRow("English default in Russian") << "RU" << "String for printing" << "Строка для печати" << false;
        QTest::newRow("its own language's default") << "EN" << "String for printing" << "String for printing" << false;
        QTest::newRow("typed") << "EN" << "Строка для печати 2" << "Строка для печати 2" << true;
        QTest::newRow("another edit's default") << "EN" << "Заголовок документа" << "Заголовок документа" << true;
        QTest::newRow("another edit's English default") << "RU" << "Document title" << "Document title" << true;
    }
    void storedDefaultTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(bool, typed);
        BindTranslationDomain();
        UseLanguage(language);
        // QCOMPARE leaves the function at the first mismatch, so the language is put back by a
        // guard and not by a last statement.
        const auto restore = qScopeGuard([] { UseLanguage(QStringLiteral("RU")); });
        QWidget form;
        form.setObjectName(QStringLiteral("fmDefaults"));
        // The edit starts with its Russian default, and the form is translated before the stored
        // value is loaded over it.
        auto *edit = new QLineEdit(QStringLiteral("Строка для печати"), &form);
        edit->setObjectName(QStringLiteral("edtStringForPrinting"));
        TranslateComponent(&form);
        QSettings s = settings();
        // Written directly and not through SaveControlParams, so the stored text can be in a
        // language other than the one in use.
        s.setValue(QStringLiteral("fmDefaults.edtStringForPrinting"), stored);
        LoadControlParams(QStringLiteral("fmDefaults"), &form, s);
        QCOMPARE(edit->text(), shown);
        // The modified flag tells a typed text from a default one: false for the default in either
        // language, true for everything else, even when the text shown equals the text stored.
        QCOMPARE(edit->isModified(), typed);
        QCOMPARE(edit->cursorPosition(), 0);
    }

    // valueNamesAndKinds checks that saving leaves these controls out; here loading has to apply
    // the same exclusions by itself.
    void excludedControlsAreNotRestored()
    {
        // Values of these names exist (written by hand): they are still not loaded.
        ShellFixture::store({});
        QSettings s = settings();
        s.setValue(QStringLiteral("fmFixture.pnlSecret.edtSecret"), QStringLiteral("999"));
        s.setValue(QStringLiteral("fmFixture.pnlMain.edtReadOnly"), QStringLiteral("typed"));
        s.setValue(QStringLiteral("fmFixture.pnlMain.memLog"), QStringLiteral("typed"));
        Fixture f;
        LoadControlParams(QStringLiteral("fmFixture"), &f.form, s);
        QCOMPARE(f.edtSecret->text(), QString());
        QCOMPARE(f.edtReadOnly->text(), QString());
        QCOMPARE(f.memLog->toPlainText(), QString());
    }

    void storedComboIndex_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("in range") << QVariant(2) << 2;
        // The box has three items, so the valid indexes are 0 to 2. A number outside them falls
        // back to the first item, neither to the last one nor to no selection.
        QTest::newRow("past the list") << QVariant(7) << 0;
        QTest::newRow("negative") << QVariant(-1) << 0;
        QTest::newRow("not a number: left as it is") << QVariant(QStringLiteral("abc")) << 1;
    }

    void storedComboIndex()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        QSettings s = settings();
        s.setValue(QStringLiteral("fmFixture.pnlMain.cbKind"), stored);
        s.sync();
        QSettings reread = settings(); // the value as it comes back from the file
        Fixture f;
        // Index 1 differs from both the stored 2 and the fallback 0, so a box that was left alone
        // can be told from one that was set or reset.
        f.cbKind->setCurrentIndex(1);
        LoadControlParams(QStringLiteral("fmFixture"), &f.form, reread);
        QCOMPARE(f.cbKind->currentIndex(), expected);
    }

    void unreadableValuesAreSkipped()
    {
        QSettings s = settings();
        s.setValue(QStringLiteral("fmFixture.pnlMain.seCount"), QStringLiteral("many"));
        s.setValue(QStringLiteral("fmFixture.pnlMain.chkFlag"), QStringLiteral("yes"));
        s.setValue(QStringLiteral("fmFixture.pnlMain.dtpDate"), QStringLiteral("soon"));
        // A list has no single text to put in an edit. An ini value with unquoted commas, such as
        // a, b, is read by QSettings as a list like this one.
        s.setValue(QStringLiteral("fmFixture.pnlMain.edtText"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        // The one good value among the bad ones: an unreadable entry must not end the load for the
        // remaining controls.
        s.setValue(QStringLiteral("fmFixture..edtInner"), QStringLiteral("still restored"));
        s.sync();
        QSettings reread = settings();
        Fixture f;
        // 5 here and "kept" below differ from what the controls start with, so a failed conversion
        // that wrote 0 or an empty text would be noticed.
        f.seCount->setValue(5);
        f.chkFlag->setChecked(true);
        f.edtText->setText(QStringLiteral("kept"));
        const QDateTime before = f.dtpDate->dateTime();
        LoadControlParams(QStringLiteral("fmFixture"), &f.form, reread);
        QCOMPARE(f.seCount->value(), 5);
        QVERIFY(f.chkFlag->isChecked());
        QCOMPARE(f.dtpDate->dateTime(), before);
        QCOMPARE(f.edtText->text(), QStringLiteral("kept"));
        QCOMPARE(f.edtInner->text(), QStringLiteral("still restored"));
    }

    void resetTouchesOnlyPlainComboBoxes()
    {
        Fixture f;
        // A direct child of the form, while cbKind lies one level down in pnlMain. The reset has
        // to reach the nested box and still pass over this one.
        auto *derived = new TComboBoxEx(&f.form);
        derived->addItems({QStringLiteral("a"), QStringLiteral("b")});
        derived->setCurrentIndex(1);
        // -1 means that nothing is selected; the reset must turn it into 0, the first item.
        f.cbKind->setCurrentIndex(-1);
        ResetComboBoxes(&f.form);
        QCOMPARE(f.cbKind->currentIndex(), 0);
        QCOMPARE(derived->currentIndex(), 1);
    }

    void keyPresence()
    {
        QVERIFY(!ParamsKeyExists());
        // With no key present, the call gives back null instead of a key with nothing in it.
        QVERIFY(!OpenParamsKey(false));
        ShellFixture::store({{QStringLiteral("PageIndex"), 1}});
        QVERIFY(ParamsKeyExists());
        auto key = OpenParamsKey(false);
        QVERIFY(key);
        QCOMPARE(key->value(QStringLiteral("PageIndex")).toInt(), 1);
        QVERIFY(QFile::exists(m_env->configFolder() + QStringLiteral("/Tessel/Tarvik.ini")));
    }

    // A hand-edited line that is not ini hides nothing: the first open of the file reads the
    // other values as every later open does.
    void lineNotIniKeepsTheKey()
    {
        QFile file(settings().fileName());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The first line lacks its closing bracket and so is no section header. In the last line
        // the backslashes separate nested groups below SOFTWARE. The opened key already stands at
        // the Param group, which is why PageIndex alone is enough to read the 7.
        file.write("[SOFTWARE\n[SOFTWARE]\nTessel\\Tests\\Kestrel\\Lumen\\Param\\PageIndex=7\n");
        file.close();
        // Opened twice because the result must be the same whether or not the file has been read
        // before in this process.
        for (int open = 1; open <= 2; ++open) {
            QVERIFY2(ParamsKeyExists(), qPrintable(QString::number(open)));
            const auto key = OpenParamsKey(false);
            QVERIFY(key);
            QCOMPARE(key->value(QStringLiteral("PageIndex")).toInt(), 7);
        }
    }

    // A store held over a run of opens shares its reading, but never hides the file: a file
    // changed meanwhile is read again, one that is no longer a regular file is refused.
    void heldStoreReadsChangesAndRefusals()
    {
        ShellFixture::store({{QStringLiteral("PageIndex"), 1}});
        // Kept until the end of the test, so that every open below happens while the store is
        // held.
        const auto held = HoldParamsStore();
        QVERIFY(held);
        QCOMPARE(OpenParamsKey(false)->value(QStringLiteral("PageIndex")).toInt(), 1);

        const QString fileName = settings().fileName();
        {
            QFile file(fileName);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("[SOFTWARE]\nTessel\\Tests\\Kestrel\\Lumen\\Param\\PageIndex=12\n");
            // The time is moved 5 seconds ahead so that the rewrite shows as a change even if it
            // falls within the same tick of the file system's clock as the first write.
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5), QFileDevice::FileModificationTime));
        }
        auto key = OpenParamsKey(false);
        QVERIFY(key);
        QCOMPARE(key->value(QStringLiteral("PageIndex")).toInt(), 12);
        // Dropped before the file is replaced, so that of the objects made here only the held
        // store could still answer from an earlier reading.
        key.reset();

        QVERIFY(QFile::remove(fileName));
        // Puts a directory where the file was: the path exists but is not a regular file. The open
        // must be refused with either argument, although the store is still held.
        QVERIFY(QDir().mkpath(fileName));
        QVERIFY(!OpenParamsKey(false));
        QVERIFY(!OpenParamsKey(true));
        // Clears the path again, so that an ini file can be created there afterwards.
        QVERIFY(QDir(fileName).removeRecursively());
    }
};

// The .moc include has to follow because the Q_OBJECT classes are defined in this .cpp and not in
// a header.
QTEST_MAIN(tst_ControlParams)
#include "tst_ControlParams.moc"
