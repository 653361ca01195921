/*
 * Four line edits with dots between them act as one input, and focus moves along the row as bytes
 * are completed. The address lives only in the fields: getters read them anew, setters write into
 * them. setText checks a whole address before handing its numbers to setBytes, so a bad one is
 * never shown in part.
 */
#include "common/widgets/IPAddressEdit.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

TIPAddressEdit::TIPAddressEdit(const QString &AName, QWidget *parent) : QWidget(parent)
{
    setAccessibleName(AName);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("byte%1").arg(i + 1));
        edit->setAccessibleName(QStringLiteral("%1, байт %2").arg(AName).arg(i + 1));
        edit->setValidator(new QIntValidator(0, 255, edit));
        edit->setMaxLength(3);
        edit->setAlignment(Qt::AlignCenter);
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
        edit->installEventFilter(this);
        // The fields belong to this widget as Qt children; the array only points at them.
        FFields[i] = edit;
        if (i > 0)
            layout->addWidget(new QLabel(QStringLiteral("."), this));
        layout->addWidget(edit);
        // Three digits typed: on to the next byte.
        if (i < 3)
            connect(edit, &QLineEdit::textEdited, this, [this, i](const QString &t) {
                // textEdited comes from the user's editing only, so setBytes does not move the
                // focus. The cursor must stand at the end: typing 2 inside "15" gives "125" but
                // stays in the field.
                if (t.size() == 3 && FFields[i]->cursorPosition() == 3)
                    FFields[i + 1]->setFocus();
            });
    }
    setFocusProxy(FFields[0]);
}

bool TIPAddressEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        for (int i = 0; i < 3; ++i)
            if (watched == FFields[i] && (key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma)) {
                FFields[i + 1]->setFocus();
                // The next digit typed then replaces the old byte instead of adding to it.
                FFields[i + 1]->selectAll();
                // The key is used up here and never reaches the field. The last field has no
                // successor, so its separator goes the normal way.
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

QString TIPAddressEdit::text() const
{
    QStringList parts;
    // The trip through a number also drops leading zeros: "010" becomes "10".
    for (const QLineEdit *edit : FFields)
        parts << QString::number(edit->text().toInt());
    return parts.join(QLatin1Char('.'));
}

std::array<QString, 4> TIPAddressEdit::fieldTexts() const
{
    std::array<QString, 4> texts;
    for (int i = 0; i < 4; ++i)
        texts[i] = FFields[i]->text();
    return texts;
}

void TIPAddressEdit::setText(const QString &AText)
{
    const QStringList parts = AText.trimmed().split(QLatin1Char('.'));
    std::array<int, 4> b{};
    bool valid = parts.size() == 4;
    for (int i = 0; valid && i < 4; ++i) {
        bool ok = false;
        b[i] = parts[i].toInt(&ok);
        valid = ok && b[i] >= 0 && b[i] <= 255;
    }
    if (valid)
        setBytes(b);
    else
        clear();
}

// No range check here: setText has checked its numbers, and other callers must pass 0 to 255.
void TIPAddressEdit::setBytes(const std::array<int, 4> &ABytes)
{
    for (int i = 0; i < 4; ++i)
        FFields[i]->setText(QString::number(ABytes[i]));
}

void TIPAddressEdit::clear()
{
    for (QLineEdit *edit : FFields)
        edit->clear();
}
