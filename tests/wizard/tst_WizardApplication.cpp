// Morwen's application object: an exception a handler lets through stops at notify and is
// shown like a page error; the silent abort shows nothing.

#include "common/widgets/MessageBoxes.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/WizardApplication.h"

#include <QEvent>
#include <QTest>
#include <functional>

using namespace morwen;

namespace {

// Throws from inside event(), so the exception leaves through the application's notify just as one
// from a real handler would.
class Thrower : public QObject
{
public:
    std::function<void()> raise;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            raise();
        return QObject::event(e);
    }
};

} // namespace

class TestWizardApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void escapedException_data()
    {
        // Selects what raise throws: 0 the wizard's own error, 1 a standard exception, 2 the
        // silent abort.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("box");
        QTest::newRow("wizard error") << 0 << "Ошибка 93, Таблица не определена";
        QTest::newRow("other exception") << 1 << "bad state";
        QTest::newRow("silent abort") << 2 << "";
    }
    void escapedException()
    {
        QFETCH(int, kind);
        QFETCH(QString, box);
        ScriptedMessageBoxes boxes;
        // The boxes live on the stack, so the pointer is taken back before the checks, which may
        // return early.
        setMessageBoxes(&boxes);
        Thrower target;
        target.raise = [kind] {
            if (kind == 0)
                throw EWizardError(QStringLiteral("Ошибка 93, Таблица не определена"));
            if (kind == 1)
                throw std::runtime_error("bad state");
            Abort();
        };
        QEvent posted(QEvent::User);
        // sendEvent passes through notify at once; an exception not stopped there would come out
        // of this call.
        QCoreApplication::sendEvent(&target, &posted);
        // Posted events reach the same backstop through the event loop.
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        QCoreApplication::processEvents();
        setMessageBoxes(nullptr);
        if (box.isEmpty()) {
            QVERIFY(boxes.shown.isEmpty());
        } else {
            // One box for the sent event and one for the posted event.
            QCOMPARE(boxes.shown.size(), 2);
            QCOMPARE(boxes.shown[0].text, box);
            QCOMPARE(boxes.shown[1].text, box);
        }
    }
};

int main(int argc, char **argv)
{
    // Written out because QTEST_MAIN would create a plain QApplication, without the notify under
    // test.
    TWizardApplication app(argc, argv);
    TestWizardApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WizardApplication.moc"
