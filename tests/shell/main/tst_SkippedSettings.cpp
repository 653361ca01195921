// Tarvik over a settings file it must not read (its stored controls, its language file, the
// driver's settings; a FIFO or a file over the limit): the window comes up with the defaults,
// a box names the file and why, nothing the program does writes to the file, and the file is as
// it was after the program has ended.

#include "support/PageFixture.h"
#include "support/SpoiltSettings.h"

#include "kestrel/DriverSettings.h"
#include "kestrel/ResultCodes.h"
#include "shell/core/LangUtils.h"
#include "shell/core/ParamsStore.h"
#include "shell/forms/BaseForm.h"
#include "shell/main/PasswordEdit.h"
#include "shell/main/fmuMain.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

enum class Store { Controls, Language, Driver };

QString fileOf(Store s)
{
    switch (s) {
    case Store::Controls: return ParamsFileName();
    case Store::Language: return GetLanguageParamsFileName();
    case Store::Driver: return kestrel::settingsFileName();
    }
    return QString();
}

// A value the program would take from the file, were it read.
void storeAValue(Store s)
{
    switch (s) {
    case Store::Controls:
        ShellFixture::store({{QStringLiteral("PageIndex"), 3}});
        break;
    case Store::Language:
        ShellFixture::writeLanguageFile("[Locale]\nLang=EN\n");
        break;
    case Store::Driver: {
        kestrel::DriverSettings d;
        d.password = 5;
        QCOMPARE(kestrel::saveSettings(d), QString());
        break;
    }
    }
}

} // namespace

Q_DECLARE_METATYPE(Store)

class tst_SkippedSettings : public PageTest
{
    Q_OBJECT

private Q_SLOTS:
    void startsWithDefaultsAndLeavesTheFile_data()
    {
        QTest::addColumn<Store>("store");
        QTest::addColumn<Spoilt>("how");
        QTest::addColumn<QString>("reason");
        const std::pair<const char *, Store> stores[] = {
            {"Tarvik.ini", Store::Controls}, {"locale.ini", Store::Language}, {"Kestrel.conf", Store::Driver}};
        for (const auto &[name, store] : stores) {
            QTest::addRow("%s, FIFO", name) << store << Spoilt::Fifo << QStringLiteral("канал или сокет, а не файл");
            QTest::addRow("%s, over the limit", name) << store << Spoilt::OverLimit << QStringLiteral("слишком велик");
        }
    }
    void startsWithDefaultsAndLeavesTheFile()
    {
        QFETCH(Store, store);
        QFETCH(Spoilt, how);
        QFETCH(QString, reason);
        storeAValue(store);
        FreeDriver();
        const SpoiltSettingsFile file(how, fileOf(store));
        const QString before = file.onDisk();
        {
            TfmMain fm;
            QVERIFY2(!file.blocked(), "the start waited on the FIFO");
            // Told once the window is up: one box, naming the file and why.
            QTRY_COMPARE(m_env->boxes->shown.size(), 1);
            const QString text = m_env->boxes->shown.first().text;
            QVERIFY2(text.contains(u'"' + file.path() + u'"'), qPrintable(text));
            QVERIFY2(text.contains(reason), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("настройками по умолчанию")), qPrintable(text));
            QCOMPARE(m_env->boxes->shown.first().icon, QMessageBox::Warning);

            // The defaults, and what the program would write is not written.
            switch (store) {
            case Store::Controls:
                QCOMPARE(fm.ListBox->currentRow(), 0);
                break;
            case Store::Language:
                QCOMPARE(GetLanguage(), QStringLiteral("RU"));
                QVERIFY(fm.miRussian->isChecked());
                // Choosing a language says why it is not stored, not that it takes effect.
                fm.miEnglish->trigger();
                QCOMPARE(m_env->boxes->shown.size(), 2);
                QVERIFY2(m_env->boxes->shown.last().text.contains(u'"' + file.path() + u'"'),
                         qPrintable(m_env->boxes->shown.last().text));
                QVERIFY(fm.miRussian->isChecked());
                QVERIFY(!fm.miEnglish->isChecked());
                break;
            case Store::Driver:
                QCOMPARE(Driver().Password.value(), 1);
                QCOMPARE(fm.edtPassword->text(), QStringLiteral("1"));
                QCOMPARE(Driver().SaveParams(), kestrel::rc::FileError);
                QVERIFY2(Driver().ResultCodeDescription.value().contains(file.path()),
                         qPrintable(Driver().ResultCodeDescription.value()));
                break;
            }
        }
        FreeDriver();
        QVERIFY(!file.blocked());
        QCOMPARE(file.onDisk(), before);
    }

    // The window painted before its pages (as the program starts): the boxes wait until every
    // page is created, and come one after another.
    void toldOnceTheStartIsDone()
    {
        const SpoiltSettingsFile controls(Spoilt::Fifo, fileOf(Store::Controls));
        const SpoiltSettingsFile driver(Spoilt::OverLimit, fileOf(Store::Driver));
        FreeDriver();
        TfmMain fm(nullptr, TfmMain::CreateWindowFirst);
        QCoreApplication::processEvents();
        QVERIFY(m_env->boxes->shown.isEmpty());
        QStringList told;
        m_env->boxes->onShow = [&](const MessageRequest &r) {
            QVERIFY(fm.CreationFinished());
            QCOMPARE(fm.ListBox->count(), 12);
            told << r.text;
        };
        fm.FinishCreation();
        QTRY_COMPARE(told.size(), 2);
        QVERIFY2(told.at(0).contains(controls.path()), qPrintable(told.at(0)));
        QVERIFY2(told.at(1).contains(driver.path()), qPrintable(told.at(1)));
        QVERIFY(!controls.blocked());
    }

    // Our own file never reaches the limit: every stored control at its longest text.
    void storedControlsStayWithinTheLimit()
    {
        {
            TfmMain fm;
            int texts = 0;
            for (QLineEdit *edit : fm.findChildren<QLineEdit *>()) {
                // A spin box or a list stores its value, not its edit's text.
                if (edit->isReadOnly() || GetTag(edit) == TagNotStored
                    || qobject_cast<QAbstractSpinBox *>(edit->parent()) || qobject_cast<QComboBox *>(edit->parent()))
                    continue;
                edit->setText(QString(qMin(edit->maxLength(), 4096), u'Я'));
                ++texts;
            }
            for (QPlainTextEdit *memo : fm.findChildren<QPlainTextEdit *>())
                if (!memo->isReadOnly()) {
                    memo->setPlainText(QString(4096, u'Я'));
                    ++texts;
                }
            QVERIFY(texts > 100);
        }
        const qint64 size = QFileInfo(ParamsFileName()).size();
        QVERIFY2(size > 0 && size < MaxSettingsFileSize / 4, qPrintable(QString::number(size)));
        QVERIFY(m_env->boxes->shown.isEmpty());
    }
};

QTEST_MAIN(tst_SkippedSettings)
#include "tst_SkippedSettings.moc"
