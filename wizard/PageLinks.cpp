/*
 * Looks up page classes at run time by walking the frame's live pages, so WorkTypePageClass and
 * FiscalizationBeforePageClass give a class only while the frame holds such a page.
 */
#include "wizard/PageLinks.h"

#include "wizard/fmuMain.h"

namespace morwen {

TParamPageClass PageClassNamed(const char *AClassName)
{
    const auto *frame = dynamic_cast<const TfmMain *>(Controller().Frame());
    if (!frame || !frame->Pages())
        return nullptr;
    const TParamPages &pages = *frame->Pages();
    for (int i = 0; i < pages.Count(); ++i) {
        const QMetaObject *meta = pages.GetItem(i)->metaObject();
        // The match is on the exact qualified name, so a derived class does not count, unlike in
        // TParamPages::IndexOfClass.
        if (qstrcmp(meta->className(), AClassName) == 0)
            return meta;
    }
    return nullptr;
}

TParamPageClass WorkTypePageClass()
{
    return PageClassNamed("morwen::TfmSelectWorkType");
}

TParamPageClass FiscalizationBeforePageClass()
{
    return PageClassNamed("morwen::TfmFiscalizationBefore");
}

} // namespace morwen
