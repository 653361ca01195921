#pragma once
// The file dialogs of the pages.

#include <QString>
#include <QStringList>

class QWidget;

// The save dialog: the chosen file name, empty when cancelled. A name typed without an
// extension gets DefaultSuffix; DefaultName is offered first when given.
QString AskSaveFileName(QWidget *Parent, const QStringList &Filters, const QString &DefaultSuffix,
                        const QString &DefaultName = QString());

// The save dialog without a default suffix that also tells which filter was chosen (0-based
// index in Filters, -1 when cancelled).
QString AskSaveFileNameFilter(QWidget *Parent, const QStringList &Filters, const QString &DefaultName,
                              int &FilterIndex);
// The open dialog for an existing file: the chosen file name, empty when cancelled. Start, when
// given, is the folder the dialog shows first, or a file in it to select; Title, when given,
// replaces the dialog's own.
QString AskOpenFileName(QWidget *Parent, const QStringList &Filters, const QString &Start = QString(),
                        const QString &Title = QString());
