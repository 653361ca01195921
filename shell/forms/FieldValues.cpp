#include "shell/forms/FieldValues.h"

#include "shell/core/FieldNumbers.h"

#include <QAbstractSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionFrame>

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

void ShowFieldText(QLineEdit *Field, const QString &Text)
{
    Field->setText(Text);
    Field->setCursorPosition(0);
}

void FitValue(QLineEdit *Edit, const QString &Longest)
{
    // The frame and padding the style puts around the text, measured on a sample rectangle.
    QStyleOptionFrame option;
    option.initFrom(Edit);
    option.rect = QRect(0, 0, 200, 30);
    option.lineWidth = Edit->hasFrame() ? Edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, Edit) : 0;
    const int padding = option.rect.width()
                        - Edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, Edit).width();
    const QMargins margins = Edit->textMargins();
    // The line edit keeps 2 pixels on each side of the text and one for the caret.
    Edit->setMinimumWidth(Edit->fontMetrics().horizontalAdvance(Longest) + padding + margins.left() + margins.right()
                          + 2 * 2 + 1);
}

void FitValue(QAbstractSpinBox *Box)
{
    // The size hint measures the widest value without the caret's pixel.
    Box->setMinimumWidth(Box->sizeHint().width() + 2);
}

QString LongestSum() { return QStringLiteral("99999999999") + QLocale().decimalPoint() + QStringLiteral("99"); }
