#pragma once
// Tarvik's form tests: ShellFixture's folders, message boxes answered by script for each test
// function, and a fresh driver object for the next one.

#include "support/AccessibleToggle.h"
#include "support/ShellFixture.h"

#include "common/widgets/MessageBoxes.h"
#include "shell/core/untDriver.h"
#include "shell/forms/untRequest.h"

#include <QAccessible>
#include <QApplication>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

class PageFixture : public ShellFixture
{
public:
    // From init(): factory state and new scripted boxes.
    void start()
    {
        reset();
        boxes = std::make_unique<ScriptedMessageBoxes>();
        breaches = RequestLockBreaches();
    }

    // From cleanup(), after the test's own hooks are undone: every window must be closed, and
    // no request may have processed messages holding the driver's lock.
    void finish()
    {
        boxes.reset();
        FreeDriver();
        QCOMPARE(QApplication::topLevelWidgets().size(), 0);
        QCOMPARE(RequestLockBreaches(), breaches);
    }

    std::unique_ptr<ScriptedMessageBoxes> boxes;
    int breaches = 0;
};

// A page test: one PageFixture for the program, started before and finished after every test
// function. A test's own set-up runs in started(), its own undoing in finishing().
class PageTest : public QObject
{
    Q_OBJECT

protected:
    virtual void started() {}
    virtual void finishing() {}

    std::unique_ptr<PageFixture> m_env;

private Q_SLOTS:
    void initTestCase() { m_env = std::make_unique<PageFixture>(); }
    void init()
    {
        m_env->start();
        started();
    }
    void cleanup()
    {
        finishing();
        m_env->finish();
    }
};

// Clicks the form's button of that object name; a missing button fails the test.
inline void clickButton(QWidget &form, const char *name)
{
    auto *btn = form.findChild<QPushButton *>(QString::fromLatin1(name));
    QVERIFY2(btn, name);
    btn->click();
}

// The memo's lines; an empty memo has none.
inline QStringList memoLines(const QPlainTextEdit *memo)
{
    const QString text = memo->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}
