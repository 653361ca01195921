// Money text: GetSumm of the pages and the currency type's own text form.

#include "fuzz/FuzzSupport.h"
#include "shell/core/UserError.h"
#include "shell/core/untUtil.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const Currency value = GetSumm(text, QStringLiteral("Сумма"));
        // Within the field's limit, and rounded to kopecks.
        FUZZ_CHECK(value.toDouble() <= 10995116277.0);
        FUZZ_CHECK(value.units() % 100 == 0);
        // What the page would show reads back as the same sum.
        FUZZ_CHECK(GetSumm(value.toString(2), QStringLiteral("Сумма")) == value);
    } catch (const UserError &) {
        // refused with the field's message: the page shows it
    }
    if (const std::optional<Currency> c = Currency::fromString(text)) {
        // The four-decimal text is exact: it reads back as the same value.
        const std::optional<Currency> back = Currency::fromString(c->toString(4));
        FUZZ_CHECK(back && *back == *c);
    }
    return 0;
}
