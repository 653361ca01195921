/*
 * Converts stored QVariant settings to the type a control needs, with an empty optional when the
 * conversion fails.
 */
#include "shell/core/StoredValues.h"

#include "kestrel/KestrelTypes.h"

std::optional<int> StoredInt(const QVariant &Value)
{
    // The flag tells a stored 0 from text that is no number, since toInt returns 0 for both.
    bool ok = false;
    const int value = Value.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<double> StoredDouble(const QVariant &Value)
{
    bool ok = false;
    const double value = Value.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<QDateTime> StoredDateTime(const QVariant &Value)
{
    const std::optional<double> days = StoredDouble(Value);
    if (!days)
        return std::nullopt;
    const QDateTime when = TDateTime(*days).toQDateTime();
    return when.isValid() ? std::optional<QDateTime>(when) : std::nullopt;
}

std::optional<QString> StoredText(const QVariant &Value)
{
    if (Value.typeId() == QMetaType::QStringList || !Value.canConvert<QString>())
        return std::nullopt;
    return Value.toString();
}

// With Count 3, index 2 stays 2 and 3 becomes 0; an empty list gives 0 as well.
int StoredComboIndex(int Index, int Count) { return Index < 0 || Index >= Count ? 0 : Index; }
