/*
 * Helpers that prepare the pages' line edits and ask the operator about doubtful input. Length can
 * be limited in two ways: LimitTyping filters key presses and leaves the maximum length alone,
 * while SetTypingLimit sets that maximum and works with SetWholeText, which may raise it for a
 * longer stored value. The checks at the end either return, when the input is good or accepted, or
 * leave by an exception that stops the caller's step.
 */
#include "wizard/PageControls.h"

#include "common/widgets/FileDialogs.h"
#include "common/widgets/MessageBoxes.h"
#include "wizard/core/FieldSizes.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/core/OFDTemplates.h"
#include "wizard/core/untUtils.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace morwen {

namespace {

const char kTypingLimit[] = "typingLimit";

// An edit that never went through SetTypingLimit has no such property, so its present maximum
// serves as the limit.
int typingLimit(const QLineEdit *AEdit)
{
    bool ok = false;
    const int limit = AEdit->property(kTypingLimit).toInt(&ok);
    return ok ? limit : AEdit->maxLength();
}

// Swallows a typed character that would take the edit past its length; shortcuts (paste among
// them) and editing keys pass.
class TTypingLimit : public QObject
{
public:
    TTypingLimit(QLineEdit *AEdit, int ALength) : QObject(AEdit), FEdit(AEdit), FLength(ALength)
    {
        // The edit is also the parent, so the filter is freed with it.
        AEdit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AWatched != FEdit || AEvent->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(AEvent);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const QString typed = key->text();
        if (typed.isEmpty() || !typed.at(0).isPrint())
            return false;
        // Selected text is about to be replaced and does not count. With a limit of 10 and 10
        // characters, one more makes 11 and is swallowed; with 2 of them selected it makes 9 and
        // passes.
        return FEdit->text().size() - FEdit->selectedText().size() + typed.size() > FLength;
    }

private:
    QLineEdit *FEdit;
    int FLength;
};

} // namespace

void LimitTyping(QLineEdit *AEdit, int ALength)
{
    new TTypingLimit(AEdit, ALength);
}

void SetDigitsOnly(QLineEdit *AEdit)
{
    // The pattern accepts an empty text too, so a required value has to be checked elsewhere.
    AEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), AEdit));
}

void SetButtonFaceWhenDisabled(QLineEdit *AEdit)
{
    QPalette pal = AEdit->palette();
    pal.setColor(QPalette::Disabled, QPalette::Base, pal.color(QPalette::Active, QPalette::Button));
    AEdit->setPalette(pal);
}

void SetTypingLimit(QLineEdit *AEdit, int ALength)
{
    // The property doubles as a mark that the handler is connected, so calling this again changes
    // the limit without a second connection.
    if (!AEdit->property(kTypingLimit).isValid()) {
        // Once the operator's editing brings a longer shown value within the limit, typing
        // stops at the limit again.
        QObject::connect(AEdit, &QLineEdit::textEdited, AEdit, [AEdit](const QString &AText) {
            const int limit = typingLimit(AEdit);
            // With a limit of 12 and a shown value of 15, the maximum is 15 until editing leaves
            // 12 or fewer; then it drops to 12. Lowering it sooner would cut the text.
            if (AEdit->maxLength() > limit && AText.size() <= limit)
                AEdit->setMaxLength(limit);
        });
    }
    AEdit->setProperty(kTypingLimit, ALength);
    AEdit->setMaxLength(ALength);
}

void SetWholeText(QLineEdit *AEdit, const QString &AText)
{
    // QLineEdit cuts a text longer than its maximum, so the maximum makes room first.
    AEdit->setMaxLength(qMax(typingLimit(AEdit), int(AText.size())));
    AEdit->setText(AText);
}

QString AskTextFileName(QWidget *AParent, const QString &AProposed)
{
    return AskSaveFileName(AParent, {QStringLiteral("*.txt (*.txt)"), QStringLiteral("*.* (*)")}, QStringLiteral("txt"),
                           AProposed);
}

QString CheckTaxOfficeURL(QWidget *AParent, const QString &AURL, const QString &AName)
{
    const QString url = RequireText(AURL, AName, kTaxOfficeURLField.Size);
    if (url == DefaultTaxOfficeURL())
        return url;
    const auto answer = ShowMessage(AParent, QStringLiteral("Внимание!"),
                                    QStringLiteral("URL налогового органа отличается от \r\n\"") + DefaultTaxOfficeURL()
                                        + QStringLiteral("\"\r\nПродолжить?"),
                                    QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    // Cancel is the default button, so a careless Enter refuses the address.
    if (answer != QMessageBox::Ok)
        throw EWizardError(QStringLiteral("Исправьте URL налогового органа"));
    return url;
}

void ConfirmRNM(QWidget *AParent, const QString &ARNM, const QString &AINN, const QString &ASerial)
{
    if (CheckRNM(ARNM.trimmed(), AINN.trimmed(), ASerial.trimmed()))
        return;
    const auto answer = ShowMessage(AParent, QStringLiteral("Внимание!"),
                                    QStringLiteral("Введен некорректный РНМ для данной ККТ\r\nВсе равно продолжить?"),
                                    QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        Abort();
}

} // namespace morwen
