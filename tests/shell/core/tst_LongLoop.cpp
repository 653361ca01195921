// The guard of long GUI-thread loops: actions wait for the last running loop.

#include "shell/core/LongLoop.h"

#include <QStringList>
#include <QTest>
#include <stdexcept>

class TestLongLoop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsAtOnceWhenNoLoopRuns()
    {
        QVERIFY(!TLongLoop::Running());
        int runs = 0;
        // The action has to run inside the call, as the count is checked on the next line.
        TLongLoop::WhenDone([&runs] { ++runs; });
        QCOMPARE(runs, 1);
    }

    void waitsForTheLastOfNestedLoops()
    {
        // Declared outside the loop's scope because the actions write to it while the outer loop
        // is ending.
        QStringList done;
        {
            const TLongLoop outer;
            TLongLoop::WhenDone([&done] { done << QStringLiteral("first"); });
            {
                const TLongLoop inner;
                QVERIFY(TLongLoop::Running());
                // Registered under the inner loop, yet the end of that loop must not run it: the
                // outer one is still running.
                TLongLoop::WhenDone([&done] { done << QStringLiteral("second"); });
            }
            QVERIFY(TLongLoop::Running());
            QVERIFY(done.isEmpty());
        }
        QVERIFY(!TLongLoop::Running());
        QCOMPARE(done, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));

        // Each action runs once.
        { const TLongLoop again; }
        QCOMPARE(done.size(), 2);
    }

    void aFailingActionStopsNoOther()
    {
        int runs = 0;
        {
            const TLongLoop loop;
            // Registered first, so its exception comes before the counting action. It is thrown
            // while the loop object is being destroyed and must be caught there, since an
            // exception that leaves a destructor ends the process.
            TLongLoop::WhenDone([] { throw std::runtime_error("failed"); });
            TLongLoop::WhenDone([&runs] { ++runs; });
        }
        QCOMPARE(runs, 1);
    }

    // StopAll reaches every running loop and its own flag; a loop ended before is untouched.
    void stopAllSetsEveryRunningLoopsFlag()
    {
        bool outerFlag = false;
        bool innerFlag = false;
        bool endedFlag = false;
        { const TLongLoop ended(&endedFlag); }
        {
            TLongLoop outer(&outerFlag);
            const TLongLoop inner(&innerFlag);
            // A loop without a flag of its own still learns of the stop through Stopped().
            const TLongLoop noFlag;
            QVERIFY(!outer.Stopped());
            TLongLoop::StopAll();
            QVERIFY(outerFlag);
            QVERIFY(innerFlag);
            QVERIFY(outer.Stopped() && inner.Stopped() && noFlag.Stopped());
        }
        QVERIFY(!endedFlag);
        QVERIFY(!TLongLoop::Running());
    }
};

QTEST_GUILESS_MAIN(TestLongLoop)
#include "tst_LongLoop.moc"
