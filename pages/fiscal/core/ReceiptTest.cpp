/*
 * Turns a load test's settings and receipt counter into the values of one receipt, and repeats
 * driver calls that answer with listed codes. The value rules keep no state of their own: the
 * caller passes in the counter and the random generator. CallRetried takes both time and pauses
 * from a TRetryClock, so its loop does not depend on the GUI.
 */
#include "pages/fiscal/core/ReceiptTest.h"

#include "kestrel/TKestrel.h"
#include "shell/core/LangUtils.h"
#include "shell/core/LongLoop.h"

#include <QElapsedTimer>
#include <QTime>
#include <algorithm>

QString ElapsedText(qint64 Ms)
{
    constexpr qint64 Day = 24 * 60 * 60 * 1000;
    Ms = qMax<qint64>(Ms, 0);
    const QString time = QTime(0, 0).addMSecs(int(Ms % Day)).toString(QStringLiteral("hh:mm:ss"));
    const qint64 days = Ms / Day;
    return days > 0 ? QStringLiteral("%1 %2 %3").arg(days).arg(Translate("дн."), time) : time;
}

int GetCycleValue(int Counter, int Limit)
{
    // Department "0" cycled gives a limit of 0: it stays the selected value.
    if (Limit < 1)
        return Limit;
    // The double modulo keeps a counter below 1 in range too: with Limit 3, Counter 4 gives 1 and
    // Counter 0 gives 3.
    return ((Counter - 1) % Limit + Limit) % Limit + 1;
}

int CheckTypeToOldType(int Type)
{
    switch (Type) {
    case 2: return 2;
    case 3: return 1;
    case 4: return 3;
    default: return 0;
    }
}

quint8 SetSNO(int N) { return N >= 1 && N <= 8 ? quint8(1u << (N - 1)) : 0; }

int ApplyValue(int ApplyType, int Exact, int Min, int Max, int Counter, QRandomGenerator &Random)
{
    switch (ApplyType) {
    // The upper bound of bounded is exclusive, hence Max + 1.
    case atRandom: return Random.bounded(Min, Max + 1);
    case atCycle: return GetCycleValue(Counter, Exact);
    default: return Exact;
    }
}

QString PositionText(int Item, const QString &Name, bool AddNumber)
{
    const QString text = AddNumber ? QString::number(Item) + QLatin1Char(' ') + Name : Name;
    return text.left(128);
}

void SetPaymentSumms(TKestrel &Driver, int PaymentType, Currency Subtotal)
{
    for (int i = 1; i <= 20; ++i)
        Driver.Summ(i) = Currency();
    Driver.Summ(std::clamp(PaymentType, 1, 20)) = Subtotal;
}

int CallRetried(const std::function<int()> &Operation, std::initializer_list<int> Codes, const TRetryClock &Clock,
                const bool &Stop)
{
    const qint64 start = Clock.Ticks();
    int code = Operation();
    // Time is checked only between calls, so Operation runs at least once and may overrun LimitMs.
    // Stop is a reference and can change during Wait, so it is tested again after the pause.
    while (std::find(Codes.begin(), Codes.end(), code) != Codes.end() && !Stop
           && Clock.Ticks() - start < Clock.LimitMs) {
        Clock.Wait(Clock.PauseMs);
        if (Stop)
            break;
        code = Operation();
    }
    return code;
}

TRetryClock GuiRetryClock()
{
    TRetryClock clock;
    clock.Ticks = [] {
        static QElapsedTimer timer;
        if (!timer.isValid())
            timer.start();
        return timer.elapsed();
    };
    clock.Wait = [](int Ms) { TLongLoop::ProcessMessagesFor(Ms); };
    return clock;
}
