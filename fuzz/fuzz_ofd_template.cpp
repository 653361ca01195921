// Morwen's OFD-parameter templates: any file read as a template, and a template it read saved
// and read again.

#include "fuzz/FuzzSupport.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/core/OFDTemplates.h"

using namespace morwen;

namespace {

bool same(const TOFDTemplate &a, const TOFDTemplate &b)
{
    return a.OFDServer == b.OFDServer && a.OFDPort == b.OFDPort && a.OFDName == b.OFDName && a.OFDUrl == b.OFDUrl
           && a.INNOFD == b.INNOFD && a.TaxOfficeURL == b.TaxOfficeURL && a.ServerKM == b.ServerKM
           && a.PortKM == b.PortKM && a.SenderEmail == b.SenderEmail;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString read = fuzz::inputFile(QStringLiteral("read.xml"), data, size);
    const QString saved = fuzz::runFile(QStringLiteral("saved.xml"));
    std::optional<TOFDTemplate> t;
    try {
        t = LoadTemplate(read);
    } catch (const EWizardError &) {
        return 0; // not well-formed: the wizard shows the message
    }
    if (!t)
        return 0;
    // What the wizard read it can save, and the saved file reads back as the same template.
    SaveTemplate(saved, *t);
    std::optional<TOFDTemplate> back;
    try {
        back = LoadTemplate(saved);
    } catch (const EWizardError &e) {
        fuzz::fail(qPrintable(e.message()), __FILE__, __LINE__);
    }
    FUZZ_CHECK(back && same(*t, *back));
    return 0;
}
