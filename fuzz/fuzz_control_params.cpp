// Tarvik's stored control values: any settings file read as its controls read their values.
// What a control would store of a value it read reads back from the file as the same value, and
// a stored combo box index always selects an item of the list.

#include "fuzz/FuzzSupport.h"
#include "kestrel/KestrelTypes.h"
#include "shell/core/StoredValues.h"
#include "shell/forms/untControlParams.h"

#include <QFile>
#include <QSettings>
#include <cmath>

namespace {

// The range a date-time edit shows.
const QDateTime FirstShown(QDate(1752, 9, 14), QTime(0, 0));
const QDateTime LastShown(QDate(9999, 12, 31), QTime(23, 59, 59, 999));

bool sameDouble(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString readPath = fuzz::runFile(QStringLiteral("read.ini"));
    const QString savedPath = fuzz::runFile(QStringLiteral("saved.ini"));
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    if (fuzz::holdsSerializedVariant(file))
        return 0;
    fuzz::writeSettingsFile(readPath, file);

    // What the controls would read from each value, and store again: a spin box the number, a
    // date-time edit its days, an edit its text.
    QMap<QString, int> ints;
    QMap<QString, double> doubles;
    QMap<QString, QDateTime> times;
    QMap<QString, QString> texts;
    {
        const QSettings read(readPath, QSettings::IniFormat);
        int n = 0;
        for (const QString &key : read.allKeys()) {
            if (++n > 64)
                break;
            const QVariant v = read.value(key);
            const QString name = QStringLiteral("v%1").arg(n);
            if (const std::optional<int> i = StoredInt(v)) {
                ints.insert(name, *i);
                for (const int count : {0, 1, 7}) {
                    const int index = StoredComboIndex(*i, count);
                    FUZZ_CHECK(index == 0 || (index > 0 && index < count));
                    FUZZ_CHECK(index == *i || *i < 0 || *i >= count);
                }
            }
            if (const std::optional<double> d = StoredDouble(v))
                doubles.insert(name, *d);
            if (const std::optional<QDateTime> t = StoredDateTime(v); t && *t >= FirstShown && *t <= LastShown)
                times.insert(name, *t);
            if (const std::optional<QString> t = StoredText(v); t && t->isValidUtf16())
                texts.insert(name, t->left(MaxStoredTextLength));
        }
    }
    {
        QSettings saved(savedPath, QSettings::IniFormat);
        saved.clear();
        for (auto it = ints.cbegin(); it != ints.cend(); ++it)
            saved.setValue(it.key() + QStringLiteral(".int"), it.value());
        for (auto it = doubles.cbegin(); it != doubles.cend(); ++it)
            saved.setValue(it.key() + QStringLiteral(".double"), it.value());
        for (auto it = times.cbegin(); it != times.cend(); ++it)
            saved.setValue(it.key() + QStringLiteral(".time"), TDateTime::fromQDateTime(it.value()).value());
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            saved.setValue(it.key() + QStringLiteral(".text"), it.value());
        saved.sync();
        FUZZ_CHECK(saved.status() == QSettings::NoError);
    }
    // Read from the file's bytes, not from what QSettings kept of them (no values: no file).
    QFile savedFile(savedPath);
    const QByteArray savedBytes = savedFile.open(QIODevice::ReadOnly) ? savedFile.readAll() : QByteArray();
    savedFile.close();
    fuzz::writeSettingsFile(savedPath, savedBytes);

    const QSettings back(savedPath, QSettings::IniFormat);
    for (auto it = ints.cbegin(); it != ints.cend(); ++it)
        FUZZ_CHECK(StoredInt(back.value(it.key() + QStringLiteral(".int"))) == it.value());
    for (auto it = doubles.cbegin(); it != doubles.cend(); ++it) {
        const std::optional<double> d = StoredDouble(back.value(it.key() + QStringLiteral(".double")));
        FUZZ_CHECK(d && sameDouble(*d, it.value()));
    }
    for (auto it = times.cbegin(); it != times.cend(); ++it)
        FUZZ_CHECK(StoredDateTime(back.value(it.key() + QStringLiteral(".time"))) == it.value());
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        FUZZ_CHECK(StoredText(back.value(it.key() + QStringLiteral(".text"))) == it.value());
    return 0;
}
