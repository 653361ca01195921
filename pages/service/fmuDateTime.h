#pragma once
// "Дата и время": sets the register's date (with its confirmation) and time, from the pickers
// or from the computer's clock.

#include "shell/forms/untPages.h"

#include <QDateTime>
#include <functional>

class QDateEdit;
class QLabel;
class QTimeEdit;
class QTimer;

class TfmDateTime : public TPage
{
    Q_OBJECT
public:
    explicit TfmDateTime(QWidget *AOwner = nullptr);

    QDateEdit *dtpDate;
    QTimeEdit *dtpTime;
    QLabel *lblDateTime;
    QTimer *Timer;
    QPushButton *btnCurrentDate;
    QPushButton *btnCurrentTime;
    QPushButton *btnSetDate;
    QPushButton *btnConfirmDate;
    QPushButton *btnSetTime;
    QPushButton *btnSetCurrentDateTime;

    // The computer's clock; tests replace it.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    void TimerTimer();
    void btnCurrentDateClick();
    void btnCurrentTimeClick();
    void btnSetDateClick();
    void btnConfirmDateClick();
    void btnSetTimeClick();
    void btnSetCurrentDateTimeClick();
};
