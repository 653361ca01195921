#pragma once
// A text that two threads read and write as a whole.

#include <QMutex>
#include <QString>

namespace morwen {

class TThreadString
{
public:
    QString Value() const
    {
        QMutexLocker lock(&FLock);
        return FValue;
    }
    void SetValue(const QString &AValue)
    {
        QMutexLocker lock(&FLock);
        FValue = AValue;
    }

private:
    QString FValue;
    mutable QMutex FLock;
};

} // namespace morwen
