#include "shell/forms/FieldValues.h"

#include "shell/core/FieldNumbers.h"

#include <QLabel>
#include <QLineEdit>

namespace {

QString Caption(QString Text)
{
    // "&&" stands for one "&"; a single one marks the mnemonic.
    Text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    Text.remove(QLatin1Char('&'));
    Text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    Text = Text.trimmed();
    while (Text.endsWith(QLatin1Char(':')))
        Text.chop(1);
    return Text.trimmed();
}

} // namespace

QString FieldName(const QWidget *Field)
{
    if (!Field->accessibleName().isEmpty())
        return Caption(Field->accessibleName());
    // The label is usually a sibling; a form may keep it one level up.
    for (const QWidget *scope = Field->parentWidget(); scope; scope = scope->parentWidget()) {
        for (const QLabel *label : scope->findChildren<QLabel *>()) {
            if (label->buddy() == Field && !Caption(label->text()).isEmpty())
                return Caption(label->text());
        }
        if (scope->isWindow())
            break;
    }
    return Field->toolTip().isEmpty() ? Field->objectName() : Field->toolTip();
}

int IntOf(const QLineEdit *Edit, int Min, int Max) { return FieldInt(Edit->text(), FieldName(Edit), Min, Max); }

qint64 Int64Of(const QLineEdit *Edit, qint64 Min, qint64 Max) { return FieldInt64(Edit->text(), FieldName(Edit), Min, Max); }

double FloatOf(const QLineEdit *Edit) { return FieldFloat(Edit->text(), FieldName(Edit)); }
