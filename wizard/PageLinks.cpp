#include "wizard/PageLinks.h"

#include "wizard/fmuMain.h"

namespace morwen {

TParamPageClass WorkTypePageClass()
{
    const auto *frame = dynamic_cast<const TfmMain *>(Controller().Frame());
    if (!frame || !frame->Pages())
        return nullptr;
    const TParamPages &pages = *frame->Pages();
    for (int i = 0; i < pages.Count(); ++i) {
        const QMetaObject *meta = pages.GetItem(i)->metaObject();
        if (qstrcmp(meta->className(), "morwen::TfmSelectWorkType") == 0)
            return meta;
    }
    return nullptr;
}

} // namespace morwen
