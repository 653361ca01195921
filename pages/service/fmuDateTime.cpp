/*
 * Sets the register's date and time, either from the two editors or from the current clock. The
 * buttons for the current date and time only fill the editors; the set and confirm buttons copy an
 * editor's value into a driver property and then issue the command. btnSetCurrentDateTimeClick
 * bypasses the editors and sends date, confirmation and time in one go. A one-second timer keeps
 * the clock label up to date and does not touch the editors.
 */
#include "pages/service/fmuDateTime.h"

#include "pages/service/ServicePageParts.h"

#include "kestrel/KestrelTypes.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/untRequest.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

TfmDateTime::TfmDateTime(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmDateTime"));
    setWindowTitle(N_("Дата и время"));

    auto *grid = new QGridLayout(this);
    // The button pointer is taken by reference, so one call both fills the page's member and
    // places the button in the grid.
    auto addButton = [&](QPushButton *&btn, const char *name, const char *caption, const QString &hint,
                         void (TfmDateTime::*handler)(), int row, int column) {
        btn = NewRequestButton(this, this, name, caption, hint, handler);
        grid->addWidget(btn, row, column);
    };

    auto *gbDate = new QGroupBox(N_("Дата"), this);
    gbDate->setObjectName(QStringLiteral("gbDate"));
    // Today's date is only the starting value. The editor does not follow the clock, so a page
    // left open overnight keeps the old date until it is changed or btnCurrentDate is pressed.
    dtpDate = new QDateEdit(QDate::currentDate(), gbDate);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    dtpDate->setToolTip(QStringLiteral("Date"));
    dtpDate->setAccessibleName(GetRes("Дата"));
    (new QVBoxLayout(gbDate))->addWidget(dtpDate);
    // Spans rows 0 and 1, beside the buttons for the current date and for setting it; the confirm
    // button sits alone in row 2. The time group does the same in rows 3 and 4.
    grid->addWidget(gbDate, 0, 0, 2, 1);
    addButton(btnCurrentDate, "btnCurrentDate", N_NOOP("Текущая дата"), GetRes("Текущая дата"),
              &TfmDateTime::btnCurrentDateClick, 0, 1);
    addButton(btnSetDate, "btnSetDate", N_NOOP("Установить дату"), QStringLiteral("SetDate"), &TfmDateTime::btnSetDateClick, 1, 1);
    addButton(btnConfirmDate, "btnConfirmDate", N_NOOP("Подтвердить дату"), QStringLiteral("ConfirmDate"),
              &TfmDateTime::btnConfirmDateClick, 2, 1);

    auto *gbTime = new QGroupBox(N_("Время"), this);
    gbTime->setObjectName(QStringLiteral("gbTime"));
    dtpTime = new QTimeEdit(QTime::currentTime(), gbTime);
    dtpTime->setObjectName(QStringLiteral("dtpTime"));
    dtpTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    dtpTime->setToolTip(QStringLiteral("Time"));
    dtpTime->setAccessibleName(GetRes("Время"));
    (new QVBoxLayout(gbTime))->addWidget(dtpTime);
    grid->addWidget(gbTime, 3, 0, 2, 1);
    addButton(btnCurrentTime, "btnCurrentTime", N_NOOP("Текущее время"), GetRes("Текущее время"),
              &TfmDateTime::btnCurrentTimeClick, 3, 1);
    addButton(btnSetTime, "btnSetTime", N_NOOP("Установить время"), QStringLiteral("SetTime"), &TfmDateTime::btnSetTimeClick, 4, 1);

    auto *gbNow = new QGroupBox(N_("Текущие дата и время"), this);
    gbNow->setObjectName(QStringLiteral("gbNow"));
    lblDateTime = new QLabel(gbNow);
    lblDateTime->setObjectName(QStringLiteral("lblDateTime"));
    lblDateTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    (new QVBoxLayout(gbNow))->addWidget(lblDateTime);
    grid->addWidget(gbNow, 5, 0);
    addButton(btnSetCurrentDateTime, "btnSetCurrentDateTime", N_NOOP("Установить текущие дату и время"),
              GetRes("Установить текущие дату и время"), &TfmDateTime::btnSetCurrentDateTimeClick, 5, 1);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(0, 1);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, [this] { RunHandler(this, [this] { TimerTimer(); }); });
    Timer->start();
    // The timer first fires after a full second, so this call keeps the label from being blank
    // until then.
    TimerTimer();
}

void TfmDateTime::TimerTimer()
{
    // One reading serves both halves of the label, so the date and the time shown belong to the
    // same instant, even around midnight.
    const QDateTime now = Now();
    const QLocale locale;
    lblDateTime->setText(locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral("  ") +
                         locale.toString(now.time(), QLocale::LongFormat));
}

// Changes the editor only; the register gets the date when btnSetDate is pressed.
void TfmDateTime::btnCurrentDateClick() { dtpDate->setDate(Now().date()); }

void TfmDateTime::btnCurrentTimeClick() { dtpTime->setTime(Now().time()); }

void TfmDateTime::btnSetDateClick()
{
    TDriver &drv = Driver();
    drv.Date = TDateTime::fromDate(dtpDate->date());
    drv.SetDate();
}

void TfmDateTime::btnConfirmDateClick()
{
    TDriver &drv = Driver();
    // Read from the editor again and not remembered from btnSetDateClick, so an edit between the
    // two presses means that a different date is confirmed from the one that was set.
    drv.Date = TDateTime::fromDate(dtpDate->date());
    drv.ConfirmDate();
}

void TfmDateTime::btnSetTimeClick()
{
    TDriver &drv = Driver();
    // Only the time of day is sent, and unlike the date it has no separate confirmation step on
    // this page.
    drv.Time = TDateTime::fromTime(dtpTime->time());
    drv.SetTime();
}

void TfmDateTime::btnSetCurrentDateTimeClick()
{
    // One reading of the clock for both: a run across midnight must not give the register
    // yesterday's date with a time just after midnight.
    const QDateTime now = Now();
    TDriver &drv = Driver();
    drv.Date = TDateTime::fromDate(now.date());
    Check(drv.SetDate());
    // Written again so that the confirmation carries the same day whatever SetDate left in the
    // property.
    drv.Date = TDateTime::fromDate(now.date());
    Check(drv.ConfirmDate());
    // Uses the reading taken before the date commands, not a fresh one. If that was 23:59:59, the
    // register gets that day and 23:59:59 even when the date commands finish after midnight.
    drv.Time = TDateTime::fromTime(now.time());
    Check(drv.SetTime());
}
